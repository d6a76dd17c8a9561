// The C++ runtime that is linked into the DLL, as far as unloading must undo
// what it did at load.
#pragma once

// Gives back the memory the runtime set aside when the DLL was loaded. Only
// for the end of the DLL's unload: nothing of the DLL may throw after it.
void releaseStaticRuntime();
