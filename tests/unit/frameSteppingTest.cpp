#include <cstdint>
#include <string>
#include <vector>

#include "pluginFixture.h"

namespace {

using standIn::Routine;

// Sheet artwork written over what creation drew, so that every cell differs
// and index 0 lies inside cells: a step that forgets to clear shows there.
uint8_t sheetArt(int64_t x, int64_t y) {
    // The non-zero values run from 1 to 251, so they fit a byte and never collide with the cleared
    // value 0. For example (0, 0) gives 0, (4, 0) gives 1 + 20 = 21 and (32, 0) gives 1 + 160 =
    // 161. Coordinates must not be negative; shownCell skips those before it asks.
    return (x / 4 + y / 4) % 3 == 0 ? 0 : static_cast<uint8_t>(1 + (x * 5 + y * 17) % 251);
}

// The tables fill this by position, so the order of the members matters: first image, second
// image, then frame.
struct Geometry {
    int32_t width, height, secondaryWidth, secondaryHeight, frameWidth, frameHeight;
};

// Row 1 of this sheet lies below the artwork. A jump can reach it, but the steps in the sheet
// count only the artwork's four cells and leave it.
const Geometry standard{128, 32, 128, 32, 32, 32};  // a 128 x 64 sheet of 32 x 32 frames, artwork 4 x 1
// Two artwork rows are needed to tell a step along a row from a step in the sheet: after (96, 0)
// the first goes to (0, 0), the second to (0, 32).
const Geometry twoTall{128, 64, 128, 64, 32, 32};   // a 128 x 128 sheet of 32 x 32 frames, artwork 4 x 2

// Paints the picture's sheet image with sheetArt; false when it has no sheet.
bool paintSheet(int32_t number) {
    // Must be called again after each new creation, because the pattern lives in the sheet image
    // and not in the entry.
    const SpriteSheet* sheet = sheetFor(number);
    if (sheet == nullptr) return false;
    Image* image = sheet->sheetImage;
    // The rows are packed with no padding, so a pixel's place is y * width + x. A sheet 0 pixels
    // wide or high gives an empty vector and still counts as painted.
    std::vector<uint8_t> art(static_cast<size_t>(image->width) * image->height);
    for (int32_t y = 0; y < image->height; ++y) {
        for (int32_t x = 0; x < image->width; ++x) art[y * image->width + x] = sheetArt(x, y);
    }
    standIn::setPixels(image, art);
    return true;
}

// What a cleared image of the given size holds after the cell at (cellX,
// cellY) of a sheet painted with sheetArt is drawn at its top-left corner:
// only pixels inside the frame, the image and the sheet come from the sheet.
// Mirrored, image column x shows frame column frameWidth - 1 - x.
std::vector<uint8_t> shownCell(int32_t imageWidth, int32_t imageHeight, int32_t sheetWidth, int32_t sheetHeight,
                               int32_t cellX, int32_t cellY, int32_t frameWidth, int32_t frameHeight,
                               bool mirrored = false) {
    // Starting from all zeros is what demands the clearing: every pixel the loops skip must be 0
    // in the picture too, not left over from the cell shown before.
    std::vector<uint8_t> shown(static_cast<size_t>(imageWidth) * imageHeight, 0);
    for (int32_t y = 0; y < imageHeight && y < frameHeight; ++y) {
        for (int32_t x = 0; x < imageWidth && x < frameWidth; ++x) {
            // Mirroring turns the frame and not the image. With a frame of 32, image column 0
            // shows frame column 31, and in an image 128 wide the columns from 32 on stay 0.
            const int64_t frameX = mirrored ? int64_t{frameWidth} - 1 - x : x;
            // The sum is taken in 64 bits because a cell can sit at the int32 limits, where adding
            // x to cellX would overflow an int32.
            const int64_t sheetX = int64_t{cellX} + frameX, sheetY = int64_t{cellY} + y;
            // This is the clipping of cells that hang over the sheet's edge. With cellX at -16,
            // unmirrored, image columns 0 to 15 stay 0 and column 16 shows sheet column 0.
            if (sheetX < 0 || sheetY < 0 || sheetX >= sheetWidth || sheetY >= sheetHeight) continue;
            shown[y * imageWidth + x] = sheetArt(sheetX, sheetY);
        }
    }
    return shown;
}

// One command on a sheet picture and the cell it must leave.
struct Step {
    // Kept as text because it is sent to the plugin exactly as written; runStep also reads it to
    // decide which numbers go along.
    const char* command;  // a step, or "hvx_jump_to_frame" with its column and row
    // Doubles, since a jump may name a fraction of a frame: column 1.5 with frames of 32 means
    // cellX 48.
    double column, row;   // jump only
    // In sheet pixels, not in frames. They may be negative or lie beyond the sheet, as the entry
    // is expected to keep such cells.
    int32_t cellX, cellY;
};

// Commands in a row on one new sheet picture.
struct StepCase {
    // Only labels the failure messages through SCOPED_TRACE.
    const char* context;
    Geometry geometry;
    // Each step starts from the cell the one before it left, and the first from (0, 0). Inserting
    // or removing a step therefore changes what the later ones must expect.
    std::vector<Step> steps;
};

// The steps as table rows.
Step next(int32_t cellX, int32_t cellY) { return {"hvx_next_frame", 0, 0, cellX, cellY}; }
// The zeros for column and row are never sent; runStep passes them on for a jump alone.
Step previous(int32_t cellX, int32_t cellY) { return {"hvx_previous_frame", 0, 0, cellX, cellY}; }
Step nextInSheet(int32_t cellX, int32_t cellY) { return {"hvx_next_frame_in_sheet", 0, 0, cellX, cellY}; }
Step previousInSheet(int32_t cellX, int32_t cellY) { return {"hvx_previous_frame_in_sheet", 0, 0, cellX, cellY}; }
Step jump(double column, double row, int32_t cellX, int32_t cellY) {
    return {"hvx_jump_to_frame", column, row, cellX, cellY};
}

// After a step: the entry holds the cell, the picture's image shows exactly
// that cell on a cleared image (mirrored within the frame if so asked), the
// second image is untouched, no host routine but findPicture ran, and nothing
// outside an image was written.
void expectShows(Picture* picture, const Step& step, bool mirrored = false) {
    // Looked up again after the command, so a sheet that the step dropped by mistake fails here
    // instead of being read. ASSERT leaves only this function; the caller carries on with its own
    // checks.
    const SpriteSheet* sheet = sheetFor(picture->number);
    ASSERT_NE(sheet, nullptr) << "the sheet stays";
    EXPECT_EQ(sheet->cellX, step.cellX) << "cellX kept in the entry";
    EXPECT_EQ(sheet->cellY, step.cellY) << "cellY kept in the entry";
    const Image* image = picture->image;
    // The expected cell comes from the step and not from the entry, so a wrong cell in the entry
    // cannot make a wrong picture look right. The sheet's and frame's sizes do come from the
    // entry.
    EXPECT_TRUE(samePixels(standIn::pixels(image),
                           shownCell(image->width, image->height, sheet->sheetImage->width,
                                     sheet->sheetImage->height, step.cellX, step.cellY, sheet->frameWidth,
                                     sheet->frameHeight, mirrored),
                           image->width))
        << "the image is cleared and shows the cell at (" << step.cellX << "," << step.cellY << ")"
        << (mirrored ? " mirrored" : "");
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "no error";
    // Holds only if the caller cleared the log just before the command, otherwise the calls of the
    // set-up are counted too. It is an ASSERT because the next line reads element 0.
    ASSERT_EQ(standIn::calls().size(), 1u) << "the step calls the host once, allocating nothing";
    EXPECT_EQ(standIn::calls()[0].routine, Routine::findPicture) << "to find the picture";
    EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
}

class FrameSteppingTest : public PluginTest {
protected:
    // A new picture made into a sheet through the command, its sheet painted
    // with sheetArt. Null (after a failure) when the sheet is not made.
    static Picture* sheetPicture(int32_t number, const Geometry& g = standard) {
        // The sheet is made by the plugin's own command rather than by filling an entry, so the
        // tests start from the state that real creation leaves, with cell (0, 0) shown.
        Picture* picture = standIn::addPicture(number, g.width, g.height, g.secondaryWidth, g.secondaryHeight);
        // A false answer means that the plugin took the comment as its own. The checks here are
        // EXPECT because ASSERT cannot be used in a function that returns a value; callers test
        // the returned pointer instead.
        EXPECT_FALSE(comment("hvx_create_sprite_sheet", {double(number), double(g.frameWidth), double(g.frameHeight)}))
            << "creating the sheet for picture " << number;
        const bool made = paintSheet(number);
        EXPECT_TRUE(made) << "picture " << number << " is a sheet";
        return made ? picture : nullptr;
    }

