// Frames by number: the index of the frame shown, the two jumps to an index,
// and one step of playing a range in a loop, once or back and forth.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pluginFixture.h"

namespace {

using standIn::Routine;

// The sizes a test sheet is made from, in the order sheetPicture hands them on: first image,
// second image, one frame. The two images lie one above the other in the sheet image, so its
// height is height + secondaryHeight, but the frames are counted from the first image alone: with
// sixFrames the sheet image is 128 high and there are 64 / 32 = 2 rows.
struct Geometry {
    int32_t width, height, secondaryWidth, secondaryHeight, frameWidth, frameHeight;
};

// Two 96 x 64 images in frames of 32 x 32: a 96 x 128 sheet whose artwork is
// 3 columns by 2 rows, 6 frames. Not a power of two, so that a wrap done
// with a mask instead of a remainder shows.
const Geometry sixFrames{96, 64, 96, 64, 32, 32};
// 96 / 32 of sixFrames. expectShowsFrame turns an index into a cell with it, so that helper fits
// only sheets made with the default geometry; sheets of other sizes need expectShowsCell.
constexpr int32_t columns = 3;

// Sheet artwork with index 0 inside the cells and a value of its own
// elsewhere: a redraw that forgets to clear, or draws another cell, shows.
uint8_t sheetArt(int64_t x, int64_t y) {
    // Blocks of 4 x 4 pixels with every third diagonal at 0. The remainder is 0 to 250, so the
    // other pixels hold 1 to 251, which fits a byte and cannot be mistaken for a cleared pixel:
    // (4, 0) gives 1 + 20 = 21. A frame is 8 blocks wide and 8 is no multiple of 3, so the
    // diagonals fall differently in neighbouring cells.
    return (x / 4 + y / 4) % 3 == 0 ? 0 : static_cast<uint8_t>(1 + (x * 5 + y * 17) % 251);
}

// What the picture's first image must hold with the cell at (cellX, cellY)
// shown on a cleared image: each pixel inside the frame and the sheet comes
// from the sheet image as it is (mirrored within the frame if so asked).
std::vector<uint8_t> cellShown(const Image* image, const SpriteSheet& sheet, int32_t cellX, int32_t cellY,
                               bool mirrored) {
    // Taken from the sheet image as it is now, so the expectation follows whatever the sheet was
    // painted with.
    const std::vector<uint8_t> art = standIn::pixels(sheet.sheetImage);
    const int32_t sheetWidth = sheet.sheetImage->width, sheetHeight = sheet.sheetImage->height;
    // Starts at index 0 throughout. Pixels that the loops do not reach or skip keep that value,
    // which is what the clearing before a draw must leave.
    std::vector<uint8_t> shown(static_cast<size_t>(image->width) * image->height, 0);
    for (int32_t y = 0; y < image->height && y < sheet.frameHeight; ++y) {
        for (int32_t x = 0; x < image->width && x < sheet.frameWidth; ++x) {
            // Mirroring turns the column within the frame and not the cell: at cellX 32 with
            // frames 32 wide, x = 0 reads column 63 and x = 31 reads column 32. The sum is done in
            // 64 bits because a cell can lie near the int32 limits after a far jump, where adding
            // x would overflow.
            const int64_t sheetX = int64_t{cellX} + (mirrored ? sheet.frameWidth - 1 - x : x);
            const int64_t sheetY = int64_t{cellY} + y;
            // Tested on the source pixel after mirroring, so a cell that hangs over an edge shows
            // its inner part on the correct side. A sheet 0 pixels wide or high skips every pixel
            // here, and the expected picture is all 0.
            if (sheetX < 0 || sheetY < 0 || sheetX >= sheetWidth || sheetY >= sheetHeight) continue;
            shown[y * image->width + x] = art[sheetY * sheetWidth + sheetX];
        }
    }
    return shown;
}

class FrameIndexTest : public PluginTest {
protected:
    // A new picture made into a sheet through the command, its sheet image
    // painted with sheetArt; null after a failure.
    static Picture* sheetPicture(int32_t number, const Geometry& g = sixFrames) {
        // The picture has to exist before the command runs, since the command finds it by number.
        Picture* picture = standIn::addPicture(number, g.width, g.height, g.secondaryWidth, g.secondaryHeight);
        EXPECT_FALSE(comment("hvx_create_sprite_sheet", {double(number), double(g.frameWidth), double(g.frameHeight)}))
            << "creating the sheet of picture " << number;
        const SpriteSheet* sheet = sheetFor(number);
        EXPECT_NE(sheet, nullptr) << "picture " << number << " is a sheet";
        // EXPECT and a null return, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a pointer. Callers must assert on the result themselves
        // before using it.
        if (sheet == nullptr) return nullptr;
        Image* image = sheet->sheetImage;
        // Painted after creation, so the first image does not show this artwork yet; it appears
        // with the next command that redraws.
        std::vector<uint8_t> art(static_cast<size_t>(image->width) * image->height);
        for (int32_t y = 0; y < image->height; ++y) {
            for (int32_t x = 0; x < image->width; ++x) art[y * image->width + x] = sheetArt(x, y);
        }
        standIn::setPixels(image, art);
        return picture;
    }

    // What hvx_get_frame_index writes for the picture, asked into variable 1.
    static int32_t frameIndexPerHost(int32_t number) {
        StateStore* store = standIn::stateStore();
        // Only when there is no variable at all: setting the count each time would undo the number
        // of variables a test has set up.
        if (store->variableCount < 1) standIn::setVariables(1);
        // Neither a frame index nor -1, so a command that writes nothing cannot pass for one that
        // does. The old value of variable 1 is lost, which is why a test that needs a variable of
        // its own across this call uses another one.
        store->variables[0] = 0x3C3C3C3C;
        comment("hvx_get_frame_index", {double(number), 1});
        return store->variables[0];
    }

