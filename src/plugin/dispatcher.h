// Tells the plugin's comment commands from every other comment.
#pragma once

#include <cstddef>
#include <string_view>

#include "host/hostRecords.h"

struct Command {
    std::string_view name;
    void (*handler)(const ParsedComment* comment);
};

// The host's field that holds a comment's name.
using CommentName = decltype(ParsedComment::name);

// Every command the plugin has, in the table's order: what the tests hold
// against their own list of the commands.
struct CommandTable {
    const Command* first;
    size_t count;

    const Command* begin() const { return first; }
    const Command* end() const { return first + count; }
};
CommandTable commandTable();

// The command whose name the field spells exactly, whole and byte for byte up
// to its terminator, or null. Reads the field up to its terminator and never
// past its end: a field without a terminator is longer than any command name.
const Command* findCommand(const CommentName& name);
