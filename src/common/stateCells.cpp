#include "common/stateCells.h"

#include <algorithm>

#include "common/hostObjects.h"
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

}  // namespace

int32_t& variableCell(int32_t number) {
    StateStore* store = currentStateStore();
    if (number < 1 || number > largestVariableNumber || store == nullptr) {
        variableScratch = 0;
        return variableScratch;
    }
    return hostCell(store->variables, store->variableCount, number);
}

uint8_t& switchCell(int32_t number) {
    StateStore* store = currentStateStore();
    if (number < 1 || store == nullptr) {
        switchScratch = 0;
        return switchScratch;
    }
    return hostCell(store->switches, store->switchCount, number);
}
