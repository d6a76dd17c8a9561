#include <windows.h>

#include "hostRoutines.h"
#include "platform.h"

void showMessageBox(const char* text, const char* title, uint32_t style) {
    MessageBoxA(nullptr, text, title, style);
}

const void* programImageBase() {
    return GetModuleHandleA(nullptr);
}