    static bool runStep(int32_t number, const Step& step) {
        // Compares the text and not the pointers, as equal literals need not share an address. The
        // other commands get the picture number alone.
        if (std::string(step.command) != "hvx_jump_to_frame") return comment(step.command, {double(number)});
        return comment(step.command, {double(number), step.column, step.row});
    }

    static bool sheetFlippedPerHost(int32_t number) {
        return flippedPerHost(number, "hvx_is_sprite_sheet_flipped");
    }

    // Each case on a sheet picture of its own: after every step the picture
    // shows the step's cell (see expectShows), keeps its one-frame first
    // image and its untouched second one, and the entry keeps its frame,
    // sheet image and artwork height. Every case plays plain, and again on a
    // sheet mirrored from the start: the same cells, each shown mirrored
    // within its frame.
    static void expectStepCases(const std::vector<StepCase>& cases) {
        // The number runs on through both passes, so a case never meets a picture or a sheet entry
        // left by an earlier one.
        int32_t number = 1;
        for (const bool mirrored : {false, true}) {
            for (const StepCase& c : cases) {
                SCOPED_TRACE(std::string(c.context) + (mirrored ? ", mirrored" : ""));
                // An ASSERT that fails inside ends just this case; the loop goes on with the next.
                expectStepCase(number++, c, mirrored);
            }
        }
    }

