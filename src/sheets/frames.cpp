#include <cstdint>

#include "common/hostObjects.h"
#include "common/parameters.h"
#include "common/pluginError.h"
#include "pixels/imageOps.h"
#include "sheets/sheetTable.h"

namespace {

// Clears the picture's image and draws the entry's cell at its top-left corner
// with transparent index 0, in one pass: the cell is copied, the rest cleared.
void showCell(Picture* picture, const SpriteSheet& sheet) {
    if (picture->image == nullptr) return;
    clearAndDraw(picture->image, sheet.sheetImage, sheet.cellX, sheet.cellY, sheet.frameWidth, sheet.frameHeight);
}

// The picture and its sheet, or null after reporting that it has none.
SpriteSheet* sheetOf(Picture* picture, const char* missingText) {
    const auto entry = sheetTable.find(picture->number);
    if (entry == sheetTable.end()) {
        showPluginError(missingText);
        return nullptr;
    }
    return &entry->second;
}

}  // namespace

void nextFrame(const ParsedComment* comment) {
    Picture* picture = lookUpPicture(integerParameter(comment, 0));
    if (picture == nullptr) return;
    SpriteSheet* sheet = sheetOf(picture, "Trying to go to next frame without a spritesheet!");
    if (sheet == nullptr) return;
    // Along the row only, wrapping to its first cell; a sheet of width 0 has
    // nowhere to go.
    const int64_t sheetWidth = sheet->sheetImage->width;
    if (sheetWidth != 0) {
        sheet->cellX = static_cast<int32_t>((int64_t{sheet->frameWidth} + sheet->cellX) % sheetWidth);
    }
    showCell(picture, *sheet);
}

void jumpToFrame(const ParsedComment* comment) {
    Picture* picture = lookUpPicture(integerParameter(comment, 0));
    if (picture == nullptr) return;
    // "go to jump to" is the message as it has always read; kept on purpose.
    SpriteSheet* sheet = sheetOf(picture, "Trying to go to jump to frame without a spritesheet!");
    if (sheet == nullptr) return;
    // The column and row are multiplied as given; only the products are truncated.
    sheet->cellX = toInt32(sheet->frameWidth * parameterNumber(comment, 1));
    sheet->cellY = toInt32(sheet->frameHeight * parameterNumber(comment, 2));
    showCell(picture, *sheet);
}