    // The picture's sheet is on cell (cellX, cellY) and the first image shows
    // exactly that cell, on a cleared image; nothing else of the picture
    // changed (its second image as it was), no box, and no host routine but
    // the lookup (and resizeBuffer where a switch grew) ran.
    static void expectShowsCell(Picture* picture, int32_t cellX, int32_t cellY, bool mirrored,
                                const std::vector<uint8_t>& secondPixels) {
        // Call this straight after fresh(): the counts below are those of a single command, and a
        // further lookup, such as the one frameIndexPerHost makes, would break them. An ASSERT
        // that fails here leaves this helper only, and the calling test goes on.
        const SpriteSheet* sheet = sheetFor(picture->number);
        ASSERT_NE(sheet, nullptr) << "the sheet stays";
        EXPECT_EQ(sheet->cellX, cellX) << "cellX";
        EXPECT_EQ(sheet->cellY, cellY) << "cellY";
        // Compares the whole first image and not just the frame's part, so leftovers of the frame
        // shown before are found as well.
        EXPECT_TRUE(samePixels(standIn::pixels(picture->image),
                               cellShown(picture->image, *sheet, cellX, cellY, mirrored), picture->image->width))
            << "the image is cleared and shows the cell" << (mirrored ? " mirrored" : "");
        EXPECT_EQ(standIn::pixels(picture->secondaryImage), secondPixels) << "the second image is not drawn into";
        EXPECT_TRUE(standIn::messageBoxes().empty()) << "no box";
        EXPECT_EQ(standIn::callCount(Routine::findPicture), 1u) << "one lookup";
        // The total equals one lookup plus the resizes only if no third kind of call was made. How
        // many resizes are right is left to the test, which checks the switch count.
        EXPECT_EQ(standIn::calls().size(), 1u + standIn::callCount(Routine::resizeBuffer))
            << "and no other host routine but a switch growing";
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
    }

    static void expectShowsFrame(Picture* picture, int32_t index, bool mirrored,
                                 const std::vector<uint8_t>& secondPixels) {
        const SpriteSheet* sheet = sheetFor(picture->number);
        ASSERT_NE(sheet, nullptr) << "the sheet stays";
        // Row by row: index 4 is column 4 % 3 = 1 and row 4 / 3 = 1, so cell (32, 32) in frames of
        // 32 x 32. The index must already be wrapped to 0 to 5.
        expectShowsCell(picture, index % columns * sheet->frameWidth, index / columns * sheet->frameHeight, mirrored,
                        secondPixels);
    }

    // Runs a command after clearing the host's logs.
    static bool fresh(const std::string& name, const std::vector<double>& numbers) {
        // Both logs are emptied before the command and not after it, so that what set-up did is
        // not counted and what the command did can still be read.
        standIn::clearCalls();
        standIn::messageBoxes().clear();
        return comment(name, numbers);
    }
};

// The index is row * columns + column of the frame in which the cell's top-left corner lies.
// Column 1.5 and row 0.5 start at pixel (48, 16), which is column 1 of row 0. The sign has to be
// looked at before dividing: -0.5 columns is pixel -16, and -16 / 32 truncates to 0 in C++, which
// would pass for the first column. The upper limit is the artwork's rows and not the sheet image's
// height, so row 2 gives -1 although the sheet image reaches down to pixel 128.
TEST_F(FrameIndexTest, getFrameIndexWritesTheIndexOfTheCellShownOrMinusOneOffTheGrid) {
    Picture* picture = sheetPicture(1);
    ASSERT_NE(picture, nullptr) << "set-up";
    struct Case {
        const char* context;
        double column, row;  // hvx_jump_to_frame's
        int32_t index;
    };
    const Case cases[] = {
        {"the top-left cell", 0, 0, 0},
        {"the last cell of the top row", 2, 0, 2},
        {"row 1 counts the columns of row 0", 1, 1, 4},
        {"the last frame", 2, 1, 5},
        {"a cell between frames counts where it starts", 1.5, 0.5, 1},
        {"left of the sheet", -1, 0, -1},
        {"a cell straddling the left edge", -0.5, 1, -1},
        {"above the sheet", 0, -0.25, -1},
        {"right of the last column", 3, 0, -1},
        {"below the artwork's rows, still on the sheet image", 0, 2, -1},
        {"far off", 1e12, 1e12, -1},
    };
    // All cases run on the same sheet, one after the other. Each jump replaces the cell
    // completely, so the order of the cases does not matter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        ASSERT_FALSE(comment("hvx_jump_to_frame", {1, c.column, c.row})) << "set-up jump";
        // A copy and not a pointer: a pointer into the table would show any change on both sides
        // of the comparison.
        const SpriteSheet before = *sheetFor(1);
        const std::vector<uint8_t> pixels = standIn::pixels(picture->image);
        // Drops the calls of the set-up jump, so the count of 1 below is the reader's lookup
        // alone.
        standIn::clearCalls();
        EXPECT_EQ(frameIndexPerHost(1), c.index) << "the index written";
        EXPECT_EQ(sheetFor(1)->cellX, before.cellX) << "reading moves nothing";
        EXPECT_EQ(sheetFor(1)->cellY, before.cellY) << "in either direction";
        EXPECT_EQ(standIn::pixels(picture->image), pixels) << "and draws nothing";
        EXPECT_EQ(standIn::calls().size(), 1u) << "only the lookup";
    }
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "no box";

    // A partly filled last row counts: a 64 x 48 image over a 64 x 16 one in
    // 32 x 32 frames has 2 columns and 2 rows.
    ASSERT_NE(sheetPicture(2, {64, 48, 64, 16, 32, 32}), nullptr) << "set-up";
    // The first image is 48 high, and 48 / 32 rounds up to 2 rows, so cell (1, 1) is frame 1 * 2 +
    // 1 = 3. Rounding down would leave one row and give -1.
    ASSERT_FALSE(comment("hvx_jump_to_frame", {2, 1, 1})) << "the last frame";
    EXPECT_EQ(frameIndexPerHost(2), 3) << "row 1 of a part-filled row";
}