    static void expectStepCase(int32_t number, const StepCase& c, bool mirrored) {
        Picture* picture = sheetPicture(number, c.geometry);
        ASSERT_NE(picture, nullptr) << "set-up";
        // Done before any step, so that every redraw has to honour the mirroring. The log is
        // cleared first because creating the sheet calls the host as well, and expectShows allows
        // a single call.
        if (mirrored) {
            SCOPED_TRACE("mirroring redraws the first cell");
            standIn::clearCalls();
            EXPECT_FALSE(comment("hvx_flip_sprite_sheet", {double(number)})) << "the comment is the plugin's";
            expectShows(picture, {"hvx_flip_sprite_sheet", 0, 0, 0, 0}, true);
        }
        // Read after the sheet is made, because creation gives the picture frame-sized images.
        // From here on the steps must draw into this same image and not replace it.
        Image* const first = picture->image;
        Image* const second = picture->secondaryImage;
        const std::vector<uint8_t> secondPixels = standIn::pixels(second);
        // A copy, not a pointer: the steps change the entry in place, and a pointer would compare
        // the entry with itself.
        const SpriteSheet before = *sheetFor(number);
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++index));
            // Cleared for each step, since expectShows demands exactly one host call and no
            // message box.
            standIn::clearCalls();
            standIn::messageBoxes().clear();
            EXPECT_FALSE(runStep(number, step)) << "the comment is the plugin's";
            expectShows(picture, step, mirrored);
            EXPECT_EQ(picture->image, first) << "the picture keeps its first image";
            EXPECT_EQ(first->width, c.geometry.frameWidth) << "which stays one frame wide";
            EXPECT_EQ(first->height, c.geometry.frameHeight) << "and one frame high";
            EXPECT_EQ(picture->secondaryImage, second) << "the second image is the same";
            EXPECT_EQ(standIn::pixels(second), secondPixels) << "and untouched";
            // Only cellX and cellY may change in a step. A changed sheet image would mean a new
            // allocation, and a changed frame size or artwork height would shift the cells of all
            // later steps.
            const SpriteSheet* sheet = sheetFor(number);
            ASSERT_NE(sheet, nullptr) << "sheet";
            EXPECT_EQ(sheet->frameWidth, before.frameWidth) << "frame width unchanged";
            EXPECT_EQ(sheet->frameHeight, before.frameHeight) << "frame height unchanged";
            EXPECT_EQ(sheet->sheetImage, before.sheetImage) << "same sheet image";
            EXPECT_EQ(sheet->artworkHeight, before.artworkHeight) << "artwork height unchanged";
        }
    }
};

// The expected cells follow two rules. A jump multiplies by the frame size and then truncates
// toward zero, so 0.99 * 32 = 31.68 gives 31 and -0.99 gives -31. Next adds a frame width and
// takes the remainder by the sheet width, leaving cellY alone.
TEST_F(FrameSteppingTest, stepsAndJumpsShowTheCellTheyComputeAndKeepIt) {
    // The remainder keeps its sign, as in C++: from -96 next gives -64, then -32, then 0, and not
    // a cell wrapped to the right side. Past the right edge it does wrap: 128 + 32 = 160 leaves
    // 32, and 112 + 32 = 144 leaves 16.
    expectStepCases({
        {"next walks the top row and wraps to its first cell",
         standard,
         {{"hvx_next_frame", 0, 0, 32, 0},
          {"hvx_next_frame", 0, 0, 64, 0},
          {"hvx_next_frame", 0, 0, 96, 0},
          {"hvx_next_frame", 0, 0, 0, 0},
          {"hvx_next_frame", 0, 0, 32, 0}}},
        {"jump to column 2 row 1, then next stays on row 1",
         standard,
         {{"hvx_jump_to_frame", 2, 1, 64, 32}, {"hvx_next_frame", 0, 0, 96, 32}, {"hvx_next_frame", 0, 0, 0, 32}}},
        {"column and row are multiplied before truncation",
         standard,
         {{"hvx_jump_to_frame", 1.5, 0, 48, 0},
          {"hvx_jump_to_frame", 0.99, 0, 31, 0},
          {"hvx_jump_to_frame", 0, 0.5, 0, 16},
          {"hvx_jump_to_frame", 1.99, 0.99, 63, 31},
          {"hvx_next_frame", 0, 0, 95, 31}}},
        {"a jump to the cell shown redraws it", standard,
         {{"hvx_jump_to_frame", 0, 0, 0, 0}, {"hvx_jump_to_frame", 0, 0, 0, 0}}},
        {"a sheet one frame wide stays in its column",
         {32, 32, 32, 32, 32, 32},
         {{"hvx_next_frame", 0, 0, 0, 0},
          {"hvx_next_frame", 0, 0, 0, 0},
          {"hvx_jump_to_frame", 0, 1, 0, 32},
          {"hvx_next_frame", 0, 0, 0, 32}}},
        {"frames of 32 x 16 on a 64 x 64 sheet",
         {64, 32, 64, 32, 32, 16},
         {{"hvx_jump_to_frame", 1, 3, 32, 48}, {"hvx_next_frame", 0, 0, 0, 48}, {"hvx_next_frame", 0, 0, 32, 48}}},
        {"negative cells are kept and drawn clipped",
         standard,
         {{"hvx_jump_to_frame", -0.5, 0, -16, 0},
          {"hvx_jump_to_frame", -0.99, -0.99, -31, -31},
          {"hvx_jump_to_frame", -1, 0, -32, 0},
          {"hvx_jump_to_frame", 0, -0.25, 0, -8},
          {"hvx_jump_to_frame", -3, 0, -96, 0},
          {"hvx_next_frame", 0, 0, -64, 0},
          {"hvx_next_frame", 0, 0, -32, 0},
          {"hvx_next_frame", 0, 0, 0, 0}}},
        {"cells beyond the sheet are kept and drawn clipped",
         standard,
         {{"hvx_jump_to_frame", 3.5, 0, 112, 0},
          {"hvx_jump_to_frame", 0, 1.5, 0, 48},
          {"hvx_jump_to_frame", 4, 2, 128, 64},
          {"hvx_next_frame", 0, 0, 32, 64},
          {"hvx_jump_to_frame", 100, 100, 3200, 3200},
          {"hvx_next_frame", 0, 0, 32, 3200}}},
        // The DLL multiplies in SSE2 doubles: 3 times the double nearest 1/3
        // rounds to exactly 1 (and 3 times 2/3 to 2), where x87's wider
        // product stays below and truncates to 0 (and 1).
        {"thirds of a frame 3 wide are whole pixels in double arithmetic",
         {6, 3, 6, 3, 3, 3},
         {{"hvx_jump_to_frame", 1.0 / 3.0, 1.0 / 3.0, 1, 1},
          {"hvx_jump_to_frame", 2.0 / 3.0, 2.0 / 3.0, 2, 2},
          {"hvx_next_frame", 0, 0, 5, 2}}},
        {"next goes on from a fractional jump, straddling the right edge",
         standard,
         {{"hvx_jump_to_frame", 0.5, 0, 16, 0},
          {"hvx_next_frame", 0, 0, 48, 0},
          {"hvx_next_frame", 0, 0, 80, 0},
          {"hvx_next_frame", 0, 0, 112, 0},
          {"hvx_next_frame", 0, 0, 16, 0}}},
    });
}

