/*
 * Passes the host's calls on to the plugin: a comment goes through the command table to its
 * handler, while an erased picture or the title screen drops kept entries.
 */
#include "plugin/exports.h"

#include "effects/flipTable.h"
#include "plugin/dispatcher.h"
#include "sheets/sheetTable.h"

extern "C" {

int32_t linkVersion = 2;

// Every export contains failures: nothing may unwind into the host.

bool onComment(const char* /*text*/, const ParsedComment* comment) {
    const Command* command = findCommand(comment->name);
    if (command == nullptr) return true;
    try {
        command->handler(comment);
    } catch (...) {
    }
    // Reached after a handler that threw as well, so the host never goes on with a command's
    // comment as its own.
    return false;
}

bool onEventCommand(const ScriptLine* line) {
    if (line->code != erasePictureCode) return true;
    try {
        const int32_t pictureNumber = scriptParameter(line, 0);
        unflipPicture(pictureNumber);
        dropSpriteSheet(pictureNumber);
    } catch (...) {
    }
    return true;
}

void onInitTitleScreen() {
    try {
        clearSpriteSheets();
    } catch (...) {
    }
}

}  // extern "C"

int32_t scriptParameter(const ScriptLine* line, int32_t index) {
    if (index < 0 || index >= line->parameterCount) return 0;
    return line->parameters[index];
}
