// The platform seam: the few things that the DLL and the test builds answer
// differently. The DLL answers them with Windows (src/plugin); the tests with
// the stand-in host. Everything above calls down to these, never the reverse.
#pragma once

#include <cstdint>

// A modal message box with no owner window; returns when it is closed.
void showMessageBox(const char* text, const char* title, uint32_t style);

// Where the running program's image starts, or null when it cannot be told.
const void* programImageBase();