// Unlike next, previous wraps to a result that is never negative on a sheet with width: from -16
// it goes to -48, which modulo 128 is 80. It therefore undoes next inside the sheet, but not from
// a negative cell.
TEST_F(FrameSteppingTest, previousFrameStepsBackAlongTheRowIntoTheSheet) {
    // The limits case relies on jumps being clamped to int32. From 2147483647, minus 32 and modulo
    // 128, the result is 95; from the lowest int32 it is 96, and there the subtraction would
    // overflow in 32 bits.
    expectStepCases({
        {"previous walks the top row backwards and wraps to its last cell",
         twoTall,
         {previous(96, 0), previous(64, 0), previous(32, 0), previous(0, 0), previous(96, 0)}},
        {"previous stays on row 1", twoTall, {jump(0, 1, 0, 32), previous(96, 32), previous(64, 32)}},
        {"previous undoes next, also on a lower row",
         standard,
         {next(32, 0), previous(0, 0), jump(2, 1, 64, 32), next(96, 32), previous(64, 32), next(96, 32)}},
        {"from off the grid previous lands inside the sheet",
         twoTall,
         {jump(-0.5, 0, -16, 0), previous(80, 0), jump(3.5, 0, 112, 0), previous(80, 0), jump(-3, 0, -96, 0),
          previous(0, 0), jump(10, 0, 320, 0), previous(32, 0)}},
        {"in 64 bits from the int32 limits",
         twoTall,
         {jump(1e12, -1e12, int32Max, int32Min), previous(95, int32Min), jump(-1e12, 0, int32Min, 0),
          previous(96, 0)}},
        {"a sheet one frame wide", {32, 32, 32, 32, 32, 32}, {previous(0, 0), jump(0.5, 1, 16, 32), previous(16, 32)}},
    });
}

