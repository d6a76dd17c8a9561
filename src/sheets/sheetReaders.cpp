// The readers of a sheet. Each looks its picture up by the number given and
// judges the sheet against it: without a picture, or with a sheet the game
// has replaced, they read as for a picture without a sheet.
#include <cstdint>

#include "common/hostObjects.h"
#include "common/parameters.h"
#include "common/stateCells.h"
#include "sheets/sheetCommands.h"
#include "sheets/sheetGrid.h"
#include "sheets/sheetTable.h"

namespace {

// Two values into the variables of slots 1 and 2, in that order; neither
// when either number is past the ceiling (its box is shown).
void writePair(const ParsedComment* comment, int32_t first, int32_t second) {
    if (!variableSlotsFit(comment, 1, 2)) return;
    variableCell(integerParameter(comment, 1)) = first;
    variableCell(integerParameter(comment, 2)) = second;
}

const SpriteSheet* sheetNamed(const ParsedComment* comment) {
    Picture* picture = lookUpPicture(integerParameter(comment, 0));
    return picture == nullptr ? nullptr : currentSheet(picture);
}

}  // namespace

void getFrame(const ParsedComment* comment) {
    const SpriteSheet* sheet = sheetNamed(comment);
    if (sheet == nullptr) {
        writePair(comment, -1, -1);
    } else {
        writePair(comment, cellColumn(*sheet), cellRow(*sheet));
    }
}

void getSheetSize(const ParsedComment* comment) {
    const SpriteSheet* sheet = sheetNamed(comment);
    if (sheet == nullptr) {
        writePair(comment, 0, 0);
    } else {
        writePair(comment, sheetColumns(*sheet), artworkRows(*sheet));
    }
}

void reportSpriteSheetFlipped(const ParsedComment* comment) {
    const SpriteSheet* sheet = sheetNamed(comment);
    writeSwitchSlot(comment, 1, sheet != nullptr && sheet->mirrored);
}
