#include <algorithm>

#include "conversion.h"
#include "effects.h"
#include "flipRecord.h"
#include "hostRoutines.h"
#include "moduleState.h"

namespace {

// The largest variable number whose array size in bytes still fits an int32.
constexpr int32_t largestVariableNumber = 0x7FFFFFFF / 4;

// Grows a host array of count elements to exactly number elements, zeroing
// the new ones, and gives element number - 1.
template <typename Element>
Element& hostCell(Element*& elements, int32_t& count, int32_t number) {
    if (number > count) {
        resizeBuffer(reinterpret_cast<void**>(&elements), number * static_cast<int32_t>(sizeof(Element)));
        for (int32_t i = std::max(count, 0); i < number; ++i) elements[i] = 0;
        count = number;
    }
    return elements[number - 1];
}

void writeVariable(const ParsedComment* comment, int slot, int32_t value) {
    variableCell(integerParameter(comment, slot)) = value;
}

// Looks the picture up and hands it to the reader; nothing without a picture.
template <typename Read>
void readFromPicture(const ParsedComment* comment, Read read) {
    const Picture* picture = lookUpPicture(integerParameter(comment, 0));
    if (picture != nullptr) read(*picture);
}

}  // namespace

int32_t& variableCell(int32_t number) {
    StateStore* store = currentStateStore();
    if (number < 1 || number > largestVariableNumber || store == nullptr) {
        moduleState.variableScratch = 0;
        return moduleState.variableScratch;
    }
    return hostCell(store->variables, store->variableCount, number);
}

uint8_t& switchCell(int32_t number) {
    StateStore* store = currentStateStore();
    if (number < 1 || store == nullptr) {
        moduleState.switchScratch = 0;
        return moduleState.switchScratch;
    }
    return hostCell(store->switches, store->switchCount, number);
}

int32_t degreesFromRotationUnits(double units) {
    return toInt32(units * 360.0 * 0.00390625);
}

void getColor(const ParsedComment* comment) {
    // Slots are written 1, 3, 2, 4: where two slots name one variable, the later decides.
    readFromPicture(comment, [comment](const Picture& picture) {
        writeVariable(comment, 1, toInt32(picture.currentColor[0]));
        writeVariable(comment, 3, toInt32(picture.currentColor[2]));
        writeVariable(comment, 2, toInt32(picture.currentColor[1]));
        writeVariable(comment, 4, toInt32(picture.currentColor[3]));
    });
}

void getPosition(const ParsedComment* comment) {
    readFromPicture(comment, [comment](const Picture& picture) {
        writeVariable(comment, 1, toInt32(picture.currentX));
        writeVariable(comment, 2, toInt32(picture.currentY));
    });
}

void getTransparency(const ParsedComment* comment) {
    readFromPicture(comment, [comment](const Picture& picture) {
        writeVariable(comment, 1, toInt32(picture.currentTransparency[1]));
    });
}

void getMagnification(const ParsedComment* comment) {
    readFromPicture(comment, [comment](const Picture& picture) {
        writeVariable(comment, 1, toInt32(picture.currentMagnification));
    });
}

void getRotationAngle(const ParsedComment* comment) {
    readFromPicture(comment, [comment](const Picture& picture) {
        writeVariable(comment, 1, degreesFromRotationUnits(picture.rotationAngle));
    });
}

void getEffectStrength(const ParsedComment* comment) {
    readFromPicture(comment, [comment](const Picture& picture) {
        writeVariable(comment, 1, toInt32(picture.currentEffectStrength));
    });
}

void reportFlipped(const ParsedComment* comment) {
    const bool flipped = isFlipped(integerParameter(comment, 0));
    switchCell(integerParameter(comment, 1)) = flipped ? 1 : 0;
}
