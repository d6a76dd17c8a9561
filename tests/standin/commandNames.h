// Every comment command as game authors write them, in the order the
// plugin's table lists them (CommandTableTest holds the list to the table's
// names and order; the bench times the first and last names as the lookup's
// cheapest and dearest): what every test tier sends the plugin. Written out
// here, not taken from the plugin's own table, so that a name changed there
// fails the tests.
#pragma once

#include <cstdint>

namespace standIn {

inline constexpr const char* commandNames[] = {
    "hvx_set_color",          "hvx_set_position",        "hvx_set_transparency",
    "hvx_set_magnification",  "hvx_set_rotation_angle",  "hvx_set_effect_strength",
    "hvx_get_color",          "hvx_get_position",        "hvx_get_transparency",
    "hvx_get_magnification",  "hvx_get_rotation_angle",  "hvx_get_effect_strength",
    "hvx_is_flipped",         "hvx_flip_picture",        "hvx_next_frame",
    "hvx_jump_to_frame",      "hvx_create_sprite_sheet", "hvx_destroy_sprite_sheet",
    "hvx_previous_frame",     "hvx_next_frame_in_sheet", "hvx_previous_frame_in_sheet",
    "hvx_get_frame",          "hvx_get_sheet_size",      "hvx_create_sprite_sheet_grid",
    "hvx_flip_sprite_sheet",  "hvx_is_sprite_sheet_flipped", "hvx_flip_picture_vertically",
    "hvx_is_flipped_vertically", "hvx_set_flipped",       "hvx_set_flipped_vertically",
    "hvx_set_sprite_sheet_flipped", "hvx_save_state",     "hvx_restore_state",
    "hvx_get_frame_index",    "hvx_jump_to_frame_index", "hvx_jump_to_frame_from_variable",
    "hvx_play_frames",
};

// ScriptLine.code of the line with which the host erases a picture, written
// out here for the same reason.
inline constexpr int32_t erasePictureCode = 11130;

}  // namespace standIn
