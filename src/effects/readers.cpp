#include "common/hostObjects.h"
#include "common/parameters.h"
#include "common/stateCells.h"
#include "effects/effectCommands.h"

namespace {

void writeVariable(const ParsedComment* comment, int slot, int32_t value) {
    variableCell(integerParameter(comment, slot)) = value;
}

// Looks the picture up and hands it to the reader, whose variables are in
// slots 1 to slots. Without a picture nothing at all, as before the ceiling
// existed; with one, a number past the ceiling in any slot gives its box and
// no slot is written.
template <typename Read>
void readFromPicture(const ParsedComment* comment, int slots, Read read) {
    const Picture* picture = lookUpPicture(integerParameter(comment, 0));
    if (picture != nullptr && variableSlotsFit(comment, 1, slots)) read(*picture);
}

}  // namespace

int32_t degreesFromRotationUnits(double units) {
    // The reading rule multiplies by 0.00390625 (1/256, exact in a double)
    // where the setting rule divides by 360: each is kept exactly as it is
    // given. Both truncate, which is why 100 degrees reads back as 99.
    return toInt32(units * 360.0 * 0.00390625);
}

void getColor(const ParsedComment* comment) {
    // Slots are written 1, 3, 2, 4: where two slots name one variable, the later decides.
    readFromPicture(comment, 4, [comment](const Picture& picture) {
        writeVariable(comment, 1, toInt32(picture.currentColor[0]));
        writeVariable(comment, 3, toInt32(picture.currentColor[2]));
        writeVariable(comment, 2, toInt32(picture.currentColor[1]));
        writeVariable(comment, 4, toInt32(picture.currentColor[3]));
    });
}

void getPosition(const ParsedComment* comment) {
    readFromPicture(comment, 2, [comment](const Picture& picture) {
        writeVariable(comment, 1, toInt32(picture.currentX));
        writeVariable(comment, 2, toInt32(picture.currentY));
    });
}

void getTransparency(const ParsedComment* comment) {
    readFromPicture(comment, 1, [comment](const Picture& picture) {
        writeVariable(comment, 1, toInt32(picture.currentTransparency[1]));
    });
}

void getMagnification(const ParsedComment* comment) {
    readFromPicture(comment, 1, [comment](const Picture& picture) {
        writeVariable(comment, 1, toInt32(picture.currentMagnification));
    });
}

void getRotationAngle(const ParsedComment* comment) {
    readFromPicture(comment, 1, [comment](const Picture& picture) {
        writeVariable(comment, 1, degreesFromRotationUnits(picture.rotationAngle));
    });
}

void getEffectStrength(const ParsedComment* comment) {
    readFromPicture(comment, 1, [comment](const Picture& picture) {
        writeVariable(comment, 1, toInt32(picture.currentEffectStrength));
    });
}