// The reader tells the game that there is no frame by writing -1, and it shows no box in any of
// these cases, unlike the jumps and hvx_play_frames on a picture without a sheet.
TEST_F(FrameIndexTest, getFrameIndexWithoutAPictureOrASheetWritesMinusOne) {
    standIn::addPicture(2, 96, 64, 96, 64);
    Picture* sheet = sheetPicture(3);
    ASSERT_NE(sheet, nullptr) << "set-up";
    // Frame 4 lets the case without a manager show something: the sheet is still in the table
    // then, and an index read without finding the picture first would be 4 and not -1.
    ASSERT_FALSE(comment("hvx_jump_to_frame_index", {3, 4})) << "set-up: frame 4";
    struct Case {
        const char* context;
        int32_t number;
        bool managerPresent;
    };
    const Case cases[] = {
        {"a number without a picture", 9, true},
        {"a picture without a sheet", 2, true},
        {"no picture manager: no picture", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        standIn::setPictureManagerPresent(c.managerPresent);
        EXPECT_EQ(frameIndexPerHost(c.number), -1) << "-1";
        standIn::setPictureManagerPresent(true);
    }
    // Also shows that a lookup which failed for lack of a manager did not drop the sheet or move
    // its cell.
    EXPECT_EQ(frameIndexPerHost(3), 4) << "the sheet itself reads its frame";
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "no box";
}

// Three ranges of the variable number are told apart: 0 and below is ignored without a word, above
// 1000000 gives an error box, and anything between is written, growing the variables if needed.
TEST_F(FrameIndexTest, getFrameIndexWritesItsVariableAsTheOtherReadersDo) {
    ASSERT_NE(sheetPicture(1), nullptr) << "set-up";
    ASSERT_FALSE(comment("hvx_jump_to_frame_index", {1, 5})) << "set-up: frame 5";
    standIn::setVariables(3);
    StateStore* store = standIn::stateStore();
    const std::vector<int32_t> pattern(store->variables, store->variables + 3);

    for (const double number : {0.0, -4.0}) {
        SCOPED_TRACE("variable " + std::to_string(number));
        EXPECT_FALSE(fresh("hvx_get_frame_index", {1, number})) << "the plugin's comment";
        EXPECT_EQ(store->variableCount, 3) << "nothing grows";
        EXPECT_EQ(std::vector<int32_t>(store->variables, store->variables + 3), pattern) << "nothing is written";
    }
    {
        SCOPED_TRACE("above the ceiling, also for a number without a picture");
        // Picture 9 does not exist, yet the box is the same: for the reader a missing picture does
        // not end the command before the variable number is checked. In the jump from a variable
        // it does.
        for (const double picture : {1.0, 9.0}) {
            EXPECT_FALSE(fresh("hvx_get_frame_index", {picture, 1000001})) << "the plugin's comment";
            expectOneErrorBox(standIn::variableTooLargeText(1000001));
            EXPECT_EQ(store->variableCount, 3) << "nothing grows";
            EXPECT_EQ(std::vector<int32_t>(store->variables, store->variables + 3), pattern) << "nothing written";
        }
    }
    {
        SCOPED_TRACE("beyond the count: grown to exactly that number");
        EXPECT_FALSE(fresh("hvx_get_frame_index", {1, 6})) << "the plugin's comment";
        // ASSERT, because the lines below read elements 3 and 5, which exist only if the growing
        // worked. They are read through store again, as growing may move the buffer.
        ASSERT_EQ(store->variableCount, 6) << "grown to 6";
        EXPECT_EQ(store->variables[3], 0) << "new variables zeroed";
        // Variable numbers start at 1 and the array at 0, so variable 6 is element 5; that it also
        // holds 5 is the frame index.
        EXPECT_EQ(store->variables[5], 5) << "variable 6 holds the index";
        EXPECT_TRUE(standIn::messageBoxes().empty()) << "no box";
    }
}

// The number is first made an int32 (truncated toward zero, held at the limits, NaN as 0) and then
// wrapped. The C++ remainder keeps the sign, so negative ones need the count added: -7 % 6 is -1,
// and -1 + 6 = 5. 2147483647 is 6 * 357913941 + 1, so frame 1; -2147483648 leaves -2, so frame 4.
// 1e12 is held at 2147483647 and gives frame 1 too.
TEST_F(FrameIndexTest, theJumpsWrapAnyIndexToOneOfTheFrames) {
    struct Case {
        const char* context;
        double index;
        int32_t frame;
    };
    // 6 frames: 0 1 2 over 3 4 5.
    const Case cases[] = {
        {"a frame of the top row", 2, 2},
        {"a frame of row 1", 4, 4},
        {"the count wraps to the first", 6, 0},
        {"beyond the count", 13, 1},
        {"-1 is the last frame", -1, 5},
        {"-6 is the first", -6, 0},
        {"-7 is the last again", -7, 5},
        {"truncated toward zero", 3.9, 3},
        {"-0.9 truncates to 0", -0.9, 0},
        {"the largest int32: 2147483647 mod 6", 2147483647.0, 1},
        {"the smallest int32: -2147483648 mod 6", -2147483648.0, 4},
        {"beyond the int32 range, the nearest limit", 1e12, 1},
        {"NaN is 0", notANumber, 0},
    };
    // Two variables: the jump reads variable 2, because frameIndexPerHost overwrites variable 1
    // after each case.
    standIn::setVariables(2);
    StateStore* store = standIn::stateStore();
    int32_t number = 1;
    for (const bool mirrored : {false, true}) {
        for (const char* command : {"hvx_jump_to_frame_index", "hvx_jump_to_frame_from_variable"}) {
            const bool fromVariable = std::string(command) == "hvx_jump_to_frame_from_variable";
            Picture* picture = sheetPicture(number);
            ASSERT_NE(picture, nullptr) << "set-up";
            if (mirrored) {
                // Mirrored once for each picture, before the cases; the jumps must then keep
                // drawing mirrored while the cell and the index read back are those of an
                // unmirrored sheet.
                ASSERT_FALSE(comment("hvx_flip_sprite_sheet", {double(number)})) << "mirror the sheet";
            }
            const std::vector<uint8_t> secondPixels = standIn::pixels(picture->secondaryImage);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(command) + ", " + c.context + (mirrored ? ", mirrored" : ""));
                if (fromVariable) {
                    // A variable holds an int32: only the cases that are one.
                    if (!(c.index == std::trunc(c.index) && c.index >= int32Min && c.index <= int32Max)) continue;
                    // The cast is exact, as the condition above lets through whole numbers within
                    // the int32 range only. NaN fails it as well, since NaN equals nothing, itself
                    // included.
                    store->variables[1] = static_cast<int32_t>(c.index);
                    EXPECT_FALSE(fresh(command, {double(number), 2})) << "the plugin's comment";
                } else {
                    EXPECT_FALSE(fresh(command, {double(number), c.index})) << "the plugin's comment";
                }
                expectShowsFrame(picture, c.frame, mirrored, secondPixels);
                // Comes after the checks of the jump, because it adds a lookup to the log; the
                // next fresh() clears it.
                EXPECT_EQ(frameIndexPerHost(number), c.frame) << "hvx_get_frame_index reads it back";
            }
            ++number;
        }
    }
}

