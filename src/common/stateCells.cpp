#include "common/stateCells.h"

#include <algorithm>
#include <cstddef>

#include "common/hostObjects.h"
#include "common/parameters.h"
#include "common/pluginError.h"
#include "host/hostRoutines.h"

namespace {

// Where writes to numbers that name no cell go; never read.
int32_t variableScratch = 0;
uint8_t switchScratch = 0;

// Grows a host array of count elements to exactly number elements, zeroing
// the new ones, and gives element number - 1.
template <typename Element>
Element& hostCell(Element*& elements, int32_t& count, int32_t number) {
    if (number > count) {
        resizeBuffer(reinterpret_cast<void**>(&elements), number * static_cast<int32_t>(sizeof(Element)));
        // A negative count from the host must not make us write below the array.
        for (int32_t i = std::max(count, 0); i < number; ++i) elements[i] = 0;
        count = number;
    }
    return elements[number - 1];
}

// Whether a number is at most the ceiling; past it, the box that starts with
// the text. Only numbers that fit an int32 or are past the ceiling by at most
// a run's length come here, so the number shown fits an int32.
bool fitsCeiling(const char* boxStart, int64_t number) {
    if (number <= largestStateNumber) return true;
    showPluginErrorWithNumber(boxStart, static_cast<int32_t>(number));
    return false;
}

constexpr const char* variableBox = "Variable number too large: ";

}  // namespace

bool variableSlotsFit(const ParsedComment* comment, int first, int last) {
    for (int slot = first; slot <= last; ++slot) {
        if (!fitsCeiling(variableBox, integerParameter(comment, slot))) return false;
    }
    return true;
}

bool variableRunFits(int32_t first, int32_t count) {
    for (int32_t k = 0; k < count; ++k) {
        if (!fitsCeiling(variableBox, int64_t{first} + k)) return false;
    }
    return true;
}

bool switchSlotFits(const ParsedComment* comment, int slot) {
    return fitsCeiling("Switch number too large: ", integerParameter(comment, slot));
}

void writeSwitchSlot(const ParsedComment* comment, int slot, bool on) {
    if (!switchSlotFits(comment, slot)) return;
    switchCell(integerParameter(comment, slot)) = on ? 1 : 0;
}

int32_t& variableCell(int32_t number) {
    StateStore* store = currentStateStore();
    if (number < 1 || number > largestStateNumber || store == nullptr) {
        variableScratch = 0;
        return variableScratch;
    }
    return hostCell(store->variables, store->variableCount, number);
}

uint8_t& switchCell(int32_t number) {
    StateStore* store = currentStateStore();
    if (number < 1 || number > largestStateNumber || store == nullptr) {
        switchScratch = 0;
        return switchScratch;
    }
    return hostCell(store->switches, store->switchCount, number);
}

namespace {

template <typename Element>
Element readCell(const Element* elements, int32_t count, int32_t number) {
    if (number < 1 || number > largestStateNumber || number > count) return 0;
    return elements[number - 1];
}

}  // namespace

int32_t readVariable(int32_t number) {
    const StateStore* store = currentStateStore();
    return store == nullptr ? 0 : readCell(store->variables, store->variableCount, number);
}

bool readSwitch(int32_t number) {
    const StateStore* store = currentStateStore();
    return store != nullptr && readCell(store->switches, store->switchCount, number) != 0;
}
