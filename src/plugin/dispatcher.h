// Tells the plugin's comment commands from every other comment.
#pragma once

#include "host/hostRecords.h"

struct Command {
    const char* name;
    void (*handler)(const ParsedComment* comment);
};

// The host's field that holds a comment's name.
using CommentName = decltype(ParsedComment::name);

// The command whose name the field spells exactly, up to its terminator, or
// null. Reads the field's first bytes, as many as the longest command name and
// its terminator take, whatever they hold, and never more: a name without a
// terminator in them is no command.
const Command* findCommand(const CommentName& name);