// Reading differs from writing: a variable that does not exist counts as 0, so the jump goes to
// frame 0 and redraws, and the variables do not grow. 1000000 is still allowed and reads 0; only a
// number above it gives a box.
TEST_F(FrameIndexTest, aJumpFromAVariableThatNamesNoneReadsZeroAndGrowsNothing) {
    Picture* picture = sheetPicture(1);
    ASSERT_NE(picture, nullptr) << "set-up";
    const std::vector<uint8_t> secondPixels = standIn::pixels(picture->secondaryImage);
    standIn::setVariables(3);
    StateStore* store = standIn::stateStore();
    // Variable 3 is given a value other than 0, so the case without a StateStore would show frame
    // 4 if the variable were read after all.
    store->variables[2] = 4;
    struct Case {
        const char* context;
        double variable;
        bool storePresent;
    };
    const Case cases[] = {
        {"variable 0", 0, true},
        {"a negative variable", -3, true},
        {"beyond the game's count", 4, true},
        {"at the ceiling, far beyond the count", 1000000, true},
        {"the host holds no StateStore", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        // From frame 5, so a command that does nothing cannot pass as a jump to frame 0.
        ASSERT_FALSE(comment("hvx_jump_to_frame_index", {1, 5})) << "set-up: away from frame 0";
        standIn::setStateStorePresent(c.storePresent);
        EXPECT_FALSE(fresh("hvx_jump_to_frame_from_variable", {1, c.variable})) << "the plugin's comment";
        // Absent for the command alone and put back before the checks and the next case.
        standIn::setStateStorePresent(true);
        expectShowsFrame(picture, 0, false, secondPixels);
        EXPECT_EQ(store->variableCount, 3) << "no variable grows";
        EXPECT_EQ(standIn::callCount(Routine::resizeBuffer), 0u) << "nothing is asked of the host";
    }
    // The counterpart to the cases above: with the store present, a variable that exists is used,
    // so the zeros do not come from a command that ignores its variable.
    EXPECT_FALSE(fresh("hvx_jump_to_frame_from_variable", {1, 3})) << "variable 3 holds 4";
    expectShowsFrame(picture, 4, false, secondPixels);
}

// One step of hvx_play_frames and what it must leave: the frame shown and
// switch 1. Before the step the author may set switch 1 (-1: leaves it).
struct Play {
    int32_t frame;
    int switchAfter;
    // The last member with a default, so a step is normally written with two numbers; {1, 1, 1}
    // sets the switch ON first, then expects frame 1 and ON.
    int setSwitch = -1;
};

// The steps run one after another on one sheet, and each starts from the frame and the switch the
// one before it left. A step can therefore not be moved or taken out without changing those behind
// it.
struct PlayCase {
    const char* context;
    double startIndex;  // the frame shown before the first step; NaN: a cell left of the sheet
    int switchBefore;
    double first, last, mode;
    std::vector<Play> steps;
};

// From outside the range a step shows first. Inside it, mode 0 goes one frame toward last, and
// from last back to first with the switch ON; other steps set it OFF. Mode 1 stops at last, with
// the switch ON whenever last is shown. Mode 2 reads the switch as its direction, OFF toward last
// and ON toward first, and turns at the ends: from 2 of 0 to 3 with OFF it goes to 3, then back to
// 2 with ON. A range of one frame is at its end at once: ON in modes 0 and 1, OFF in mode 2.
TEST_F(FrameIndexTest, playFramesStepsThroughTheRangeAndSetsTheSwitchAsItsModeSays) {
    // 6 frames: 0 1 2 over 3 4 5. Switch 1 of 1.
    const PlayCase cases[] = {
        {"loop: up to last, then first with the switch ON for the round", 0, 0, 0, 3, 0,
         {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 0}}},
        {"loop: first above last plays downwards", 3, 1, 3, 1, 0, {{2, 0}, {1, 0}, {3, 1}, {2, 0}}},
        {"loop: a range of one frame completes a round every step", 4, 0, 4, 4, 0, {{4, 1}, {4, 1}}},
        {"loop: from outside the range a fresh start at first, switch OFF", 5, 1, 0, 2, 0, {{0, 0}, {1, 0}}},
        {"loop: from a cell off the grid a fresh start", notANumber, 1, 4, 5, 0, {{4, 0}, {5, 0}, {4, 1}}},
        {"loop: indices wrapped, 7 is 1 and -2 is 4", 1, 0, 7, -2, 0, {{2, 0}, {3, 0}, {4, 0}, {1, 1}}},
        {"loop: first and last beyond the count and below zero, downwards", 5, 0, -1, 9, 0,
         {{4, 0}, {3, 0}, {5, 1}}},
        {"loop: the whole sheet from -6 to -1", 4, 0, -6, -1, 0, {{5, 0}, {0, 1}, {1, 0}}},
        {"once: up to last, where it stays with the switch ON", 0, 0, 0, 3, 1, {{1, 0}, {2, 0}, {3, 1}, {3, 1}}},
        {"once: downwards from a fresh start", 5, 1, 4, 2, 1, {{4, 0}, {3, 0}, {2, 1}, {2, 1}}},
        {"once: a range of one frame is ON from the fresh start", 0, 0, 2, 2, 1, {{2, 1}, {2, 1}}},
        {"once: a range of one frame already shown", 2, 0, 2, 2, 1, {{2, 1}}},
        {"once: at last from the start", 3, 0, 0, 3, 1, {{3, 1}}},
        {"back and forth: 0 1 2 3 2 1 0 1 2, the switch ON on the way back", 0, 1, 0, 3, 2,
         {{1, 0}, {2, 0}, {3, 0}, {2, 1}, {1, 1}, {0, 1}, {1, 0}, {2, 0}}},
        {"back and forth: downwards", 5, 0, 5, 3, 2, {{4, 0}, {3, 0}, {4, 1}, {5, 1}, {4, 0}}},
        {"back and forth: a fresh start sets the switch OFF", 5, 1, 0, 3, 2, {{0, 0}, {1, 0}}},
        {"back and forth: a range of one frame stays, switch OFF", 3, 1, 3, 3, 2, {{3, 0}, {3, 0}}},
        {"back and forth: a range of one frame from outside", 0, 1, 3, 3, 2, {{3, 0}, {3, 0}}},
        {"back and forth: the switch is the direction, so the author can turn it", 1, 0, 0, 3, 2,
         {{2, 0}, {1, 1, 1}, {0, 1}, {1, 0}, {2, 0}, {3, 0, 0}, {2, 1}}},
        {"back and forth: the whole sheet with wrapped ends", 4, 0, 6, -1, 2, {{5, 0}, {4, 1}}},
        {"a mode of 1.9 is taken as 1", 0, 0, 0, 1, 1.9, {{1, 1}, {1, 1}}},
        {"a mode of -0.5 is taken as 0", 0, 0, 0, 1, -0.5, {{1, 0}, {0, 1}}},
        {"a mode of NaN is taken as 0", 0, 0, 0, 1, notANumber, {{1, 0}, {0, 1}}},
    };
    // A single switch, so growing to a wrong number shows in the count.
    standIn::setSwitches(1);
    StateStore* store = standIn::stateStore();
    int32_t number = 1;
    // Each case runs on an unmirrored and a mirrored sheet with the same expectations: first and
    // last keep their meaning when mirrored, and only the drawing within the frame turns.
    for (const bool mirrored : {false, true}) {
        for (const PlayCase& c : cases) {
            SCOPED_TRACE(std::string(c.context) + (mirrored ? ", mirrored" : ""));
            Picture* picture = sheetPicture(number);
            ASSERT_NE(picture, nullptr) << "set-up";
            if (mirrored) {
                ASSERT_FALSE(comment("hvx_flip_sprite_sheet", {double(number)})) << "mirror the sheet";
            }
            // True for NaN alone, which differs from itself. It must not reach
            // hvx_jump_to_frame_index, which takes NaN as 0 and would show frame 0 instead of a
            // cell off the grid.
            if (c.startIndex != c.startIndex) {
                ASSERT_FALSE(comment("hvx_jump_to_frame", {double(number), -1, 0})) << "off the grid";
            } else {
                ASSERT_FALSE(comment("hvx_jump_to_frame_index", {double(number), c.startIndex})) << "start";
            }
            const std::vector<uint8_t> secondPixels = standIn::pixels(picture->secondaryImage);
            // After the set-up commands and before the first step; from then on the switch carries
            // over, which mode 2 depends on.
            store->switches[0] = static_cast<uint8_t>(c.switchBefore);
            int index = 0;
            for (const Play& step : c.steps) {
                SCOPED_TRACE("step " + std::to_string(++index));
                // Stands for the game changing the switch between two steps. Going from 0 to 3,
                // frame 2 with the switch turned ON steps back to 1 and not on to 3.
                if (step.setSwitch >= 0) store->switches[0] = static_cast<uint8_t>(step.setSwitch);
                EXPECT_FALSE(fresh("hvx_play_frames", {double(number), c.first, c.last, c.mode, 1}))
                    << "the plugin's comment";
                expectShowsFrame(picture, step.frame, mirrored, secondPixels);
                // Widened to int so that a failure prints a number; a uint8_t would be printed as
                // a character.
                EXPECT_EQ(int{store->switches[0]}, step.switchAfter) << "switch 1";
                EXPECT_EQ(store->switchCount, 1) << "no other switch";
            }
            ++number;
        }
    }
}

