#include "plugin/stateCommands.h"

#include <cstdint>

#include "common/hostObjects.h"
#include "common/parameters.h"
#include "common/pictureEvidence.h"
#include "common/stateCells.h"
#include "effects/flipTable.h"
#include "pixels/imageOps.h"
#include "sheets/sheetGrid.h"
#include "sheets/sheetTable.h"

namespace {

// The five variables, in order.
enum Slot { frameWidthSlot, frameHeightSlot, columnSlot, rowSlot, flagsSlot, slotCount };

// The flags variable's bits.
constexpr int32_t sheetMirroredFlag = 1;
constexpr int32_t mirroredFlag = 2;
constexpr int32_t upsideDownFlag = 4;

struct PictureFlip {
    FlipDirection direction;
    int32_t flag;
};
// In the order restore sets them.
constexpr PictureFlip pictureFlips[] = {{mirrorFlip, mirroredFlag}, {upsideDownFlip, upsideDownFlag}};

}  // namespace

void saveState(const ParsedComment* comment) {
    const int32_t pictureNumber = integerParameter(comment, 0);
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture == nullptr) return;
    const int32_t first = integerParameter(comment, 1);
    if (!variableRunFits(first, slotCount)) return;

    const EvidenceStamp judged = judgePicture(picture);
    int32_t values[slotCount] = {0, 0, -1, -1, 0};
    if (const SpriteSheet* sheet = currentSheet(picture, judged)) {
        values[frameWidthSlot] = sheet->frameWidth;
        values[frameHeightSlot] = sheet->frameHeight;
        values[columnSlot] = cellColumn(*sheet);
        values[rowSlot] = cellRow(*sheet);
        if (sheet->mirrored) values[flagsSlot] |= sheetMirroredFlag;
    }
    const uint8_t flips = currentFlips(picture, pictureNumber, judged);
    for (const PictureFlip& flip : pictureFlips) {
        if ((flips & flip.direction) != 0) values[flagsSlot] |= flip.flag;
    }
    // Past the ceiling check, first + k stays within the int32 range.
    for (int32_t k = 0; k < slotCount; ++k) variableCell(first + k) = values[k];
}

void restoreState(const ParsedComment* comment) {
    const int32_t pictureNumber = integerParameter(comment, 0);
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture == nullptr) return;
    const int32_t first = integerParameter(comment, 1);
    if (!variableRunFits(first, slotCount)) return;
    int32_t saved[slotCount];
    for (int32_t k = 0; k < slotCount; ++k) saved[k] = readVariable(first + k);

    // The picture's flips first, then the sheet made from what they show:
    // the order that rebuilds the state, whatever order made it. Each change
    // is judged afresh after it; nothing is judged twice when nothing changes.
    EvidenceStamp judged = judgePicture(picture);
    for (const PictureFlip& flip : pictureFlips) {
        const bool on = (saved[flagsSlot] & flip.flag) != 0;
        if (((currentFlips(picture, pictureNumber, judged) & flip.direction) != 0) == on) continue;
        setFlip(picture, pictureNumber, flip.direction, on, judged);
        judged = judgePicture(picture);
    }

    const int32_t frameWidth = saved[frameWidthSlot], frameHeight = saved[frameHeightSlot];
    if (frameWidth < 1 || frameHeight < 1) return;
    SpriteSheet* sheet = currentSheet(picture, judged);
    bool made = false;
    if (sheet == nullptr || sheet->frameWidth != frameWidth || sheet->frameHeight != frameHeight) {
        makeSpriteSheet(picture, pictureNumber, frameWidth, frameHeight);
        // Null when the artwork cannot be cut: the box has been shown.
        sheet = currentSheet(picture);
        if (sheet == nullptr) return;
        made = true;
    }
    const int32_t column = saved[columnSlot], row = saved[rowSlot];
    if (made || cellColumn(*sheet) != column || cellRow(*sheet) != row) jumpToCell(picture, *sheet, column, row);
    setSheetMirrored(picture, *sheet, (saved[flagsSlot] & sheetMirroredFlag) != 0);
}
