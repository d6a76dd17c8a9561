// Reading a host variable or switch without growing anything: what a command
// that takes a number from the game's state reads.
#include <cstdint>
#include <string>
#include <vector>

#include "common/stateCells.h"
#include "pluginFixture.h"

namespace {

using StateReadTest = PluginTest;

TEST_F(StateReadTest, aNumberThatNamesNoElementReadsZeroAndNothingGrows) {
    standIn::setVariables(3);
    standIn::setSwitches(3);
    StateStore* store = standIn::stateStore();
    const int32_t variables[] = {-7, 0, 123456};
    const uint8_t switches[] = {1, 0, 2};  // any byte but 0 is ON
    for (int k = 0; k < 3; ++k) {
        // Number n lies at index n - 1: index 2 holds 123456, which the row for number 3 expects.
        store->variables[k] = variables[k];
        store->switches[k] = switches[k];
    }
    struct Case {
        const char* context;
        int32_t number;
        bool storePresent;
        int32_t variable;
        bool switchOn;
    };
    const Case cases[] = {
        {"the first", 1, true, -7, true},
        {"one holding 0", 2, true, 0, false},
        {"the last", 3, true, 123456, true},
        {"one beyond the count", 4, true, 0, false},
        {"at the ceiling, beyond the count", 1000000, true, 0, false},
        {"above the ceiling", 1000001, true, 0, false},
        {"the largest int32", int32Max, true, 0, false},
        {"0", 0, true, 0, false},
        {"a negative number", -1, true, 0, false},
        {"the smallest int32", int32Min, true, 0, false},
        {"no StateStore", 1, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        standIn::setStateStorePresent(c.storePresent);
        EXPECT_EQ(readVariable(c.number), c.variable) << "variable " << c.number;
        EXPECT_EQ(readSwitch(c.number), c.switchOn) << "switch " << c.number;
        // The StateStore comes back before the next row. The counts below go through the pointer
        // taken before the loop, so hiding and restoring must keep the same object.
        standIn::setStateStorePresent(true);
        EXPECT_EQ(store->variableCount, 3) << "no variable grows";
        EXPECT_EQ(store->switchCount, 3) << "no switch grows";
        // The calls are not cleared between rows, so one resize fails its own row and each later
        // one.
        EXPECT_EQ(standIn::callCount(standIn::Routine::resizeBuffer), 0u) << "nothing is asked of the host";
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(store->variables[k], variables[k]) << "variable " << k + 1 << " unchanged";
        EXPECT_EQ(store->switches[k], switches[k]) << "switch " << k + 1 << " unchanged";
    }
}

TEST_F(StateReadTest, aNumberAboveTheCeilingReadsZeroEvenWithinTheCount) {
    // A host whose arrays reach past the ceiling: the ceiling still holds,
    // as it does for writing.
    constexpr int32_t count = standIn::stateNumberCeiling + 2;
    // With two elements past the ceiling, ceiling + 1 is still within both counts, at index
    // ceiling.
    standIn::setVariables(count);
    standIn::setSwitches(count);
    StateStore* store = standIn::stateStore();
    for (const int32_t number : {standIn::stateNumberCeiling, standIn::stateNumberCeiling + 1}) {
        // Both values differ from 0 and OFF, so a refused read cannot be mistaken for a stored
        // one.
        store->variables[number - 1] = 41;
        store->switches[number - 1] = 1;
    }
    EXPECT_EQ(readVariable(standIn::stateNumberCeiling), 41) << "at the ceiling";
    EXPECT_TRUE(readSwitch(standIn::stateNumberCeiling)) << "at the ceiling";
    EXPECT_EQ(readVariable(standIn::stateNumberCeiling + 1), 0) << "above it";
    EXPECT_FALSE(readSwitch(standIn::stateNumberCeiling + 1)) << "above it";
}

}  // namespace