// Reading a switch that does not exist gives OFF and changes nothing; growing is left to the
// write. Modes 0 and 1 write on each step that has frames to play, while mode 2 writes only when
// the value has to change.
TEST_F(FrameIndexTest, aSwitchThatNamesNoneReadsOffAndGrowsOnlyWhenWritten) {
    standIn::setSwitches(3);
    StateStore* store = standIn::stateStore();
    const std::vector<uint8_t> pattern(store->switches, store->switches + 3);
    // The count is compared first, so the three switches are read only if there are still three.
    // It captures by reference and looks at the store anew with each call.
    const auto switchesUntouched = [&] {
        return store->switchCount == 3 && std::vector<uint8_t>(store->switches, store->switches + 3) == pattern;
    };
    struct Case {
        const char* context;
        double switchNumber;
        bool storePresent;
    };
    // Back and forth over 0 to 2 from 0 with a switch that always reads OFF:
    // up to 2, one step back at 2, then up again.
    const Case offCases[] = {
        {"switch 0", 0, true},
        {"a negative switch", -5, true},
        {"no StateStore", 1, false},
    };
    int32_t number = 1;
    for (const Case& c : offCases) {
        SCOPED_TRACE(c.context);
        // A new sheet is on frame 0, where the sequence below starts.
        Picture* picture = sheetPicture(number);
        ASSERT_NE(picture, nullptr) << "set-up";
        const std::vector<uint8_t> secondPixels = standIn::pixels(picture->secondaryImage);
        // The turn at frame 2 wants to store ON but has nowhere to put it, so the step from 1
        // reads OFF again and goes up to 2. With a switch that exists the same range would play 1,
        // 2, 1, 0.
        for (const int32_t frame : {1, 2, 1, 2, 1}) {
            // Taken away for this one command only; the checks run with the store back in place.
            standIn::setStateStorePresent(c.storePresent);
            EXPECT_FALSE(fresh("hvx_play_frames", {double(number), 0, 2, 2, c.switchNumber})) << "answer";
            standIn::setStateStorePresent(true);
            expectShowsFrame(picture, frame, false, secondPixels);
            EXPECT_TRUE(switchesUntouched()) << "no switch written or grown";
        }
        ++number;
    }

    {
        SCOPED_TRACE("back and forth: a switch beyond the count grows at an end only");
        Picture* picture = sheetPicture(number);
        ASSERT_NE(picture, nullptr) << "set-up";
        const std::vector<uint8_t> secondPixels = standIn::pixels(picture->secondaryImage);
        // From frame 1 the first step goes to 2 without a turn. It has nothing to write, since a
        // missing switch already reads as the OFF it would store.
        ASSERT_FALSE(comment("hvx_jump_to_frame_index", {double(number), 1})) << "start in the middle";
        EXPECT_FALSE(fresh("hvx_play_frames", {double(number), 0, 2, 2, 8})) << "from the middle";
        expectShowsFrame(picture, 2, false, secondPixels);
        EXPECT_TRUE(switchesUntouched()) << "read as OFF, not written";
        EXPECT_FALSE(fresh("hvx_play_frames", {double(number), 0, 2, 2, 8})) << "from last";
        // At last with the switch read as OFF: the step turns back to frame 1 and has to store ON,
        // which is the first time switch 8 is needed.
        expectShowsFrame(picture, 1, false, secondPixels);
        // ASSERT, because elements 7 and 4 read below exist only after the growing.
        ASSERT_EQ(store->switchCount, 8) << "grown to switch 8 at last";
        EXPECT_EQ(store->switches[7], 1) << "ON";
        EXPECT_EQ(store->switches[4], 0) << "the new switches zeroed";
        EXPECT_EQ(std::vector<uint8_t>(store->switches, store->switches + 3), pattern) << "the old ones kept";
        EXPECT_FALSE(fresh("hvx_play_frames", {double(number), 0, 2, 2, 8})) << "on the way back";
        // Frame 0 and not 2 shows that the ON stored in the grown switch is read back as the
        // direction.
        expectShowsFrame(picture, 0, false, secondPixels);
        ++number;
    }
    {
        SCOPED_TRACE("loop: the first step writes the switch, which grows");
        // Back to three switches, since the block before grew them to 8 and switch 5 would no
        // longer lie beyond the count.
        standIn::setSwitches(3);
        Picture* picture = sheetPicture(number);
        ASSERT_NE(picture, nullptr) << "set-up";
        const std::vector<uint8_t> secondPixels = standIn::pixels(picture->secondaryImage);
        EXPECT_FALSE(fresh("hvx_play_frames", {double(number), 0, 2, 0, 5})) << "a step";
        expectShowsFrame(picture, 1, false, secondPixels);
        // The count is the proof that OFF was written: a grown switch is zeroed anyway, so its
        // value alone would not tell.
        ASSERT_EQ(store->switchCount, 5) << "grown to switch 5";
        EXPECT_EQ(store->switches[4], 0) << "OFF";
    }
}

