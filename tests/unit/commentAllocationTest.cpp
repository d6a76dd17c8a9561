// Handing the plugin a comment allocates nothing, whether the comment is one
// of its commands or not. The program's allocation functions count only while
// a test arms them, around the one onComment call it measures.

#include <string>
#include <vector>

#include "pluginFixture.h"
#include "replacedAllocation.h"

namespace {

using CommentAllocationTest = PluginTest;

struct Comment {
    std::string name;
    std::vector<double> numbers;
};

struct AllocationCase {
    const char* context;
    std::vector<Comment> before;  // run first, not counted; empty: the measured comment once
    Comment measured;
};

TEST_F(CommentAllocationTest, noCommentAllocatesWhenDispatched) {
    standIn::addPicture(1, 128, 32, 128, 32);
    standIn::addPicture(2, 40, 8, 40, 8);
    standIn::addPicture(3, 64, 16, 0, 0);
    standIn::setVariables(20);
    standIn::setSwitches(20);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "setup: a sheet for picture 1";

    // Left out: creating a sprite sheet and flipping a picture that is not
    // flipped, which store a new entry in an ordered map and so allocate its
    // node; and the commands' error paths, where the stand-in records the
    // message box text.
    const AllocationCase cases[] = {
        {"a comment that is no command", {}, {"Show the door", {1}}},
        {"an empty name", {}, {"", {}}},
        {"the prefix alone", {}, {"hvx_", {1}}},
        {"a command name with a letter more", {}, {"hvx_next_framex", {1}}},
        {"a name longer than any command", {}, {std::string(200, 'h'), {1}}},
        {"hvx_next_frame", {}, {"hvx_next_frame", {1}}},
        {"hvx_jump_to_frame", {}, {"hvx_jump_to_frame", {1, 2, 1}}},
        {"hvx_previous_frame", {}, {"hvx_previous_frame", {1}}},
        {"hvx_next_frame_in_sheet", {}, {"hvx_next_frame_in_sheet", {1}}},
        {"hvx_previous_frame_in_sheet", {}, {"hvx_previous_frame_in_sheet", {1}}},
        {"hvx_get_frame", {}, {"hvx_get_frame", {1, 8, 9}}},
        {"hvx_get_sheet_size", {}, {"hvx_get_sheet_size", {1, 10, 11}}},
        {"hvx_set_color", {}, {"hvx_set_color", {1, 10, 20, 30, 40}}},
        {"hvx_set_position", {}, {"hvx_set_position", {1, 5.5, -6}}},
        {"hvx_set_rotation_angle", {}, {"hvx_set_rotation_angle", {1, 90}}},
        {"hvx_get_color", {}, {"hvx_get_color", {1, 1, 2, 3, 4}}},
        {"hvx_get_position", {}, {"hvx_get_position", {1, 5, 6}}},
        {"hvx_get_effect_strength", {}, {"hvx_get_effect_strength", {1, 7}}},
        {"hvx_is_flipped", {}, {"hvx_is_flipped", {1, 3}}},
        {"hvx_get_frame_index", {}, {"hvx_get_frame_index", {1, 12}}},
        {"hvx_jump_to_frame_index", {}, {"hvx_jump_to_frame_index", {1, -7}}},
        {"hvx_jump_to_frame_from_variable", {}, {"hvx_jump_to_frame_from_variable", {1, 12}}},
        {"hvx_play_frames in a loop", {}, {"hvx_play_frames", {1, 0, 3, 0, 13}}},
        {"hvx_play_frames once", {}, {"hvx_play_frames", {1, 3, 1, 1, 13}}},
        {"hvx_play_frames back and forth", {}, {"hvx_play_frames", {1, 0, 3, 2, 13}}},
        {"hvx_play_frames from outside its range",
         {{"hvx_jump_to_frame_index", {1, 3}}},
         {"hvx_play_frames", {1, 0, 1, 2, 13}}},
        {"hvx_flip_picture undoing a flip", {{"hvx_flip_picture", {2}}}, {"hvx_flip_picture", {2}}},
        {"hvx_destroy_sprite_sheet",
         {{"hvx_create_sprite_sheet", {3, 16, 16}}, {"hvx_next_frame", {3}}},
         {"hvx_destroy_sprite_sheet", {3}}},
    };
    for (const AllocationCase& c : cases) {
        SCOPED_TRACE(c.context);
        ParsedComment* record = standIn::makeComment(c.measured.name, c.measured.numbers);
        // What runs first also lets the stand-in's call log reach its size.
        if (c.before.empty()) {
            onComment(nullptr, record);
        } else {
            for (const Comment& before : c.before) comment(before.name, before.numbers);
        }
        standIn::clearCalls();

        allocationsCounted = 0;
        countingAllocations = true;
        onComment(nullptr, record);
        countingAllocations = false;

        EXPECT_EQ(allocationsCounted, 0u) << "allocations while the comment is handled";
    }
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "no case took an error path";
}

// The counter itself must see an allocation, or the test above proves nothing.
TEST(AllocationCounterTest, countsAnAllocationMadeWhileArmed) {
    allocationsCounted = 0;
    countingAllocations = true;
    // Kept in a volatile so that the compiler cannot drop the allocation.
    static std::string* volatile text;
    text = new std::string(64, 'x');
    countingAllocations = false;
    const size_t counted = allocationsCounted;
    delete text;
    EXPECT_GE(counted, 2u) << "the string object and its characters";
}

}  // namespace
