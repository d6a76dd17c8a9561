// The platform seam as the DLL answers it: the only code that knows it runs
// inside a Windows process.
#include <windows.h>

#include "platform/platform.h"

void showMessageBox(const char* text, const char* title, uint32_t style) {
    MessageBoxA(nullptr, text, title, style);
}

const void* programImageBase() {
    return GetModuleHandleA(nullptr);
}
