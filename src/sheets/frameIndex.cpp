// Frames by number. A sheet's frames are the artwork's cells in reading
// order, as the in-sheet steps walk them: frame i is at column i mod C and
// row i div C, C the sheet's columns and R the artwork's rows, C x R frames
// in all. Every index an author gives wraps to one of them, so that a
// variable the game adds 1 to plays the sheet round and round.
#include <cstdint>

#include "common/hostObjects.h"
#include "common/parameters.h"
#include "common/pluginError.h"
#include "common/stateCells.h"
#include "sheets/sheetCommands.h"
#include "sheets/sheetGrid.h"
#include "sheets/sheetTable.h"

namespace {

struct Frames {
    int32_t columns;
    int32_t rows;
    int32_t count;  // 0 on a sheet 0 pixels wide or high: there is no frame to go to
};

// The cells are no more than the sheet's pixels, so the count fits an int32,
// and every sum and product below stays in 32 bits (no runtime division).
Frames framesOf(const SpriteSheet& sheet) {
    const int32_t columns = sheetColumns(sheet);
    const int32_t rows = artworkRows(sheet);
    return {columns, rows, static_cast<int32_t>(int64_t{columns} * rows)};
}

// Any integer as one of count frames (count at least 1), never negative.
// An index already in range, as play's first and last mostly are, costs no
// division.
int32_t wrapped(int32_t index, int32_t count) {
    if (index >= 0 && index < count) return index;
    const int32_t remainder = index % count;
    return remainder < 0 ? remainder + count : remainder;
}

// The index of the cell shown, by its floor column and row as
// "hvx_get_frame" reads them; -1 for a cell off the artwork's grid.
int32_t shownIndex(const SpriteSheet& sheet, const Frames& frames) {
    const int32_t column = cellColumn(sheet);
    const int32_t row = cellRow(sheet);
    if (column < 0 || column >= frames.columns || row < 0 || row >= frames.rows) return -1;
    return row * frames.columns + column;
}

// Puts the sheet on frame index, one of its frames. The cell lies inside
// the sheet, so it fits an int32.
void moveTo(SpriteSheet& sheet, const Frames& frames, int32_t index) {
    sheet.cellX = index % frames.columns * sheet.frameWidth;
    sheet.cellY = index / frames.columns * sheet.frameHeight;
}

// The picture given in parameter 0 and its current sheet. Without a picture
// both are null and nothing is shown; without a current sheet the command's
// box is shown and the sheet is null.
struct Target {
    Picture* picture;
    SpriteSheet* sheet;
};

Target targetOf(const ParsedComment* comment, const char* missingText) {
    Picture* picture = lookUpPicture(integerParameter(comment, 0));
    if (picture == nullptr) return {nullptr, nullptr};
    SpriteSheet* sheet = currentSheet(picture);
    if (sheet == nullptr) showPluginError(missingText);
    return {picture, sheet};
}

// Shows frame index (wrapped). A sheet without frames keeps its cell and is
// redrawn, as the in-sheet steps do there.
void showFrame(Picture* picture, SpriteSheet& sheet, int32_t index) {
    const Frames frames = framesOf(sheet);
    if (frames.count > 0) moveTo(sheet, frames, wrapped(index, frames.count));
    showCell(picture, sheet);
}

constexpr const char* jumpWithoutSheetText = "Trying to jump to frame index without a spritesheet!";

enum PlayMode : int32_t { loop = 0, once = 1, backAndForth = 2 };

enum class SwitchWrite { none, off, on };

struct PlayStep {
    int32_t frame;  // the frame to show
    SwitchWrite write;
};

// One step of playing first to last (both wrapped) in a mode, from the
// frame shown (-1 off the grid). switchOn is the author's switch as it
// reads before the step; only back and forth goes by it.
PlayStep playStep(int32_t shown, int32_t first, int32_t last, int32_t mode, bool switchOn) {
    const int32_t toward = first < last ? 1 : first > last ? -1 : 0;
    const bool inRange = first <= last ? shown >= first && shown <= last : shown <= first && shown >= last;
    if (!inRange) {
        // A fresh start at first; in once, first may already be the end.
        return {first, mode == once && first == last ? SwitchWrite::on : SwitchWrite::off};
    }
    if (mode == loop) {
        // Only the step from last back to first completes a round.
        if (shown == last) return {first, SwitchWrite::on};
        return {shown + toward, SwitchWrite::off};
    }
    if (mode == once) {
        const int32_t frame = shown == last ? last : shown + toward;
        return {frame, frame == last ? SwitchWrite::on : SwitchWrite::off};
    }
    // Back and forth: the ends set the switch, in the middle it is only read,
    // so that a switch beyond the game's count grows only at an end. On a
    // range of one frame the first's OFF comes last and the frame stays.
    SwitchWrite write = SwitchWrite::none;
    if (shown == last) {
        switchOn = true;
        write = SwitchWrite::on;
    }
    if (shown == first) {
        switchOn = false;
        write = SwitchWrite::off;
    }
    return {switchOn ? shown - toward : shown + toward, write};
}

}  // namespace

void getFrameIndex(const ParsedComment* comment) {
    int32_t index = -1;
    if (Picture* picture = lookUpPicture(integerParameter(comment, 0))) {
        if (const SpriteSheet* sheet = currentSheet(picture)) index = shownIndex(*sheet, framesOf(*sheet));
    }
    if (!variableSlotsFit(comment, 1, 1)) return;
    variableCell(integerParameter(comment, 1)) = index;
}

void jumpToFrameIndex(const ParsedComment* comment) {
    const Target target = targetOf(comment, jumpWithoutSheetText);
    if (target.sheet == nullptr) return;
    showFrame(target.picture, *target.sheet, integerParameter(comment, 1));
}

void jumpToFrameFromVariable(const ParsedComment* comment) {
    const Target target = targetOf(comment, jumpWithoutSheetText);
    if (target.sheet == nullptr) return;
    if (!variableSlotsFit(comment, 1, 1)) return;
    showFrame(target.picture, *target.sheet, readVariable(integerParameter(comment, 1)));
}

void playFrames(const ParsedComment* comment) {
    // The checks in their order; the first that fails shows its box and
    // changes nothing.
    const Target target = targetOf(comment, "Trying to play frames without a spritesheet!");
    if (target.sheet == nullptr) return;
    const int32_t mode = integerParameter(comment, 3);
    if (mode != loop && mode != once && mode != backAndForth) {
        showPluginErrorWithNumber("Unknown play mode: ", mode);
        return;
    }
    if (!switchSlotFits(comment, 4)) return;

    SpriteSheet& sheet = *target.sheet;
    const Frames frames = framesOf(sheet);
    if (frames.count > 0) {
        const int32_t switchNumber = integerParameter(comment, 4);
        const PlayStep step =
            playStep(shownIndex(sheet, frames), wrapped(integerParameter(comment, 1), frames.count),
                     wrapped(integerParameter(comment, 2), frames.count), mode,
                     mode == backAndForth && readSwitch(switchNumber));
        moveTo(sheet, frames, step.frame);
        if (step.write != SwitchWrite::none) switchCell(switchNumber) = step.write == SwitchWrite::on ? 1 : 0;
    }
    showCell(target.picture, sheet);
}