// hvx_play_frames checks picture, sheet, mode, switch in that order, and the jump from a variable
// checks picture, sheet, variable. The first failure ends the command, so cases with several wrong
// numbers tell the order by the one box shown. Mode 7 with switch 2e6 gives the missing sheet's
// box on a plain picture, and mode 3 with switch 2e6 gives the mode's box on a sheet. A missing
// picture ends either without a box.
TEST_F(FrameIndexTest, theChecksComeInTheirOrderAndAFailedOneChangesNothing) {
    // How far set-up goes: no picture under the number, a plain picture, or a sheet on frame 4.
    enum class Has { noPicture, noSheet, sheet };
    struct Case {
        const char* context;
        Has has;
        const char* command;
        std::vector<double> rest;  // after the picture number
        // Boxes name the number as the command took it, not as it was given: 3.7 appears as 3,
        // -2.5 as -2 and 1e10 as 2147483647. The smallest int32 is written as -2147483647 - 1,
        // because 2147483648 does not fit an int before the minus is applied.
        std::string box;           // empty: none
    };
    const Case cases[] = {
        {"play, no picture: nothing at all, whatever the rest", Has::noPicture, "hvx_play_frames",
         {0, 3, 7, 2e6}, ""},
        {"play, no sheet: before the mode and the switch", Has::noSheet, "hvx_play_frames", {0, 3, 7, 2e6},
         standIn::playFramesWithoutSheetText},
        {"play, the mode before the switch", Has::sheet, "hvx_play_frames", {0, 3, 3, 2e6},
         standIn::unknownPlayModeText(3)},
        {"play, mode -1", Has::sheet, "hvx_play_frames", {0, 3, -1, 1}, standIn::unknownPlayModeText(-1)},
        {"play, mode 3.7 as taken", Has::sheet, "hvx_play_frames", {0, 3, 3.7, 1}, standIn::unknownPlayModeText(3)},
        {"play, mode -2.5 as taken", Has::sheet, "hvx_play_frames", {0, 3, -2.5, 1},
         standIn::unknownPlayModeText(-2)},
        {"play, a huge mode as taken", Has::sheet, "hvx_play_frames", {0, 3, 1e10, 1},
         standIn::unknownPlayModeText(2147483647)},
        {"play, a huge negative mode as taken", Has::sheet, "hvx_play_frames", {0, 3, -1e10, 1},
         standIn::unknownPlayModeText(-2147483647 - 1)},
        {"play, the switch above the ceiling", Has::sheet, "hvx_play_frames", {0, 3, 1, 1000001},
         standIn::switchTooLargeText(1000001)},
        {"play, a switch of 1e10 as taken", Has::sheet, "hvx_play_frames", {0, 3, 0, 1e10},
         standIn::switchTooLargeText(2147483647)},
        {"jump to an index, no picture", Has::noPicture, "hvx_jump_to_frame_index", {2}, ""},
        {"jump to an index, no sheet", Has::noSheet, "hvx_jump_to_frame_index", {2},
         standIn::jumpToFrameIndexWithoutSheetText},
        {"jump from a variable, no picture", Has::noPicture, "hvx_jump_to_frame_from_variable", {2e6}, ""},
        {"jump from a variable, no sheet: before the variable", Has::noSheet, "hvx_jump_to_frame_from_variable",
         {2e6}, standIn::jumpToFrameIndexWithoutSheetText},
        {"jump from a variable above the ceiling", Has::sheet, "hvx_jump_to_frame_from_variable", {2e6},
         standIn::variableTooLargeText(2000000)},
    };
    standIn::setVariables(2);
    standIn::setSwitches(2);
    const StateStore* store = standIn::stateStore();
    // Each case has a number of its own, so a case without a picture does not find the one made
    // for an earlier case.
    int32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        Picture* picture = nullptr;
        if (c.has == Has::sheet) {
            picture = sheetPicture(number);
            ASSERT_NE(picture, nullptr) << "set-up";
            // Away from frame 0, so a command that falls back to the first frame is noticed; frame
            // 4 is cell (32, 32), checked at the end.
            ASSERT_FALSE(comment("hvx_jump_to_frame_index", {double(number), 4})) << "set-up: frame 4";
        } else if (c.has == Has::noSheet) {
            picture = standIn::addPicture(number, 96, 64, 96, 64);
        }
        const std::vector<uint8_t> firstPixels = picture ? standIn::pixels(picture->image) : std::vector<uint8_t>{};
        const std::vector<uint8_t> secondPixels =
            picture ? standIn::pixels(picture->secondaryImage) : std::vector<uint8_t>{};
        // The copies take their length from the counts, so comparing them later finds a variable
        // or switch that was added as well as one that was changed.
        const std::vector<int32_t> variables(store->variables, store->variables + store->variableCount);
        const std::vector<uint8_t> switches(store->switches, store->switches + store->switchCount);

        std::vector<double> numbers{double(number)};
        numbers.insert(numbers.end(), c.rest.begin(), c.rest.end());
        EXPECT_FALSE(fresh(c.command, numbers)) << "the plugin's comment";

        if (c.box.empty()) {
            EXPECT_TRUE(standIn::messageBoxes().empty()) << "no box";
        } else {
            expectOneErrorBox(c.box);
        }
        if (picture != nullptr) {
            EXPECT_EQ(standIn::pixels(picture->image), firstPixels) << "nothing redrawn";
            EXPECT_EQ(standIn::pixels(picture->secondaryImage), secondPixels) << "nor the second image";
        }
        if (c.has == Has::sheet) {
            EXPECT_EQ(sheetFor(number)->cellX, 32) << "the frame stays: cellX";
            EXPECT_EQ(sheetFor(number)->cellY, 32) << "cellY";
        } else {
            EXPECT_EQ(sheetFor(number), nullptr) << "no sheet appears";
        }
        EXPECT_EQ(std::vector<int32_t>(store->variables, store->variables + store->variableCount), variables)
            << "no variable written or grown";
        EXPECT_EQ(std::vector<uint8_t>(store->switches, store->switches + store->switchCount), switches)
            << "no switch written or grown";
        // Compares the total with the lookups instead of a fixed number: whatever was logged has
        // to be a lookup.
        EXPECT_EQ(standIn::calls().size(), standIn::callCount(Routine::findPicture)) << "only the lookup";
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
        ++number;
    }
}

