// Tells the plugin's comment commands from every other comment.
#pragma once

#include "host/hostRecords.h"

struct Command {
    const char* name;
    void (*handler)(const ParsedComment* comment);
};

// The command whose name is exactly the NUL-terminated text, or null. Reads no
// further into the text than the longest command name needs.
const Command* findCommand(const char* name);
