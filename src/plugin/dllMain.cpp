#include <windows.h>

#include "plugin/lifecycle.h"
#include "plugin/staticRuntime.h"

// Process attach and detach are the module's load and unload; thread events
// mean nothing to it. Neither path can throw: both only clear tables and read
// the host's header and words. Unloading gives back what the runtime took.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) loadModule();
    if (reason == DLL_PROCESS_DETACH) {
        unloadModule();
        releaseStaticRuntime();
    }
    return TRUE;
}
