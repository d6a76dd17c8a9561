// The few things the plugin asks of the operating system. The DLL answers them
// with Windows; the test build with the stand-in host.
#pragma once

#include <cstdint>

// A modal message box with no owner window; returns when it is closed.
void showMessageBox(const char* text, const char* title, uint32_t style);