// The expected cells come from a reading index: floor row times columns plus floor column, then
// plus or minus 1, modulo the number of artwork cells and never negative. The result is always on
// the grid, so a fractional offset is lost, while the steps along a row keep it.
TEST_F(FrameSteppingTest, theStepsInTheSheetGoThroughTheArtworksCellsInReadingOrder) {
    // Flooring matters left of the sheet: -16 is column -1, so next lands on index 0, where
    // truncation would give index 1. Rows are rounded up: artwork 48 high in frames of 32 has 2
    // rows. In the limits case -4294967297 + 1 modulo 3 is 2, hence cell (2, 0).
    expectStepCases({
        {"next in sheet reads every cell and wraps to the top-left",
         twoTall,
         {nextInSheet(32, 0), nextInSheet(64, 0), nextInSheet(96, 0), nextInSheet(0, 32), nextInSheet(32, 32),
          nextInSheet(64, 32), nextInSheet(96, 32), nextInSheet(0, 0)}},
        {"previous in sheet goes from the top-left to the last cell of the last row",
         twoTall,
         {previousInSheet(96, 32), previousInSheet(64, 32), jump(0, 1, 0, 32), previousInSheet(96, 0)}},
        {"the two undo each other", twoTall, {nextInSheet(32, 0), previousInSheet(0, 0), jump(3, 0, 96, 0),
                                              nextInSheet(0, 32), previousInSheet(96, 0)}},
        {"from a fractional jump by its floor column", twoTall, {jump(1.5, 0, 48, 0), nextInSheet(64, 0),
                                                                 jump(1.5, 0.5, 48, 16), previousInSheet(0, 0)}},
        {"from left of the sheet: index -3 + 1 modulo 8",
         twoTall,
         {jump(-3, 0, -96, 0), nextInSheet(64, 32), jump(-3, 0, -96, 0), previousInSheet(0, 32),
          jump(-0.5, 0, -16, 0), nextInSheet(0, 0)}},
        {"from a row below the artwork: index 13 modulo 8",
         twoTall,
         {jump(0, 3, 0, 96), nextInSheet(32, 32), jump(0, 3, 0, 96), previousInSheet(96, 0)}},
        {"from far outside the sheet", twoTall, {jump(100, 100, 3200, 3200), nextInSheet(32, 32),
                                                 jump(-100, -100, -3200, -3200), previousInSheet(96, 0)}},
        {"in 64 bits from the int32 limits: 3 cells of 1 x 1, index -4294967297",
         {3, 1, 3, 1, 1, 1},
         {jump(1e12, -1e12, int32Max, int32Min), nextInSheet(2, 0), jump(1e12, -1e12, int32Max, int32Min),
          previousInSheet(0, 0)}},
        {"an artwork of one row: next in sheet comes back to the top-left",
         standard,
         {jump(3, 0, 96, 0), nextInSheet(0, 0), previousInSheet(96, 0), jump(0, 1, 0, 32), nextInSheet(32, 0)}},
        {"a row the artwork reaches in part counts: 64 x 48 over 64 x 16",
         {64, 48, 64, 16, 32, 32},
         {nextInSheet(32, 0), nextInSheet(0, 32), nextInSheet(32, 32), nextInSheet(0, 0)}},
        {"the taller second image gives the rows: 64 x 16 over 64 x 48",
         {64, 16, 64, 48, 32, 16},
         {nextInSheet(32, 0), nextInSheet(0, 16), nextInSheet(32, 16), nextInSheet(0, 32), nextInSheet(32, 32),
          nextInSheet(0, 0)}},
        {"a second image of height 0: down the one column",
         {32, 32, 32, 0, 32, 16},
         {nextInSheet(0, 16), nextInSheet(0, 0), previousInSheet(0, 16)}},
    });
}

// Both kinds of step take a modulo, by the sheet width or by the number of cells, and here that
// divisor is 0. The step must leave the cell alone and still redraw. A jump does not divide, so it
// moves even on an empty sheet.
TEST_F(FrameSteppingTest, onASheetWithoutCellsTheStepsKeepTheirCellAndRedraw) {
    // 0 pixels wide: no step along a row has anywhere to go. 0 pixels high:
    // the row has its cells but the artwork none.
    expectStepCases({
        {"a sheet 0 pixels wide",
         {0, 32, 0, 32, 32, 32},
         {previous(0, 0), nextInSheet(0, 0), previousInSheet(0, 0), jump(1, 1, 32, 32), previous(32, 32),
          nextInSheet(32, 32), previousInSheet(32, 32)}},
        {"a sheet 0 pixels high",
         {64, 0, 64, 0, 32, 32},
         {nextInSheet(0, 0), previousInSheet(0, 0), previous(32, 0), nextInSheet(32, 0), next(0, 0)}},
    });
}

TEST_F(FrameSteppingTest, aStepClearsAWholeImageLargerThanAFrameAndClipsToASmallerOne) {
    // A flip made before the sheet and undone after it puts the full-size
    // images back into the picture.
    Picture* picture = standIn::addPicture(1, 128, 32, 128, 32);
    // Kept to prove later that undoing the flip brings back these very images, not copies of them.
    Image* const ownFirst = picture->image;
    Image* const ownSecond = picture->secondaryImage;
    const std::vector<uint8_t> ownSecondPixels = standIn::pixels(ownSecond);
    // Has to come before the sheet. The sheet is then built from the mirrored images, while the
    // picture's own ones stay at full size for the second flip to restore.
    ASSERT_FALSE(comment("hvx_flip_picture", {1})) << "flip";
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "sheet from the mirrored images";
    // Also replaces the mirrored artwork in the sheet image, so that shownCell's unmirrored
    // pattern is the right one to expect.
    ASSERT_TRUE(paintSheet(1)) << "picture 1 is a sheet";
    ASSERT_FALSE(comment("hvx_flip_picture", {1})) << "undo the flip";
    ASSERT_EQ(picture->image, ownFirst) << "the picture has its own first image back";
    // Without this the test could pass on a frame-sized image and prove nothing about clearing the
    // rest.
    ASSERT_EQ(ownFirst->width, 128) << "at full width";

    standIn::clearCalls();
    EXPECT_FALSE(comment("hvx_next_frame", {1})) << "next frame";
    // The sheet is still at its first cell after the two flips, so one step leads to (32, 0). The
    // same step serves the mirrored check below, as mirroring does not move the cell.
    const Step larger{"hvx_next_frame", 0, 0, 32, 0};
    {
        SCOPED_TRACE("128 x 32 image: all cleared, the cell at its top-left corner");
        expectShows(picture, larger);
    }
    EXPECT_EQ(standIn::pixels(ownSecond), ownSecondPixels) << "the second image is not touched";

    // Mirrored, the cell turns within the frame, at the larger image's left edge.
    standIn::clearCalls();
    EXPECT_FALSE(comment("hvx_flip_sprite_sheet", {1})) << "mirror the sheet";
    {
        SCOPED_TRACE("128 x 32 image, mirrored: the rest cleared");
        expectShows(picture, larger, true);
    }
}

