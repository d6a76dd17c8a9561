#include <cstdint>

#include "common/hostObjects.h"
#include "common/pictureImages.h"
#include "common/parameters.h"
#include "common/pluginError.h"
#include "pixels/imageOps.h"
#include "sheets/sheetCommands.h"
#include "sheets/sheetGrid.h"
#include "sheets/sheetTable.h"

// Clears the picture's image and draws the entry's cell at its top-left corner
// with transparent index 0, in one pass: the cell is copied, the rest cleared.
// A mirrored sheet has the cell mirrored within the frame. Every redraw of a
// cell comes through here.
void showCell(Picture* picture, const SpriteSheet& sheet) {
    drawCellIntoPicture(picture, sheet.stamp, sheet.sheetImage,
                        Cell{sheet.cellX, sheet.cellY, sheet.frameWidth, sheet.frameHeight}, sheet.mirrored);
}

namespace {

constexpr const char* flipFramesText = "Trying to flip frames without a spritesheet!";

// The picture and its sheet, or null after reporting that it has none.
SpriteSheet* sheetOf(Picture* picture, const char* missingText) {
    SpriteSheet* sheet = currentSheet(picture);
    if (sheet == nullptr) showPluginError(missingText);
    return sheet;
}

// What every step does around its move: the picture looked up (none: nothing
// at all), its sheet found (none: the step's box), and the new cell shown.
template <typename Move>
void step(const ParsedComment* comment, const char* missingText, Move move) {
    Picture* picture = lookUpPicture(integerParameter(comment, 0));
    if (picture == nullptr) return;
    SpriteSheet* sheet = sheetOf(picture, missingText);
    if (sheet == nullptr) return;
    move(*sheet);
    showCell(picture, *sheet);
}

// One cell on in reading order (by 1 or -1) through the cells of the
// artwork, wrapping at either end. It goes from the floor column and row of
// the cell shown, so a cell off the grid still lands on one of the artwork's.
void stepInReadingOrder(SpriteSheet& sheet, int32_t by) {
    const int32_t columns = sheetColumns(sheet);
    const int64_t cells = int64_t{columns} * artworkRows(sheet);
    if (cells <= 0) return;
    // The cells are no more than the sheet's pixels, so the index fits an
    // int32, and so does the cell: it lies inside the sheet.
    const auto index = static_cast<int32_t>(
        floorModulo(int64_t{cellRow(sheet)} * columns + cellColumn(sheet) + by, cells));
    sheet.cellX = index % columns * sheet.frameWidth;
    sheet.cellY = index / columns * sheet.frameHeight;
}

}  // namespace

void nextFrame(const ParsedComment* comment) {
    step(comment, "Trying to go to next frame without a spritesheet!", [](SpriteSheet& sheet) {
        // Along the row only, wrapping to its first cell; a sheet of width 0
        // has nowhere to go. The remainder keeps the sign of the cell, as the
        // step has always done.
        const int64_t sheetWidth = sheet.sheetImage->width;
        if (sheetWidth != 0) {
            sheet.cellX = static_cast<int32_t>((int64_t{sheet.frameWidth} + sheet.cellX) % sheetWidth);
        }
    });
}

void jumpToFrame(const ParsedComment* comment) {
    // "go to jump to" is the message as it has always read; kept on purpose.
    Picture* picture = lookUpPicture(integerParameter(comment, 0));
    if (picture == nullptr) return;
    SpriteSheet* sheet = sheetOf(picture, "Trying to go to jump to frame without a spritesheet!");
    if (sheet != nullptr) jumpToCell(picture, *sheet, parameterNumber(comment, 1), parameterNumber(comment, 2));
}

void previousFrame(const ParsedComment* comment) {
    step(comment, "Trying to go to previous frame without a spritesheet!", [](SpriteSheet& sheet) {
        // Next frame run backwards: from the row's first cell to its last.
        // The remainder is never negative, so the cell lands inside the sheet.
        const int64_t sheetWidth = sheet.sheetImage->width;
        if (sheetWidth != 0) {
            sheet.cellX = static_cast<int32_t>(floorModulo(int64_t{sheet.cellX} - sheet.frameWidth, sheetWidth));
        }
    });
}

void nextFrameInSheet(const ParsedComment* comment) {
    step(comment, "Trying to go to next frame in sheet without a spritesheet!",
         [](SpriteSheet& sheet) { stepInReadingOrder(sheet, 1); });
}

void previousFrameInSheet(const ParsedComment* comment) {
    step(comment, "Trying to go to previous frame in sheet without a spritesheet!",
         [](SpriteSheet& sheet) { stepInReadingOrder(sheet, -1); });
}

// The cell stays; only the way it is drawn changes.
void flipSpriteSheet(const ParsedComment* comment) {
    step(comment, flipFramesText, [](SpriteSheet& sheet) { sheet.mirrored = !sheet.mirrored; });
}

void setSpriteSheetFlipped(const ParsedComment* comment) {
    Picture* picture = lookUpPicture(integerParameter(comment, 0));
    if (picture == nullptr) return;
    SpriteSheet* sheet = sheetOf(picture, flipFramesText);
    if (sheet != nullptr) setSheetMirrored(picture, *sheet, integerParameter(comment, 1) != 0);
}

void setSheetMirrored(Picture* picture, SpriteSheet& sheet, bool mirrored) {
    if (sheet.mirrored == mirrored) return;
    sheet.mirrored = mirrored;
    showCell(picture, sheet);
}

void jumpToCell(Picture* picture, SpriteSheet& sheet, double column, double row) {
    // The column and row are multiplied as given; only the products are truncated.
    sheet.cellX = toInt32(sheet.frameWidth * column);
    sheet.cellY = toInt32(sheet.frameHeight * row);
    showCell(picture, sheet);
}
