/* A DLL with no C++ runtime and nothing to do, built only for the soak: what
   loading and unloading any DLL costs the process under wine, measured in the
   same program as Halvox.dll. Never shipped. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    (void)module;
    (void)reason;
    (void)reserved;
    return TRUE;
}