TEST_F(FrameSteppingTest, onASheetWithoutWidthNextKeepsItsColumnAndRedraws) {
    // Set up by hand and not painted: a sheet without width has no pixels, so every expected image
    // here is all zeros.
    Picture* picture = standIn::addPicture(1, 0, 32, 0, 32);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "0 is a multiple of 32";
    ASSERT_NE(sheetFor(1), nullptr) << "a sheet 0 pixels wide";
    ASSERT_EQ(picture->image->width, 32) << "the first image is one frame";

    // The jump to column 1 is what gives the test its force. From cellX 0, keeping the column and
    // resetting it look the same; from 32 only keeping it leaves 32.
    const Step steps[] = {{"hvx_next_frame", 0, 0, 0, 0},
                          {"hvx_jump_to_frame", 1, 1, 32, 32},
                          {"hvx_next_frame", 0, 0, 32, 32}};
    int index = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("0-wide sheet, step " + std::to_string(++index));
        standIn::clearCalls();
        EXPECT_FALSE(runStep(1, step)) << "answer";
        expectShows(picture, step);
    }
}

TEST_F(FrameSteppingTest, flippingASheetTogglesItsMirroringAndRedrawsTheCell) {
    Picture* picture = sheetPicture(1);
    ASSERT_NE(picture, nullptr) << "set-up";
    // A cell away from both the first row and the first column, so that a flip which resets either
    // coordinate is noticed.
    ASSERT_FALSE(comment("hvx_jump_to_frame", {1, 1, 1})) << "show cell (32, 32)";
    const Step here{"hvx_flip_sprite_sheet", 0, 0, 32, 32};
    // Three rounds show a toggle: on, off, and on again. Ending mirrored also sets up the step
    // after the loop.
    for (const bool mirrored : {true, false, true}) {
        SCOPED_TRACE(mirrored ? "mirroring on" : "mirroring off");
        standIn::clearCalls();
        EXPECT_FALSE(comment("hvx_flip_sprite_sheet", {1})) << "the plugin's comment";
        expectShows(picture, here, mirrored);
        EXPECT_EQ(sheetFlippedPerHost(1), mirrored) << "hvx_is_sprite_sheet_flipped";
    }
    standIn::clearCalls();
    // From column 1 next must go to 64 and not back to 0: mirroring changes how a cell is drawn,
    // not the direction in which the cells are walked.
    EXPECT_FALSE(comment("hvx_next_frame", {1})) << "next frame";
    {
        SCOPED_TRACE("the cell order stays as it was");
        expectShows(picture, {"hvx_next_frame", 0, 0, 64, 32}, true);
    }
    EXPECT_FALSE(sheetFlippedPerHost(2)) << "a number without a sheet reads 0";
}