// Each way of losing a sheet is tried with each of the four commands. In most cases the table has
// no entry left. In the two shown anew the entry is still there but belongs to images the picture
// no longer has, so the commands must notice that themselves, drop it and then act as for a
// picture that was never a sheet.
TEST_F(FrameIndexTest, aSheetThatIsGoneIsNoSheetForAnyOfTheFour) {
    enum class Past { never, destroyed, erased, titleScreen, failedRecreation, shownAnew, shownAnewFreedFirst };
    const struct {
        const char* context;
        Past past;
    } pasts[] = {
        {"never a sheet", Past::never},
        {"destroyed", Past::destroyed},
        {"erased", Past::erased},
        {"the title screen", Past::titleScreen},
        {"a failed re-creation", Past::failedRecreation},
        // A load without the title screen: the game shows the picture anew
        // under its number, its new images made before the old are freed, or
        // after, at the old images' addresses.
        {"shown anew", Past::shownAnew},
        {"shown anew at the old images' addresses", Past::shownAnewFreedFirst},
    };
    const struct {
        const char* command;
        std::vector<double> rest;
        // The one error box expected, or null for the reader, which writes -1 instead.
        const char* box;
    } commands[] = {
        {"hvx_jump_to_frame_index", {2}, standIn::jumpToFrameIndexWithoutSheetText},
        {"hvx_jump_to_frame_from_variable", {1}, standIn::jumpToFrameIndexWithoutSheetText},
        {"hvx_play_frames", {0, 3, 0, 1}, standIn::playFramesWithoutSheetText},
        {"hvx_get_frame_index", {1}, nullptr},
    };
    standIn::setVariables(1);
    standIn::setSwitches(1);
    const StateStore* store = standIn::stateStore();
    int32_t number = 1;
    for (const auto& past : pasts) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(command.command) + ", " + past.context);
            Picture* picture = nullptr;
            // A picture that was never a sheet skips the whole set-up below, including the jump,
            // as there is no frame to leave.
            if (past.past == Past::never) {
                picture = standIn::addPicture(number, 96, 64, 96, 64);
            } else {
                picture = sheetPicture(number);
                ASSERT_NE(picture, nullptr) << "set-up";
                ASSERT_FALSE(comment("hvx_jump_to_frame_index", {double(number), 4})) << "set-up: frame 4";
                switch (past.past) {
                    case Past::destroyed: comment("hvx_destroy_sprite_sheet", {double(number)}); break;
                    case Past::erased: eraseLine({number}); break;
                    case Past::titleScreen: onInitTitleScreen(); break;
                    case Past::failedRecreation: comment("hvx_create_sprite_sheet", {double(number), 48, 32}); break;
                    default:
                        // One frame's size, so that freed first the new images
                        // take the old ones' addresses and pixel blocks.
                        standIn::showNewImages(number, 32, 32, 32, 32,
                                               past.past == Past::shownAnew ? standIn::Order::madeFirst
                                                                            : standIn::Order::freedFirst);
                        break;
                }
                const bool kept = past.past == Past::shownAnew || past.past == Past::shownAnewFreedFirst;
                // Makes sure that the case is the one meant: an entry that vanished already, or
                // one that stayed where none should, would test something else.
                ASSERT_EQ(sheetFor(number) != nullptr, kept) << "the sheet is gone, or stale in the table";
            }
            // Must be noted before the command, which frees the image and drops the entry.
            // Afterwards only its address is compared, and the pointer must not be followed.
            const Image* staleSheetImage = sheetFor(number) ? sheetFor(number)->sheetImage : nullptr;
            const std::vector<uint8_t> firstPixels = standIn::pixels(picture->image);
            // Values a wrong write would change: the reader's -1 replaces 7, and a loop step to a
            // new frame would set switch 1 to OFF. The jump from a variable names this same
            // variable.
            store->variables[0] = 7;
            store->switches[0] = 1;

            std::vector<double> numbers{double(number)};
            numbers.insert(numbers.end(), command.rest.begin(), command.rest.end());
            EXPECT_FALSE(fresh(command.command, numbers)) << "the plugin's comment";

            if (command.box == nullptr) {
                EXPECT_TRUE(standIn::messageBoxes().empty()) << "a reader shows no box";
                EXPECT_EQ(store->variables[0], -1) << "and writes -1";
            } else {
                expectOneErrorBox(command.box);
                EXPECT_EQ(store->variables[0], 7) << "no variable written";
                EXPECT_EQ(store->switches[0], 1) << "no switch written";
            }
            EXPECT_EQ(standIn::pixels(picture->image), firstPixels) << "nothing redrawn";
            EXPECT_EQ(sheetFor(number), nullptr) << "no sheet appears, and a stale one is dropped";
            EXPECT_EQ(standIn::callCount(Routine::findPicture), 1u) << "the lookup";
            // With no stale entry the command makes one host call, the lookup. With one it makes
            // two, the second being the release of the sheet image; the reader cleans up in the
            // same way as the others.
            if (staleSheetImage == nullptr) {
                EXPECT_EQ(standIn::calls().size(), 1u) << "and nothing else";
            } else {
                EXPECT_EQ(destroyedImages(), std::vector<uint32_t>{standIn::address(staleSheetImage)})
                    << "the stale sheet's image freed, and no image of the game's";
                EXPECT_EQ(standIn::calls().size(), 2u) << "and nothing else";
            }
            EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
            ++number;
        }
    }
}

