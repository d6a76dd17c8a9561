// The plugin's contract with the host: what it exports and how a script
// line's parameters are read.
#pragma once

#include <cstdint>

#include "hostRecords.h"

// Command code of the host's erase-picture line.
constexpr int32_t erasePictureCode = 11130;

// Element index of the line's parameters, or 0 when there is none.
int32_t scriptParameter(const ScriptLine* line, int32_t index);

// Exports, C calling convention, undecorated names.
extern "C" {
extern int32_t linkVersion;
__attribute__((cdecl)) bool onComment(const char* text, const ParsedComment* comment);
__attribute__((cdecl)) bool onEventCommand(const ScriptLine* line);
__attribute__((cdecl)) void onInitTitleScreen();
}