TEST_F(FrameSteppingTest, aNewSheetStartsUnmirroredAndADroppedOneEndsItsMirroring) {
    // What happens to the mirrored sheet before the new one is made; with nothing, the creation
    // itself has to replace it.
    enum class Then { nothing, destroy, erase, titleScreen };
    struct Case {
        const char* context;
        Then then;
        const char* command;  // what makes the new sheet, with its two numbers
        double first, second;
    };
    // 64 x 32 artwork over a 64 x 32 second image, in frames of 32 x 32: the
    // sheet made again from the frame-sized images is one frame wide and two
    // high.
    const Case cases[] = {
        {"made again over the mirrored sheet", Then::nothing, "hvx_create_sprite_sheet", 32, 32},
        {"made again as a grid over the mirrored sheet", Then::nothing, "hvx_create_sprite_sheet_grid", 1, 1},
        {"destroyed, then made again", Then::destroy, "hvx_create_sprite_sheet", 32, 32},
        {"erased, then made again", Then::erase, "hvx_create_sprite_sheet", 32, 32},
        {"the title screen, then made again as a grid", Then::titleScreen, "hvx_create_sprite_sheet_grid", 1, 1},
    };
    int32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        // A number of its own for each case, so that mirroring left by one case cannot reach the
        // next.
        Picture* picture = sheetPicture(number, {64, 32, 64, 32, 32, 32});
        ASSERT_NE(picture, nullptr) << "set-up";
        ASSERT_FALSE(comment("hvx_flip_sprite_sheet", {double(number)})) << "mirror the sheet";
        switch (c.then) {
            case Then::nothing: break;
            case Then::destroy: comment("hvx_destroy_sprite_sheet", {double(number)}); break;
            case Then::erase: eraseLine({number}); break;
            case Then::titleScreen: onInitTitleScreen(); break;
        }
        // Skipped for nothing, because there the old sheet still exists and is still mirrored.
        if (c.then != Then::nothing) {
            EXPECT_FALSE(sheetFlippedPerHost(number)) << "no sheet, nothing mirrored";
        }
        // The two numbers mean a frame size for one command and a count of columns and rows for
        // the grid. Since the picture now holds 32 x 32 images, 32, 32 and 1, 1 give the same
        // frames.
        ASSERT_FALSE(comment(c.command, {double(number), c.first, c.second})) << "make the sheet again";
        ASSERT_NE(sheetFor(number), nullptr) << "the new sheet";
        EXPECT_FALSE(sheetFlippedPerHost(number)) << "the new sheet plays unmirrored";
        // The new sheet was built from the frame-sized images, so its image does not hold the
        // pattern yet.
        ASSERT_TRUE(paintSheet(number)) << "paint the new sheet";
        standIn::clearCalls();
        // Row 1 is the second of the new sheet's two cells. Drawing it shows that the redraw
        // itself is unmirrored, and not just the answer of the query.
        EXPECT_FALSE(comment("hvx_jump_to_frame", {double(number), 0, 1})) << "jump";
        {
            SCOPED_TRACE("the new sheet's cell, unmirrored");
            expectShows(picture, {"hvx_jump_to_frame", 0, 1, 0, 32});
        }
        ++number;
    }
}