// With no column or no row the count of frames is 0, and wrapping an index would divide by zero,
// so the commands have to leave the index alone. They still clear and redraw the first image at
// the cell it is on, and answer without a box, since the picture is a sheet.
TEST_F(FrameIndexTest, onASheetWithoutFramesTheCommandsKeepTheCellAndRedrawWithoutABox) {
    // 0 pixels wide: no column. 0 pixels high: the artwork has no row.
    const struct {
        const char* context;
        Geometry geometry;
    } sheets[] = {
        {"a sheet 0 pixels wide", {0, 32, 0, 32, 32, 32}},
        {"a sheet 0 pixels high", {64, 0, 64, 0, 32, 32}},
    };
    const struct {
        const char* command;
        std::vector<double> rest;
    } commands[] = {
        {"hvx_jump_to_frame_index", {3}},
        {"hvx_jump_to_frame_from_variable", {1}},
        {"hvx_play_frames", {0, 3, 0, 2}},
        {"hvx_play_frames", {1, 1, 1, 2}},
        {"hvx_play_frames", {0, 3, 2, 2}},
    };
    // Variable 1 is for the jump that reads one and for the index read back; switch 2 is the one
    // the play commands name.
    standIn::setVariables(1);
    standIn::setSwitches(2);
    StateStore* store = standIn::stateStore();
    store->variables[0] = 3;
    int32_t number = 1;
    for (const auto& sheet : sheets) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(command.command) + ", " + sheet.context);
            Picture* picture = sheetPicture(number, sheet.geometry);
            ASSERT_NE(picture, nullptr) << "set-up";
            // Creation drew nothing from the empty sheet: the first image
            // still holds what the host handed out, so a redraw shows.
            ASSERT_NE(standIn::pixels(picture->image), std::vector<uint8_t>(32 * 32, 0)) << "set-up: not cleared";
            const std::vector<uint8_t> secondPixels = standIn::pixels(picture->secondaryImage);
            // ON beforehand, so a loop step that wrote its usual OFF would show.
            store->switches[1] = 1;
            std::vector<double> numbers{double(number)};
            numbers.insert(numbers.end(), command.rest.begin(), command.rest.end());
            // At the top-left cell where creation left it, then at a cell a
            // jump put it at: kept both times.
            for (const int32_t cell : {0, 32}) {
                SCOPED_TRACE("from cell (" + std::to_string(cell) + ", " + std::to_string(cell) + ")");
                // For cell 0 no jump is made, so the first turn tests the state creation left and
                // the second a cell that hvx_jump_to_frame set. That jump takes a cell and no
                // index, so it works without frames.
                if (cell != 0) {
                    ASSERT_FALSE(comment("hvx_jump_to_frame", {double(number), 1, 1})) << "set-up";
                }
                EXPECT_FALSE(fresh(command.command, numbers)) << "the plugin's comment";
                // The expected image is all 0, because the sheet image has no pixel to give. That
                // differs from the uncleared image on the first turn, so there the redraw is
                // proved.
                expectShowsCell(picture, cell, cell, false, secondPixels);
                EXPECT_EQ(store->switches[1], 1) << "no frame to play: the switch is left as it is";
                EXPECT_EQ(store->switchCount, 2) << "and nothing grows";
                // Asked last, since it writes variable 1 and adds a lookup to the log.
                EXPECT_EQ(frameIndexPerHost(number), -1) << "hvx_get_frame_index: no frame shown";
                EXPECT_TRUE(standIn::messageBoxes().empty()) << "no box";
            }
            ++number;
        }
    }
    {
        SCOPED_TRACE("the mode is still checked");
        ASSERT_NE(sheetPicture(number, sheets[0].geometry), nullptr) << "set-up";
        // The sheet has no frames, yet mode 4 gives its box: the mode is checked before the
        // command finds that there is nothing to play.
        EXPECT_FALSE(fresh("hvx_play_frames", {double(number), 0, 3, 4, 2})) << "the plugin's comment";
        expectOneErrorBox(standIn::unknownPlayModeText(4));
    }
}

}  // namespace
