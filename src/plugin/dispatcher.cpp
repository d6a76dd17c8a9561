#include "plugin/dispatcher.h"

#include <array>

#include "effects/effectCommands.h"
#include "plugin/nameIndex.h"
#include "sheets/sheetCommands.h"

namespace {

// Every name distinct (the index below is not built otherwise); the order
// does not matter.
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
};

// The table's names, indexed while compiling: every lookup costs the same, and
// adding a command is adding its line to the table.
template <size_t count>
constexpr std::array<const char*, count> namesOf(const Command (&table)[count]) {
    std::array<const char*, count> names{};
    for (size_t k = 0; k < count; ++k) names[k] = table[k].name;
    return names;
}
constexpr auto tableNames = namesOf(commandTable);
constexpr size_t window = longestOf(tableNames) + 1;
constexpr auto commandIndex = makeNameIndex<window>(tableNames);
static_assert(commandIndex.fault == NameIndexFault::none, "the command names cannot be indexed");
static_assert(window <= sizeof(CommentName), "the host's field holds every byte the lookup reads");

}  // namespace

const Command* findCommand(const CommentName& name) {
    const int found = findName(commandIndex, name);
    return found < 0 ? nullptr : &commandTable[found];
}
