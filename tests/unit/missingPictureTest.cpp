// Every command that looks its picture up, given a number the host has no
// picture for, or any number while the host holds no PictureManager: still
// the plugin's command, at most the one lookup, and nothing changed or shown.
#include <cstdint>
#include <vector>

#include "pluginFixture.h"

namespace {

using standIn::Routine;

using MissingPictureTest = PluginTest;

// Each row sends one command to a host that holds picture 1 with a sheet, then compares everything
// the command could have touched with snapshots taken before the loop. The snapshots are never
// renewed, so a change made by one row would also fail the rows after it, and the first trace that
// reports it names the culprit.
TEST_F(MissingPictureTest, aCommandWithoutItsPictureLooksItUpOnceAndChangesNothing) {
    struct Case {
        const char* context;
        const char* command;
        // Picture 9 or 42 is absent while the manager is present. The rows without a manager name
        // picture 1, which does exist, so there only the absent manager can stop the command.
        std::vector<double> numbers;  // parameter 0 names the picture
        bool managerPresent;
    };
    // The parameters behind the picture number would write, grow or cut
    // something if the picture were there; the readers' slots 1 and 2 exist,
    // slots 3 and 4 would make the array grow.
    const Case cases[] = {
        {"colour setter", "hvx_set_color", {9, 5, 6, 7, 8}, true},
        {"position setter", "hvx_set_position", {9, 5, 6, 7, 8}, true},
        {"transparency setter", "hvx_set_transparency", {9, 5, 6, 7, 8}, true},
        {"magnification setter", "hvx_set_magnification", {9, 5, 6, 7, 8}, true},
        {"rotation angle setter", "hvx_set_rotation_angle", {9, 5, 6, 7, 8}, true},
        {"effect strength setter", "hvx_set_effect_strength", {9, 5, 6, 7, 8}, true},
        {"colour reader", "hvx_get_color", {9, 1, 2, 3, 4}, true},
        {"position reader", "hvx_get_position", {9, 1, 2, 3, 4}, true},
        {"transparency reader", "hvx_get_transparency", {9, 1, 2, 3, 4}, true},
        {"magnification reader", "hvx_get_magnification", {9, 1, 2, 3, 4}, true},
        {"rotation angle reader", "hvx_get_rotation_angle", {9, 1, 2, 3, 4}, true},
        {"effect strength reader", "hvx_get_effect_strength", {9, 1, 2, 3, 4}, true},
        {"flip", "hvx_flip_picture", {9}, true},
        {"next frame for a number without a picture", "hvx_next_frame", {42, 2, 1}, true},
        {"jump to frame for a number without a picture", "hvx_jump_to_frame", {42, 2, 1}, true},
        {"next frame while the host holds no PictureManager", "hvx_next_frame", {1, 2, 1}, false},
        {"jump to frame while the host holds no PictureManager", "hvx_jump_to_frame", {1, 2, 1}, false},
        {"sheet creation for a number without a picture", "hvx_create_sprite_sheet", {42, 32, 32}, true},
        {"sheet creation while the host holds no PictureManager", "hvx_create_sprite_sheet", {1, 32, 32}, false},
        {"previous frame for a number without a picture", "hvx_previous_frame", {42, 2, 1}, true},
        {"next frame in sheet for a number without a picture", "hvx_next_frame_in_sheet", {42, 2, 1}, true},
        {"previous frame in sheet while the host holds no PictureManager", "hvx_previous_frame_in_sheet", {1, 2, 1},
         false},
        {"grid creation for a number without a picture", "hvx_create_sprite_sheet_grid", {42, 4, 1}, true},
        {"grid creation while the host holds no PictureManager", "hvx_create_sprite_sheet_grid", {1, 4, 1}, false},
        {"flip top to bottom", "hvx_flip_picture_vertically", {9}, true},
        {"flip frames for a number without a picture", "hvx_flip_sprite_sheet", {42}, true},
        {"flip frames while the host holds no PictureManager", "hvx_flip_sprite_sheet", {1}, false},
    };
    // Beside the missing one, picture 1 with a sheet, and two variables: what
    // a command that went astray would change.
    Picture* picture = standIn::addPicture(1, 128, 32, 128, 32);
    // Images of 128 x 32 cut into 32 x 32 cells give four cells in one row, so a frame step that
    // wrongly reached picture 1 would have another cell to move to.
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "set-up: a sheet for picture 1";
    ASSERT_NE(sheetFor(1), nullptr) << "set-up: the sheet is made";
    standIn::setVariables(2);
    // A copy, not a pointer into the table: the entry itself is what a stray command would alter.
    const SpriteSheet sheetBefore = *sheetFor(1);
    const std::vector<uint8_t> pictureBefore = bytesOf(picture);
    const std::vector<uint8_t> firstPixels = standIn::pixels(picture->image);
    const std::vector<uint8_t> secondPixels = standIn::pixels(picture->secondaryImage);
    // The store is kept by pointer so that each row rereads its current array and count, while the
    // vector below keeps the old values.
    const StateStore* store = standIn::stateStore();
    const std::vector<int32_t> variablesBefore(store->variables, store->variables + store->variableCount);
    const size_t liveBefore = standIn::liveImageCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        standIn::setPictureManagerPresent(c.managerPresent);
        // Clearing right before the command drops the calls of the set-up and of the row before,
        // so the counts below belong to this command alone.
        standIn::clearCalls();

        EXPECT_FALSE(comment(c.command, c.numbers)) << "still the plugin's comment";

        // Put back before the checks, because the last row runs without a manager and the query
        // after the loop would otherwise run without one too.
        standIn::setPictureManagerPresent(true);
        const std::vector<standIn::Call> lookups = standIn::callsTo(Routine::findPicture);
        if (c.managerPresent) {
            // Fatal, because the next two lines index the first lookup.
            ASSERT_EQ(lookups.size(), 1u) << "one lookup";
            EXPECT_EQ(lookups[0].arguments[1], static_cast<uint32_t>(c.numbers[0])) << "number looked up";
            EXPECT_EQ(lookups[0].result, 0u) << "the stand-in has no such picture";
        } else {
            EXPECT_TRUE(lookups.empty()) << "no lookup without a PictureManager";
        }
        // The lookups are part of all calls, so equal sizes, 1 with a manager and 0 without, leave
        // no room for another routine.
        EXPECT_EQ(standIn::calls().size(), lookups.size())
            << "no host routine but the lookup: nothing refreshed, grown, made or freed";
        EXPECT_TRUE(standIn::messageBoxes().empty()) << "nothing reported";
        EXPECT_EQ(bytesOf(picture), pictureBefore) << "picture 1's record unchanged";
        // The record holds its images by pointer, so its bytes would stay equal if pixels were
        // overwritten in place; the pixels need their own comparison.
        EXPECT_EQ(standIn::pixels(picture->image), firstPixels) << "picture 1 is not redrawn";
        EXPECT_EQ(standIn::pixels(picture->secondaryImage), secondPixels) << "nor its second image";
        EXPECT_EQ(standIn::liveImageCount(), liveBefore) << "no image made or freed";
        // Built from the current count, so an array grown from 2 to hold slot 4 differs in length
        // even if the first two values survive.
        EXPECT_EQ(std::vector<int32_t>(store->variables, store->variables + store->variableCount), variablesBefore)
            << "the variables and their count unchanged";
        // The lookup of picture 1 below would miss an entry added for 9 or 42; the size shows it.
        EXPECT_EQ(sheetTable.size(), 1u) << "no sheet entry added or removed";
        const SpriteSheet* sheet = sheetFor(1);
        ASSERT_NE(sheet, nullptr) << "picture 1 keeps its sheet";
        EXPECT_EQ(sheet->sheetImage, sheetBefore.sheetImage) << "with its sheet image";
        // The set-up leaves the sheet at cell 0, 0, and a step on picture 1 that went by the table
        // entry alone would move it.
        EXPECT_TRUE(sheet->cellX == 0 && sheet->cellY == 0) << "and its cell";
        EXPECT_FALSE(sheet->mirrored) << "unmirrored";
        EXPECT_TRUE(flipTable.empty()) << "no flip entry";
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
    }
    // Two rows tried to flip picture 9; this asks through a command what the empty flip table
    // showed from inside.
    EXPECT_FALSE(flippedPerHost(9)) << "hvx_is_flipped knows no flip of picture 9";
}

}  // namespace