TEST_F(FrameSteppingTest, aPictureWithoutASheetGetsItsCommandsMessageOnly) {
    // The game can end a sheet too: by showing the picture anew (new images,
    // the old ones freed first, so that the new ones take their addresses,
    // or made first), in one slot only, or by taking its first image away.
    enum class Past { never, destroyed, erased, titleScreen, failedRecreation, shownAnew, shownAnewMadeFirst,
                      secondShownAnew, firstTakenAway };
    struct Case {
        const char* context;
        Past past;
        const char* command;
        // The one message expected. Each command has its own, except that setting and toggling the
        // mirroring share theirs.
        const char* text;
    };
    // Pairs each way of losing a sheet with some of the commands rather than with all of them. A
    // new command needs its own row for a picture that was never a sheet.
    const Case cases[] = {
        {"next frame, never a sheet", Past::never, "hvx_next_frame", standIn::nextFrameWithoutSheetText},
        {"jump to frame, never a sheet", Past::never, "hvx_jump_to_frame", standIn::jumpToFrameWithoutSheetText},
        {"next frame after destroy", Past::destroyed, "hvx_next_frame", standIn::nextFrameWithoutSheetText},
        {"jump to frame after destroy", Past::destroyed, "hvx_jump_to_frame", standIn::jumpToFrameWithoutSheetText},
        {"next frame after the erase line", Past::erased, "hvx_next_frame", standIn::nextFrameWithoutSheetText},
        {"jump to frame after the title screen", Past::titleScreen, "hvx_jump_to_frame", standIn::jumpToFrameWithoutSheetText},
        {"next frame after a failed re-creation", Past::failedRecreation, "hvx_next_frame", standIn::nextFrameWithoutSheetText},
        {"previous frame, never a sheet", Past::never, "hvx_previous_frame", standIn::previousFrameWithoutSheetText},
        {"next frame in sheet, never a sheet", Past::never, "hvx_next_frame_in_sheet",
         standIn::nextFrameInSheetWithoutSheetText},
        {"previous frame in sheet, never a sheet", Past::never, "hvx_previous_frame_in_sheet",
         standIn::previousFrameInSheetWithoutSheetText},
        {"previous frame after destroy", Past::destroyed, "hvx_previous_frame", standIn::previousFrameWithoutSheetText},
        {"next frame in sheet after the erase line", Past::erased, "hvx_next_frame_in_sheet",
         standIn::nextFrameInSheetWithoutSheetText},
        {"previous frame in sheet after the title screen", Past::titleScreen, "hvx_previous_frame_in_sheet",
         standIn::previousFrameInSheetWithoutSheetText},
        {"next frame in sheet after a failed re-creation", Past::failedRecreation, "hvx_next_frame_in_sheet",
         standIn::nextFrameInSheetWithoutSheetText},
        {"flip frames, never a sheet", Past::never, "hvx_flip_sprite_sheet", standIn::flipFramesWithoutSheetText},
        {"flip frames after destroy", Past::destroyed, "hvx_flip_sprite_sheet", standIn::flipFramesWithoutSheetText},
        {"flip frames after the title screen", Past::titleScreen, "hvx_flip_sprite_sheet",
         standIn::flipFramesWithoutSheetText},
        {"set the sheet flipped, never a sheet", Past::never, "hvx_set_sprite_sheet_flipped",
         standIn::flipFramesWithoutSheetText},
        {"next frame, shown anew at the old addresses", Past::shownAnew, "hvx_next_frame",
         standIn::nextFrameWithoutSheetText},
        {"jump to frame, shown anew at new addresses", Past::shownAnewMadeFirst, "hvx_jump_to_frame",
         standIn::jumpToFrameWithoutSheetText},
        {"previous frame, the second image shown anew", Past::secondShownAnew, "hvx_previous_frame",
         standIn::previousFrameWithoutSheetText},
        {"next frame in sheet, shown anew", Past::shownAnew, "hvx_next_frame_in_sheet",
         standIn::nextFrameInSheetWithoutSheetText},
        {"previous frame in sheet, the first image taken away", Past::firstTakenAway, "hvx_previous_frame_in_sheet",
         standIn::previousFrameInSheetWithoutSheetText},
        {"flip frames, shown anew", Past::shownAnew, "hvx_flip_sprite_sheet", standIn::flipFramesWithoutSheetText},
        {"set the sheet flipped, shown anew", Past::shownAnew, "hvx_set_sprite_sheet_flipped",
         standIn::flipFramesWithoutSheetText},
    };
    int32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        Picture* picture = nullptr;
        if (c.past == Past::never) {
            picture = standIn::addPicture(number, 128, 32, 128, 32);
        } else {
            picture = sheetPicture(number);
            ASSERT_NE(picture, nullptr) << "set-up";
            // Moves off the first cell, so that the later check can tell a picture left alone from
            // one that was reset.
            ASSERT_FALSE(comment("hvx_next_frame", {double(number)})) << "show cell (32, 0)";
            // Depends on the order of the enumerators: the ways in which the game ends a sheet
            // must stay last, starting with shownAnew.
            const bool endedByGame = c.past >= Past::shownAnew;
            switch (c.past) {
                case Past::destroyed: comment("hvx_destroy_sprite_sheet", {double(number)}); break;
                case Past::erased: eraseLine({number}); break;
                case Past::titleScreen: onInitTitleScreen(); break;
                // Fails because the picture's first image is now 32 wide, which is no multiple of
                // 48. The old sheet is expected to be gone all the same.
                case Past::failedRecreation: comment("hvx_create_sprite_sheet", {double(number), 48, 32}); break;
                case Past::shownAnew: standIn::showNewImages(number, 32, 32, 32, 32, standIn::Order::freedFirst); break;
                case Past::shownAnewMadeFirst: standIn::showNewImages(number, 32, 32, 32, 32); break;
                case Past::secondShownAnew:
                    standIn::showNewImage(number, standIn::Slot::secondaryImage, 32, 32, standIn::Order::freedFirst);
                    break;
                // Reached by firstTakenAway alone, as never took the other branch above.
                default: picture->image = nullptr; break;
            }
            if (endedByGame) {
                // The entry is still there but stale. Nothing notices until a command compares it
                // with the picture, and that is the moment tested below.
                ASSERT_NE(sheetFor(number), nullptr) << "the plugin has not been told";
            } else {
                ASSERT_EQ(sheetFor(number), nullptr) << "the sheet is gone";
                // The sizes are written out because the entry that held them is gone: the sheet
                // was 128 x 64 and the last cell (32, 0).
                EXPECT_TRUE(
                    samePixels(standIn::pixels(picture->image), shownCell(32, 32, 128, 64, 32, 0, 32, 32), 32))
                    << "the picture still shows the last cell";
            }
        }
        const Raster first = rasterOf(picture->image);
        const Raster second = rasterOf(picture->secondaryImage);
        // Taken before the command so that the number of dropped entries can be worked out
        // afterwards: 0 where no sheet was left, 1 where a stale one is found.
        const size_t sheets = sheetTable.size();
        standIn::clearCalls();
        // The set-up may have left a box of its own, as a failed re-creation can, and
        // expectOneErrorBox is to see this command's alone.
        standIn::messageBoxes().clear();

        // Every command gets the same three numbers. The jump needs all of them, and setting the
        // mirroring takes the first 1 as its value.
        EXPECT_FALSE(comment(c.command, {double(number), 1, 1})) << "still the plugin's comment";

        expectOneErrorBox(c.text);
        EXPECT_EQ(sheetFor(number), nullptr) << "no sheet is left";
        EXPECT_EQ(rasterOf(picture->image).pixels, first.pixels) << "the first image is not redrawn";
        EXPECT_EQ(rasterOf(picture->secondaryImage).pixels, second.pixels) << "nor the second";
        // A sheet the game ended is dropped by the first command that finds
        // it: its sheet image is freed, and nothing else.
        const size_t freed = sheets - sheetTable.size();
        EXPECT_EQ(standIn::callCount(Routine::destroyImage), freed) << "the stale sheet's image freed";
        // The number of findPicture calls is left open here, unlike in expectShows; what matters
        // is that nothing is created or drawn through the host.
        EXPECT_EQ(standIn::calls().size(), standIn::callCount(Routine::findPicture) + freed)
            << "no other host routine but findPicture";
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
        ++number;
    }
}

}  // namespace
