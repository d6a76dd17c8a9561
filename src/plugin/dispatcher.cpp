#include "plugin/dispatcher.h"

#include <algorithm>
#include <iterator>

#include "effects/effectCommands.h"
#include "plugin/stateCommands.h"
#include "sheets/sheetCommands.h"

namespace {

// Searched in this order, the first line with the name wins; no two lines
// share a name (checked below), so the order changes which handler runs for
// no name. A new command is one line here and its name in the tests' list.
constexpr Command commands[] = {
    {"hvx_set_color", setColor},
    {"hvx_set_position", setPosition},
    {"hvx_set_transparency", setTransparency},
    {"hvx_set_magnification", setMagnification},
    {"hvx_set_rotation_angle", setRotationAngle},
    {"hvx_set_effect_strength", setEffectStrength},
    {"hvx_get_color", getColor},
    {"hvx_get_position", getPosition},
    {"hvx_get_transparency", getTransparency},
    {"hvx_get_magnification", getMagnification},
    {"hvx_get_rotation_angle", getRotationAngle},
    {"hvx_get_effect_strength", getEffectStrength},
    {"hvx_is_flipped", reportFlipped},
    {"hvx_flip_picture", flipPicture},
    {"hvx_next_frame", nextFrame},
    {"hvx_jump_to_frame", jumpToFrame},
    {"hvx_create_sprite_sheet", createSpriteSheet},
    {"hvx_destroy_sprite_sheet", destroySpriteSheet},
    {"hvx_previous_frame", previousFrame},
    {"hvx_next_frame_in_sheet", nextFrameInSheet},
    {"hvx_previous_frame_in_sheet", previousFrameInSheet},
    {"hvx_get_frame", getFrame},
    {"hvx_get_sheet_size", getSheetSize},
    {"hvx_create_sprite_sheet_grid", createSpriteSheetGrid},
    {"hvx_flip_sprite_sheet", flipSpriteSheet},
    {"hvx_is_sprite_sheet_flipped", reportSpriteSheetFlipped},
    {"hvx_flip_picture_vertically", flipPictureVertically},
    {"hvx_is_flipped_vertically", reportFlippedVertically},
    {"hvx_set_flipped", setFlipped},
    {"hvx_set_flipped_vertically", setFlippedVertically},
    {"hvx_set_sprite_sheet_flipped", setSpriteSheetFlipped},
    {"hvx_save_state", saveState},
    {"hvx_restore_state", restoreState},
    {"hvx_get_frame_index", getFrameIndex},
    {"hvx_jump_to_frame_index", jumpToFrameIndex},
    {"hvx_jump_to_frame_from_variable", jumpToFrameFromVariable},
    {"hvx_play_frames", playFrames},
};

// Every command's name begins with it, so most of a game's comments, which
// are not the plugin's, are told apart at their first bytes.
constexpr std::string_view commandPrefix = "hvx_";

// Every name begins with the prefix and fits the host's field with its
// terminator, and none is there twice (a second line would never be reached).
constexpr bool namesFitAndDiffer() {
    for (size_t k = 0; k < std::size(commands); ++k) {
        const std::string_view name = commands[k].name;
        if (name.substr(0, commandPrefix.size()) != commandPrefix || name.size() >= sizeof(CommentName)) {
            return false;
        }
        for (size_t l = 0; l < k; ++l) {
            if (commands[l].name == name) return false;
        }
    }
    return true;
}
static_assert(namesFitAndDiffer(),
              "every command name begins with \"hvx_\", is at most 215 bytes long and is on one line only");

// Whether the field's text begins with the prefix. Reads no byte behind the
// first that differs, a terminator included, so a foreign comment costs a
// byte or two.
bool beginsWithPrefix(const CommentName& field) {
    for (size_t k = 0; k < commandPrefix.size(); ++k) {
        if (field[k] != commandPrefix[k]) return false;
    }
    return true;
}

}  // namespace

CommandTable commandTable() {
    return {commands, std::size(commands)};
}

// A loop in the table's order: over this many names it is as quick as a
// table sorted while compiling and searched by halves, and reads as what it
// does.
const Command* findCommand(const CommentName& field) {
    if (!beginsWithPrefix(field)) return nullptr;
    const std::string_view name(field, std::find(std::begin(field), std::end(field), '\0') - std::begin(field));
    for (const Command& command : commands) {
        if (command.name == name) return &command;
    }
    return nullptr;
}
