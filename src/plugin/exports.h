// The plugin's contract with the host: what it exports and how a script
// line's parameters are read.
#pragma once

#include <cstdint>

#include "host/hostRecords.h"

// Command code of the host's erase-picture line.
constexpr int32_t erasePictureCode = 11130;

// Element index of the line's parameters, or 0 when there is none.
int32_t scriptParameter(const ScriptLine* line, int32_t index);

// Exports, C calling convention, undecorated names. Every answer is a one-byte
// boolean and nothing else ever reaches the host: no exception, no error code.
extern "C" {
// Holds 2: the plugin interface this module speaks.
extern int32_t linkVersion;
// false: the comment named a Halvox command, which has been carried out
// (whatever it then reported in its error box); true: not a Halvox command,
// and the host goes on with the comment as it would without the plugin.
__attribute__((cdecl)) bool onComment(const char* text, const ParsedComment* comment);
// Always true. Acts only on the erase-picture line: the picture's flip entry
// is undone, then its sheet dropped.
__attribute__((cdecl)) bool onEventCommand(const ScriptLine* line);
// The title screen starts: every sprite sheet is dropped; flip entries stay.
__attribute__((cdecl)) void onInitTitleScreen();
}
