#include <windows.h>

#include "moduleState.h"

// Process attach and detach are the module's load and unload; thread events
// mean nothing to it.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    try {
        if (reason == DLL_PROCESS_ATTACH) loadModule();
        if (reason == DLL_PROCESS_DETACH) unloadModule();
    } catch (...) {
    }
    return TRUE;
}
