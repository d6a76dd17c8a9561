#include "plugin/dispatcher.h"

#include <cstring>

#include "effects/effects.h"
#include "effects/flipTable.h"
#include "sheets/sheetTable.h"

namespace {

// In the order in which names are compared; every name is distinct.
constexpr Command commandTable[] = {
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
};

constexpr size_t longestName() {
    size_t longest = 0;
    for (const Command& command : commandTable) {
        size_t length = 0;
        while (command.name[length] != '\0') ++length;
        if (length > longest) longest = length;
    }
    return longest;
}

}  // namespace

const Command* findCommand(const char* name) {
    // A name longer than every command name matches none, so the host's text
    // is never read past that length plus its terminator. Computed while
    // compiling, not once per character.
    constexpr size_t longest = longestName();
    size_t length = 0;
    while (length <= longest && name[length] != '\0') ++length;
    if (length > longest) return nullptr;
    for (const Command& command : commandTable) {
        if (std::strlen(command.name) == length && std::memcmp(command.name, name, length) == 0) {
            return &command;
        }
    }
    return nullptr;
}
