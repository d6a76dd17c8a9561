// The reader commands and the variable and switch cells they write through,
// driven through onComment and the erase-picture line.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pluginFixture.h"

namespace {

using standIn::Routine;
using standIn::address;


StateStore& store() {
    return *standIn::stateStore();
}

// Copies as many variables as the store counts, so comparing two such copies shows growth as well
// as a changed value.
std::vector<int32_t> allVariables() {
    return std::vector<int32_t>(store().variables, store().variables + store().variableCount);
}

std::vector<uint8_t> allSwitches() {
    return std::vector<uint8_t>(store().switches, store().switches + store().switchCount);
}

// Variable number -> value written.
using Writes = std::vector<std::pair<int32_t, int32_t>>;

// The variables after a command: the ones before, with the given writes.
std::vector<int32_t> withWrites(std::vector<int32_t> variables, const Writes& writes) {
    // Variable numbers start at 1, hence the - 1. The numbers are not checked, so each must lie
    // within the copied array. Where a number is listed twice, the later value stays.
    for (const auto& write : writes) variables[write.first - 1] = write.second;
    return variables;
}

// One reader command and the variables it must write.
struct VariableRow {
    const char* context;
    const char* command;
    // Parameters as they stand in the comment: the picture number first, then the variable
    // numbers.
    std::vector<double> numbers;
    Writes writes;
};

class ReadersTest : public PluginTest {
protected:
    // Runs a command and checks that exactly the listed variables changed, to
    // the listed values, without growth and without touching the picture.
    void expectVariableWrites(const std::string& command, const std::vector<double>& numbers,
                              const Writes& writes) {
        // The untouched check looks at picture 1 whichever picture the command names, so picture 1
        // has to exist in each test that comes through here. It covers the bytes of the record and
        // not the pixels its images hold.
        const Picture* picture = standIn::picture(1);
        const std::vector<uint8_t> pictureBefore = bytesOf(picture);
        const std::vector<int32_t> before = allVariables();
        const int32_t countBefore = store().variableCount;
        // Cleared after the copies are taken and just before the command, so the log holds this
        // command's calls alone. Callers rely on that when they look at the lookups after this
        // method returns.
        standIn::clearCalls();

        EXPECT_FALSE(comment(command, numbers)) << "the comment is the plugin's";

        EXPECT_EQ(store().variableCount, countBefore) << "variable count";
        // The whole array is compared: a write to a variable that the row does not list fails as
        // surely as a missing one.
        EXPECT_EQ(allVariables(), withWrites(before, writes)) << "variables after the command";
        EXPECT_EQ(standIn::callCount(Routine::resizeBuffer), 0u) << "no growth expected";
        EXPECT_EQ(standIn::callCount(Routine::refreshPicture), 0u) << "a reader refreshes nothing";
        EXPECT_EQ(bytesOf(picture), pictureBefore) << "a reader changed the picture";
        // The boxes are not cleared first, so one left over from the test's set-up fails here too.
        EXPECT_TRUE(standIn::messageBoxes().empty()) << "no error box";
    }

    void expectVariableRows(const std::vector<VariableRow>& rows) {
        // The rows share one store and are not reset. Each row takes its own copy before its
        // command, so values written by earlier rows do no harm.
        for (const VariableRow& row : rows) {
            SCOPED_TRACE(row.context);
            expectVariableWrites(row.command, row.numbers, row.writes);
        }
    }

    // Picture 1 with colour 1, 2, 3, 4 and position 31, 32, in a store of six variables.
    void addColourAndPositionPicture() {
        Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
        // Values that differ from one another and from the position, so that a value landing in
        // the wrong variable shows.
        for (int k = 0; k < 4; ++k) picture->currentColor[k] = k + 1;
        picture->currentX = 31;
        picture->currentY = 32;
        standIn::setVariables(6);
    }
};

// Each value read has a fraction, a sign or a neighbour that would give a wrong reading away:
// transparency 20 stands beside the 60 that is expected, and the target fields hold numbers from
// 500 up.
TEST_F(ReadersTest, eachReaderWritesItsCurrentValueIntoTheNamedVariable) {
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    picture->currentColor[0] = 10.9;
    picture->currentColor[1] = 20.2;
    picture->currentColor[2] = -30.7;
    picture->currentColor[3] = 255;
    picture->currentX = 99.9;
    picture->currentY = -7.8;
    picture->currentTransparency[0] = 20;
    picture->currentTransparency[1] = 60;
    picture->currentMagnification = 150.6;
    // A full turn is 256 units, so 64 units read as 64 * 360 / 256 = 90 degrees.
    picture->rotationAngle = 64;
    picture->currentEffectStrength = -0.5;
    // Target fields hold other values, so reading the wrong family shows.
    for (int k = 0; k < 4; ++k) picture->targetColor[k] = 1000 + k;
    picture->targetX = 500;
    picture->targetY = 600;
    picture->targetTransparency[0] = picture->targetTransparency[1] = 700;
    picture->targetMagnification = 800;
    picture->targetEffectStrength = 900;
    standIn::setVariables(20);

    const std::vector<VariableRow> rows = {
        {"colour, one variable per element", "hvx_get_color", {1, 4, 5, 6, 7},
         {{4, 10}, {5, 20}, {6, -30}, {7, 255}}},
        {"position truncates both ways", "hvx_get_position", {1, 8, 9}, {{8, 99}, {9, -7}}},
        {"transparency reads element 1", "hvx_get_transparency", {1, 10}, {{10, 60}}},
        {"magnification", "hvx_get_magnification", {1, 11}, {{11, 150}}},
        {"rotation angle in degrees", "hvx_get_rotation_angle", {1, 12}, {{12, 90}}},
        {"effect strength -0.5 gives 0", "hvx_get_effect_strength", {1, 13}, {{13, 0}}},
        {"variable numbers truncate", "hvx_get_magnification", {1, 14.9}, {{14, 150}}},
    };
    for (const VariableRow& row : rows) {
        SCOPED_TRACE(row.context);
        expectVariableWrites(row.command, row.numbers, row.writes);
        // The log still holds the calls of the row's command, since expectVariableWrites clears it
        // before the command and not after.
        const std::vector<standIn::Call> lookups = standIn::callsTo(Routine::findPicture);
        ASSERT_EQ(lookups.size(), 1u) << "one lookup";
        // The picture number is the second argument in the log, at index 1.
        EXPECT_EQ(lookups[0].arguments[1], 1u) << "number looked up";
    }
}

// A double is cut towards zero, so -7.8 gives -7 and not -8. What does not fit an int32 becomes
// the nearest limit, and not a number becomes 0. In 2147483647.5 the fraction alone goes past the
// limit, and the result is still the limit.
TEST_F(ReadersTest, valuesConvertByTruncationAndSaturation) {
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    standIn::setVariables(4);
    struct Row {
        const char* context;
        double value;
        int32_t expected;
    };
    const Row rows[] = {
        {"positive fraction", 99.9, 99},
        {"small negative fraction", -0.5, 0},
        {"negative fraction", -7.8, -7},
        {"just below one", 0.99, 0},
        {"not a number", notANumber, 0},
        {"beyond the top", 1e12, int32Max},
        {"beyond the bottom", -1e12, int32Min},
        {"largest int32 with a fraction", 2147483647.5, int32Max},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        // The same value goes through both slots of the position reader, so X and Y are each shown
        // to convert this way.
        picture->currentX = row.value;
        picture->currentY = row.value;
        expectVariableWrites("hvx_get_position", {1, 1, 2}, {{1, row.expected}, {2, row.expected}});
    }
}

// When two slots name one variable, both write it and the later write stays, so these rows pin
// down the order of the writes and not just their values.
TEST_F(ReadersTest, laterSlotDecidesWhenTwoSlotsNameOneVariable) {
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    for (int k = 0; k < 4; ++k) picture->currentColor[k] = 11 * (k + 1);  // 11, 22, 33, 44
    picture->currentX = 7;
    picture->currentY = 8;
    standIn::setVariables(10);
    // Colour writes slots 1, 3, 2, 4.
    const std::vector<VariableRow> rows = {
        {"colour slots 2 and 3 alike: element 1", "hvx_get_color", {1, 1, 5, 5, 2}, {{1, 11}, {5, 22}, {2, 44}}},
        {"colour slots 1 and 4 alike: element 3", "hvx_get_color", {1, 5, 1, 2, 5}, {{5, 44}, {1, 22}, {2, 33}}},
        {"colour slots 1 and 3 alike: element 2", "hvx_get_color", {1, 5, 1, 5, 2}, {{5, 33}, {1, 22}, {2, 44}}},
        {"colour slots 1 and 2 alike: element 1", "hvx_get_color", {1, 5, 5, 1, 2}, {{5, 22}, {1, 33}, {2, 44}}},
        {"colour all slots alike: element 3", "hvx_get_color", {1, 6, 6, 6, 6}, {{6, 44}}},
        {"position both slots alike: Y", "hvx_get_position", {1, 7, 7}, {{7, 8}}},
    };
    // The first row traced: slot 1 writes 11 to variable 1, slot 3 writes 33 to variable 5, slot 2
    // overwrites it with 22, and slot 4 writes 44 to variable 2. With slots written from left to
    // right variable 5 would end at 33.
    expectVariableRows(rows);
}

// A slot below 1 is skipped on its own and the others still write: with X sent to 0, Y reaches
// variable 5. The number is cut before it is judged, so 0.9 counts as 0. None of this grows the
// store or shows a box.
TEST_F(ReadersTest, variableNumbersBelowOneWriteNothing) {
    addColourAndPositionPicture();
    const std::vector<VariableRow> rows = {
        {"position X to 0, Y to 5", "hvx_get_position", {1, 0, 5}, {{5, 32}}},
        {"position X to -3, Y to 5", "hvx_get_position", {1, -3, 5}, {{5, 32}}},
        {"position X to 5, Y to -3", "hvx_get_position", {1, 5, -3}, {{5, 31}}},
        {"position X to 0.9, which truncates to 0", "hvx_get_position", {1, 0.9, 6}, {{6, 32}}},
        {"position both below 1", "hvx_get_position", {1, 0, -3}, {}},
        {"colour, every slot below 1", "hvx_get_color", {1, 0, -3, 0, -1}, {}},
        {"colour, slots 2 and 4 below 1", "hvx_get_color", {1, 2, 0, 3, -3}, {{2, 1}, {3, 3}}},
        {"magnification to -3", "hvx_get_magnification", {1, -3}, {}},
    };
    expectVariableRows(rows);
}

TEST_F(ReadersTest, variableAtTheCountIsWrittenInPlaceAndOnePastGrowsByOne) {
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    picture->currentMagnification = 123;
    standIn::setVariables(10);

    {
        SCOPED_TRACE("number equal to the count");
        // Number 10 of 10 is the last element, index 9. A check that grew the store from the count
        // onwards, and not from one past it, would fail here.
        expectVariableWrites("hvx_get_magnification", {1, 10}, {{10, 123}});
    }

    // Copied after the write above, so variable 10 holds 123 in the expected array too.
    const std::vector<int32_t> before = allVariables();
    standIn::clearCalls();
    comment("hvx_get_magnification", {1, 11});
    // Stops the test on a wrong count, since the comparisons below take the new length for
    // granted.
    ASSERT_EQ(store().variableCount, 11) << "one past the count grows the array by one";
    std::vector<int32_t> expected = before;
    expected.push_back(123);
    EXPECT_EQ(allVariables(), expected) << "old variables kept, the new one written";
    const std::vector<standIn::Call> resizes = standIn::callsTo(Routine::resizeBuffer);
    ASSERT_EQ(resizes.size(), 1u) << "one resizeBuffer";
    // What is passed is the address of the store's pointer field and not of the array, which
    // leaves room for the host to point the field at a new array.
    EXPECT_EQ(resizes[0].arguments[0], address(&store().variables)) << "resizeBuffer gets the variables pointer";
    EXPECT_EQ(resizes[0].arguments[1], 44u) << "bytes for 11 variables";
}

TEST_F(ReadersTest, growingVariablesZeroesTheGapAndSetsTheCount) {
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    picture->currentMagnification = 123;
    standIn::setVariables(3);
    standIn::clearCalls();

    comment("hvx_get_magnification", {1, 10});

    ASSERT_EQ(store().variableCount, 10) << "count grows to exactly the number";
    const std::vector<int32_t> expected = {variableFill(), variableFill(), variableFill(), 0, 0, 0, 0, 0, 0, 123};
    EXPECT_EQ(allVariables(), expected) << "1 to 3 kept, 4 to 9 zeroed over the grown fill, 10 written";
    const std::vector<standIn::Call> resizes = standIn::callsTo(Routine::resizeBuffer);
    ASSERT_EQ(resizes.size(), 1u) << "one resizeBuffer";
    EXPECT_EQ(resizes[0].arguments[0], address(&store().variables)) << "resizeBuffer gets the variables pointer";
    // 10 variables of four bytes each.
    EXPECT_EQ(resizes[0].arguments[1], 40u) << "bytes for 10 variables";
}

// Switches grow by the rule the variables follow, but at one byte each: 7 switches ask for 7
// bytes. A reader whose answer is no writes its 0 and grows the array just the same, even for a
// picture without a sheet.
TEST_F(ReadersTest, growingSwitchesTurnsTheGapOffAndSetsTheCount) {
    standIn::addPicture(1, 4, 4, 4, 4);
    standIn::addPicture(2, 4, 4, 4, 4);
    standIn::addPicture(3, 4, 4, 4, 4);
    // Each picture gets one kind of flip, so a reader that looked at the wrong kind would answer
    // wrongly in one of the rows.
    comment("hvx_flip_picture", {1});
    comment("hvx_flip_picture_vertically", {2});
    comment("hvx_create_sprite_sheet", {3, 2, 2});
    comment("hvx_flip_sprite_sheet", {3});
    struct Row {
        const char* context;
        const char* command;
        int32_t pictureNumber;
        uint8_t expected;
    };
    const Row rows[] = {
        {"flipped picture", "hvx_is_flipped", 1, 1},
        {"picture never flipped", "hvx_is_flipped", 2, 0},
        {"picture flipped top to bottom", "hvx_is_flipped_vertically", 2, 1},
        {"picture flipped left to right only", "hvx_is_flipped_vertically", 1, 0},
        {"sheet playing mirrored", "hvx_is_sprite_sheet_flipped", 3, 1},
        {"no sheet", "hvx_is_sprite_sheet_flipped", 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        // Emptied for each row; otherwise only the first row would have to grow the array.
        standIn::setSwitches(0);
        standIn::clearCalls();
        comment(row.command, {static_cast<double>(row.pictureNumber), 7});
        ASSERT_EQ(store().switchCount, 7) << "count grows to exactly the number";
        const std::vector<uint8_t> expected = {0, 0, 0, 0, 0, 0, row.expected};
        EXPECT_EQ(allSwitches(), expected) << "switches 1 to 6 off, 7 written";
        const std::vector<standIn::Call> resizes = standIn::callsTo(Routine::resizeBuffer);
        ASSERT_EQ(resizes.size(), 1u) << "one resizeBuffer";
        EXPECT_EQ(resizes[0].arguments[0], address(&store().switches))
            << "resizeBuffer gets the switches pointer";
        EXPECT_EQ(resizes[0].arguments[1], 7u) << "bytes for 7 switches";
    }
}

// Picture 1 is flipped, so a write shows as a 1. Numbers that come to 0 or less write nothing, and
// number 10 of 10 is still inside the array.
TEST_F(ReadersTest, switchNumbersBelowOneOrAtTheCountDoNotGrow) {
    standIn::addPicture(1, 4, 4, 4, 4);
    comment("hvx_flip_picture", {1});
    standIn::setSwitches(10);
    struct Row {
        const char* context;
        double switchNumber;
        int32_t changed;  // 0 when no switch may change
    };
    const Row rows[] = {
        {"switch 0", 0, 0},
        {"switch -3", -3, 0},
        {"switch 0.9 truncates to 0", 0.9, 0},
        {"switch at the count", 10, 10},
        {"switch inside the array", 4, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        // Copied anew in each row, because the switches written by earlier rows stay on.
        std::vector<uint8_t> expected = allSwitches();
        if (row.changed != 0) expected[row.changed - 1] = 1;
        standIn::clearCalls();
        comment("hvx_is_flipped", {1, row.switchNumber});
        EXPECT_EQ(store().switchCount, 10) << "switch count";
        EXPECT_EQ(allSwitches(), expected) << "switches after the command";
        EXPECT_EQ(standIn::callCount(Routine::resizeBuffer), 0u) << "no growth";
    }
}

// A reader whose variable or switch number is past the ceiling, and the box
// it must show; an empty box: a reader that does nothing at all.
struct CeilingRow {
    const char* context;
    const char* command;
    std::vector<double> numbers;
    std::string box;
};

// The slots are checked in the order of the parameters before any is written, so one number past
// the ceiling keeps the others from being written as well. The box names the first such number,
// after it was cut and limited to an int32.
TEST_F(ReadersTest, aNumberPastTheCeilingWritesNoSlotAndShowsTheBoxForTheFirst) {
    const int32_t ceiling = standIn::stateNumberCeiling;
    const double past = ceiling + 1;
    addColourAndPositionPicture();
    // Picture 3 is the sheet for the sheet readers; picture 1 has the colour, the position and a
    // flip. Number 42 stays without a picture.
    standIn::addPicture(3, 128, 64, 128, 64);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {3, 32, 32})) << "set-up: picture 3 is a sheet";
    ASSERT_FALSE(comment("hvx_flip_picture", {1})) << "set-up: picture 1 flipped";
    standIn::setSwitches(6);
    using standIn::switchTooLargeText;
    using standIn::variableTooLargeText;
    // The colour reader checks slots 1, 2, 3, 4 but writes 1, 3, 2, 4, so with slots 2 and 4 past
    // the box names 3000000. A slot below 1 is no error and does not end the check. For 42, the
    // value readers have nothing to write and stay silent, whereas the sheet and switch readers
    // would write an answer for a missing picture too and so show the box.
    const CeilingRow rows[] = {
        {"position X one past the ceiling", "hvx_get_position", {1, past, 5}, variableTooLargeText(ceiling + 1)},
        {"position Y 1e10, taken as the largest int32", "hvx_get_position", {1, 5, 1e10},
         variableTooLargeText(int32Max)},
        {"colour slot 3 past: slot 1, written first, is not written either", "hvx_get_color", {1, 1, 2, 2e6, 3},
         variableTooLargeText(2000000)},
        {"colour slots 2 and 4 past: the box names slot 2, though slot 3 is written first", "hvx_get_color",
         {1, 1, 3e6, 2, 4e6}, variableTooLargeText(3000000)},
        {"colour slot 1 below 1, slot 4 past", "hvx_get_color", {1, -3, 1, 2, 536870912},
         variableTooLargeText(536870912)},
        {"transparency, 1000001.9 taken as 1000001", "hvx_get_transparency", {1, 1000001.9},
         variableTooLargeText(1000001)},
        {"magnification", "hvx_get_magnification", {1, 4294967296.0}, variableTooLargeText(int32Max)},
        {"rotation angle", "hvx_get_rotation_angle", {1, 2147483647}, variableTooLargeText(int32Max)},
        {"effect strength", "hvx_get_effect_strength", {1, 99999999}, variableTooLargeText(99999999)},
        {"a value reader without its picture does nothing, as before", "hvx_get_position", {42, past, 5}, ""},
        {"frame: column past", "hvx_get_frame", {3, past, 5}, variableTooLargeText(ceiling + 1)},
        {"frame: row past, without a sheet", "hvx_get_frame", {42, 5, 1e10}, variableTooLargeText(int32Max)},
        {"sheet size: both past, the box names the columns'", "hvx_get_sheet_size", {3, 5e6, 6e6},
         variableTooLargeText(5000000)},
        {"sheet size: rows past, without a sheet", "hvx_get_sheet_size", {42, 1, 2147483648.0},
         variableTooLargeText(int32Max)},
        {"flipped: 1e10 saturates", "hvx_is_flipped", {1, 1e10}, switchTooLargeText(int32Max)},
        {"flipped, a number without a picture", "hvx_is_flipped", {42, past}, switchTooLargeText(ceiling + 1)},
        {"flipped vertically", "hvx_is_flipped_vertically", {1, 2e9}, switchTooLargeText(2000000000)},
        {"sheet flipped", "hvx_is_sprite_sheet_flipped", {3, past}, switchTooLargeText(ceiling + 1)},
    };
    for (const CeilingRow& row : rows) {
        SCOPED_TRACE(row.context);
        // Taken for both arrays in each row, so a variable reader that wrote a switch, or the
        // reverse, would be caught as well.
        const std::vector<int32_t> variables = allVariables();
        const std::vector<uint8_t> switches = allSwitches();
        standIn::clearCalls();
        standIn::messageBoxes().clear();

        EXPECT_FALSE(comment(row.command, row.numbers)) << "the comment is the plugin's";

        EXPECT_EQ(allVariables(), variables) << "no variable written, none grown";
        EXPECT_EQ(allSwitches(), switches) << "no switch written, none grown";
        // The ceiling is judged before the host is asked for memory, so a huge number never turns
        // into a size in bytes.
        EXPECT_EQ(standIn::callCount(Routine::resizeBuffer), 0u) << "the host is asked for nothing";
        if (row.box.empty()) {
            EXPECT_TRUE(standIn::messageBoxes().empty()) << "no box";
        } else {
            expectOneErrorBox(row.box);
        }
    }
}

// The other side of the limit: the ceiling itself is still allowed, and so is ceiling + 0.9, which
// is cut to the ceiling. Such a number grows its array to exactly that length in one step.
TEST_F(ReadersTest, numbersUpToTheCeilingGrowTheArraysAsAnyOther) {
    const int32_t ceiling = standIn::stateNumberCeiling;
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    picture->currentMagnification = 123;
    picture->currentX = 7;
    ASSERT_FALSE(comment("hvx_flip_picture", {1})) << "set-up: picture 1 flipped";
    struct Row {
        const char* context;
        const char* command;
        std::vector<double> numbers;
        bool switches;    // the switches grow, not the variables
        int32_t written;  // the one number written, the count after
        int32_t value;
    };
    // The row for picture 42 has no sheet, so the row count written at the ceiling is 0; its first
    // slot, 0, is skipped. That leaves one number written in each row, as the checks below expect.
    const Row rows[] = {
        {"a variable at the ceiling", "hvx_get_magnification", {1, double(ceiling)}, false, ceiling, 123},
        {"a variable at the ceiling with a fraction", "hvx_get_position", {1, ceiling + 0.9, 0}, false, ceiling, 7},
        {"a sheet reader's variable at the ceiling", "hvx_get_sheet_size", {42, 0, double(ceiling)}, false,
         ceiling, 0},
        {"one below the ceiling", "hvx_get_magnification", {1, double(ceiling - 1)}, false, ceiling - 1, 123},
        {"a switch at the ceiling", "hvx_is_flipped", {1, double(ceiling)}, true, ceiling, 1},
        {"a switch one below", "hvx_is_flipped", {1, double(ceiling - 1)}, true, ceiling - 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        // Back to three of each, so that each row has to grow its array, and the array of the
        // other kind has a known count to be compared with.
        standIn::setVariables(3);
        standIn::setSwitches(3);
        standIn::clearCalls();
        standIn::messageBoxes().clear();

        comment(row.command, row.numbers);

        EXPECT_TRUE(standIn::messageBoxes().empty()) << "no box up to the ceiling";
        const std::vector<standIn::Call> resizes = standIn::callsTo(Routine::resizeBuffer);
        ASSERT_EQ(resizes.size(), 1u) << "one resizeBuffer";
        if (row.switches) {
            ASSERT_EQ(store().switchCount, row.written) << "switches grown to exactly the number";
            EXPECT_EQ(resizes[0].arguments[1], uint32_t(row.written)) << "one byte a switch";
            EXPECT_EQ(store().switches[row.written - 1], row.value) << "the switch written";
            // Element written - 2 is the number just below the one written, the end of the gap.
            // Clearing that stopped one short would show here.
            EXPECT_EQ(store().switches[row.written - 2], 0) << "the gap turned off";
            EXPECT_EQ(store().variableCount, 3) << "variables untouched";
        } else {
            ASSERT_EQ(store().variableCount, row.written) << "variables grown to exactly the number";
            EXPECT_EQ(resizes[0].arguments[1], uint32_t(row.written) * 4) << "four bytes a variable";
            EXPECT_EQ(store().variables[row.written - 1], row.value) << "the variable written";
            EXPECT_EQ(store().variables[row.written - 2], 0) << "the gap zeroed";
            EXPECT_EQ(store().switchCount, 3) << "switches untouched";
        }
        // The guards are checked after each row, so a write outside the grown array is reported
        // under the row that made it, and the test stops there.
        ASSERT_TRUE(hostSawNothingYet());
    }
}

// The sheet readers look the picture of parameter 0 up, once, to judge its
// sheet against it.
void expectOneLookup() {
    // Reads the log of the last command, so it has to follow that command directly, before
    // anything else looks a picture up.
    EXPECT_EQ(standIn::callCount(Routine::findPicture), 1u) << "the picture is looked up once";
}

// The cell is worked out from the pixel at which the frame starts, rounded down, so places left of
// or above the sheet give negative numbers. Without a sheet both numbers are -1. A column of -1
// alone does not mean that: a jump to column -0.5 gives -1 and 0.
TEST_F(ReadersTest, getFrameWritesTheColumnAndRowOfTheCellShownAndMinusOneWithoutASheet) {
    standIn::addPicture(1, 128, 64, 128, 64);  // a 128 x 128 sheet whose artwork is 4 x 2 cells
    standIn::addPicture(2, 128, 64, 128, 64);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "set-up: picture 1 is a sheet";
    standIn::setVariables(8);
    struct Row {
        const char* context;
        std::vector<double> jump;  // column and row jumped to first; empty: no jump
        std::vector<double> numbers;
        Writes writes;
    };
    // With 32 x 32 frames column 1.5 starts at x 48, inside column 1. Row -0.99 starts at -31.68,
    // cut to -31, which lies in row -1. A jump to 1e12 stops at the largest int32: 2147483647 /
    // 32, rounded down, is 67108863; the smallest gives exactly -67108864.
    const Row rows[] = {
        {"a new sheet shows column 0, row 0", {}, {1, 3, 4}, {{3, 0}, {4, 0}}},
        {"column 2, row 1", {2, 1}, {1, 3, 4}, {{3, 2}, {4, 1}}},
        {"column 1.5: the cell at x 48 is in column 1", {1.5, 0}, {1, 3, 4}, {{3, 1}, {4, 0}}},
        {"column -0.5: left of the sheet is column -1", {-0.5, 0}, {1, 3, 4}, {{3, -1}, {4, 0}}},
        {"row -0.99: y -31 is in row -1", {-3, -0.99}, {1, 3, 4}, {{3, -3}, {4, -1}}},
        {"row 3, below the artwork", {0, 3}, {1, 3, 4}, {{3, 0}, {4, 3}}},
        {"the int32 limits", {1e12, -1e12}, {1, 3, 4}, {{3, 67108863}, {4, -67108864}}},
        {"one variable for both: the row, written second", {2, 1}, {1, 5, 5}, {{5, 1}}},
        {"picture number 1.9 is picture 1", {3, 0}, {1.9, 3, 4}, {{3, 3}, {4, 0}}},
        {"a picture without a sheet", {}, {2, 3, 4}, {{3, -1}, {4, -1}}},
        {"a number without a picture", {}, {42, 6, 7}, {{6, -1}, {7, -1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        // A row without a jump reads what is on show: the first sees the new sheet, and the last
        // two ask about numbers that have no sheet.
        if (!row.jump.empty()) {
            ASSERT_FALSE(comment("hvx_jump_to_frame", {1, row.jump[0], row.jump[1]})) << "jump";
        }
        expectVariableWrites("hvx_get_frame", row.numbers, row.writes);
        expectOneLookup();
    }

    SCOPED_TRACE("after destroy");
    comment("hvx_destroy_sprite_sheet", {1});
    // The picture is still there after its sheet is gone, and reads like one that had none.
    expectVariableWrites("hvx_get_frame", {1, 3, 4}, {{3, -1}, {4, -1}});
}

// Columns are the sheet's width divided by the frame's. Rows come from the taller of the two
// images and not from both stacked, and a row reached in part counts: 48 pixels with frames 32
// high give 2. Without a sheet both numbers are 0, where hvx_get_frame gives -1.
TEST_F(ReadersTest, getSheetSizeCountsTheSheetsColumnsAndTheRowsOfItsArtwork) {
    struct Row {
        const char* context;
        int32_t width, height, secondaryWidth, secondaryHeight, frameWidth, frameHeight;
        bool secondMissing;
        int32_t columns, rows;
    };
    // In the first row the stacked images are 128 high and would make 4 rows, but each is 64 high,
    // so 2 are reported. For 64 x 16 over 64 x 48 with frames 16 high, the taller one gives 48 /
    // 16 = 3.
    const Row rows[] = {
        {"two 128 x 64 images: 4 and 2, not 4 and 4", 128, 64, 128, 64, 32, 32, false, 4, 2},
        {"two 128 x 32 images", 128, 32, 128, 32, 32, 32, false, 4, 1},
        {"64 x 48 over 64 x 16: a row reached in part counts", 64, 48, 64, 16, 32, 32, false, 2, 2},
        {"64 x 16 over 64 x 48: the taller image counts", 64, 16, 64, 48, 32, 16, false, 2, 3},
        {"32 x 32 over a second image of height 0", 32, 32, 32, 0, 32, 16, false, 1, 2},
        {"128 x 64 with no second image", 128, 64, 128, 64, 32, 32, true, 4, 2},
        {"a sheet 0 pixels wide", 0, 32, 0, 32, 32, 32, false, 0, 1},
        {"a sheet 0 pixels high", 64, 0, 64, 0, 32, 32, false, 2, 0},
    };
    int32_t number = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        Picture* picture =
            standIn::addPicture(number, row.width, row.height, row.secondaryWidth, row.secondaryHeight);
        // Kept aside, because a row may empty the slot so that the sheet is made from the first
        // image alone. The pointer goes back once the sizes are read.
        Image* const second = picture->secondaryImage;
        if (row.secondMissing) picture->secondaryImage = nullptr;
        ASSERT_FALSE(comment("hvx_create_sprite_sheet", {double(number), double(row.frameWidth), double(row.frameHeight)}))
            << "set-up";
        // A refused sheet would also read as 0 and 0, so its entry in the table is checked before
        // the numbers are.
        ASSERT_EQ(sheetTable.count(number), 1u) << "the sheet is made";
        standIn::setVariables(4);
        expectVariableWrites("hvx_get_sheet_size", {double(number), 1, 2}, {{1, row.columns}, {2, row.rows}});
        expectOneLookup();
        picture->secondaryImage = second;
        ++number;
    }

    // Made again from its frame-sized images: one old frame wide, two high.
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 16})) << "re-creation of picture 1";
    const std::vector<VariableRow> afterwards = {
        {"re-made with frames 32 x 16", "hvx_get_sheet_size", {1, 1, 2}, {{1, 1}, {2, 2}}},
        {"never a sheet", "hvx_get_sheet_size", {42, 3, 4}, {{3, 0}, {4, 0}}},
    };
    expectVariableRows(afterwards);
    comment("hvx_destroy_sprite_sheet", {1});
    expectVariableRows({{"after destroy", "hvx_get_sheet_size", {1, 1, 2}, {{1, 0}, {2, 0}}}});
    // Picture 3 was made a sheet in the loop, so the zeros come from the missing manager and not
    // from a missing sheet.
    standIn::setPictureManagerPresent(false);
    expectVariableRows({{"with no PictureManager, as for no sheet", "hvx_get_sheet_size", {3, 3, 4},
                         {{3, 0}, {4, 0}}}});
    // Put back so that the rest of the test's life, TearDown included, runs with a manager again.
    standIn::setPictureManagerPresent(true);
}

// The two slots of a sheet reader stand on their own: one below 1 is skipped while the other is
// written. A second number further out makes the store grow twice.
TEST_F(ReadersTest, theSheetReadersWriteVariablesAsTheOtherReadersDo) {
    standIn::addPicture(1, 128, 64, 128, 64);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "set-up: a sheet of 4 x 2 cells";
    ASSERT_FALSE(comment("hvx_jump_to_frame", {1, 3, 1})) << "set-up: column 3, row 1";
    standIn::setVariables(6);
    // Column 3, row 1 is on show, so variable 5 gets 1 when it is named for the row and 3 when it
    // is named for the column. The sheet's size is 4 by 2, hence the 2 in variable 6.
    const std::vector<VariableRow> rows = {
        {"frame: column to 0, row to 5", "hvx_get_frame", {1, 0, 5}, {{5, 1}}},
        {"frame: column to 5, row to -3", "hvx_get_frame", {1, 5, -3}, {{5, 3}}},
        {"size: both below 1", "hvx_get_sheet_size", {1, 0, -3}, {}},
        {"size: 0.9 truncates to 0", "hvx_get_sheet_size", {1, 0.9, 6}, {{6, 2}}},
    };
    expectVariableRows(rows);

    // Growth, first slot first: the column grows the array to 10, the row to 12.
    standIn::setVariables(3);
    standIn::clearCalls();
    // From 3 variables the column's slot grows the store to 10, clears 4 to 9 and writes 3. The
    // row's slot then grows it to 12, clears 11 and writes 1. Variable 10 has to keep its 3
    // through the second growth.
    comment("hvx_get_frame", {1, 10, 12});
    ASSERT_EQ(store().variableCount, 12) << "count grows to exactly the larger number";
    const std::vector<int32_t> expected = {variableFill(), variableFill(), variableFill(), 0, 0, 0, 0, 0, 0, 3, 0, 1};
    EXPECT_EQ(allVariables(), expected) << "1 to 3 kept, 4 to 9 and 11 zeroed, 10 the column, 12 the row";
    const std::vector<standIn::Call> resizes = standIn::callsTo(Routine::resizeBuffer);
    ASSERT_EQ(resizes.size(), 2u) << "one resizeBuffer per slot beyond the count";
    EXPECT_EQ(resizes[0].arguments[1], 40u) << "the column's slot first: bytes for 10 variables";
    EXPECT_EQ(resizes[1].arguments[1], 48u) << "then the row's: bytes for 12";
    EXPECT_EQ(resizes[0].arguments[0], address(&store().variables)) << "resizeBuffer gets the variables pointer";
}

// Degrees are units * 360 / 256, cut to a whole number: 1 unit is 1.41 and reads 1, 71 units are
// 99.84 and read 99. The angle is not brought back into one turn, so 300 units read as 421.
TEST_F(ReadersTest, rotationAngleReadsAsDegreesWithoutWrap) {
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    standIn::setVariables(2);
    struct Row {
        const char* context;
        double units;
        int32_t degrees;
    };
    const Row rows[] = {
        {"no turn", 0, 0},
        {"one unit truncates", 1, 1},
        {"eighth turn", 32, 45},
        {"quarter turn", 64, 90},
        {"71 units truncate", 71, 99},
        {"half turn", 128, 180},
        {"three quarters", 192, 270},
        {"largest stored unit", 255, 358},
        {"beyond a turn: no mask", 300, 421},
        // In SSE2 doubles, as the DLL reads, 360 times the double nearest
        // 32/15 rounds to exactly 768; x87's wider product stays below it and
        // reads 2.
        {"a fraction of a unit worth 3 degrees", 32.0 / 15.0, 3},
        {"not a number", notANumber, 0},
        {"beyond int32 saturates", 1e10, int32Max},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        // Written straight into the record, so units that setting an angle in degrees might not
        // produce, such as 300 or a fraction, can be tried too.
        picture->rotationAngle = row.units;
        expectVariableWrites("hvx_get_rotation_angle", {1, 2}, {{2, row.degrees}});
    }
}

// Setting turns degrees into units and reading turns them back, and both can lose a fraction: 100
// degrees are 71.1 units, kept as 71, which read 99. 90 degrees are exactly 64 units and survive.
// -90 comes back as 192 units, or 270 degrees, and 360 as none.
TEST_F(ReadersTest, rotationAngleSetThenReadRoundsDown) {
    standIn::addPicture(1, 4, 4, 4, 4);
    standIn::setVariables(1);
    struct Row {
        const char* context;
        double degreesSet;
        int32_t degreesRead;
    };
    const Row rows[] = {
        {"100 degrees lose a degree", 100, 99},
        {"quarter turn survives", 90, 90},
        {"negative quarter turn reads as three quarters", -90, 270},
        {"full turn reads as none", 360, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        comment("hvx_set_rotation_angle", {1, row.degreesSet});
        comment("hvx_get_rotation_angle", {1, 1});
        EXPECT_EQ(store().variables[0], row.degreesRead) << "variable 1 after setting " << row.degreesSet << " degrees";
    }
}

// The steps work on one picture and build on each other, so their order matters. After each, all
// three readers are asked, which shows that a flip of one kind leaves the other two answers alone.
TEST_F(ReadersTest, flipReadersFollowTheirStateAndWhatThePictureShows) {
    standIn::addPicture(1, 4, 4, 4, 4);
    standIn::setSwitches(3);
    // Gives back an action that runs the command on picture 1 later, when its step comes up.
    // comment is static, so the action needs nothing of the test object.
    const auto flip = [](const char* command) { return [command] { comment(command, {1}); }; };
    struct Step {
        const char* context;
        std::function<void()> action;
        double pictureNumber;
        uint8_t flipped, flippedVertically, sheetFlipped;  // what the three readers write
    };
    // Three things end a flip or a mirrored sheet here besides the toggles: the erase line, both
    // images shown anew, and one slot shown anew. The readers have to notice new images even at
    // the old addresses. A sheet made after a flip keeps the flip, so the two can both read 1.
    const std::vector<Step> steps = {
        {"before any flip", [] {}, 1, 0, 0, 0},
        {"after a flip", flip("hvx_flip_picture"), 1, 1, 0, 0},
        {"number truncates to the flipped picture", [] {}, 1.9, 1, 0, 0},
        {"a picture number without a picture", [] {}, 42, 0, 0, 0},
        {"after flipping back", flip("hvx_flip_picture"), 1, 0, 0, 0},
        {"flipped again", flip("hvx_flip_picture"), 1, 1, 0, 0},
        {"after the erase line", [] { eraseLine({1}); }, 1, 0, 0, 0},
        {"flipped top to bottom", flip("hvx_flip_picture_vertically"), 1, 0, 1, 0},
        {"and left to right", flip("hvx_flip_picture"), 1, 1, 1, 0},
        {"then top to bottom back", flip("hvx_flip_picture_vertically"), 1, 1, 0, 0},
        {"then left to right back", flip("hvx_flip_picture"), 1, 0, 0, 0},
        {"made a sheet", [] { comment("hvx_create_sprite_sheet", {1, 2, 2}); }, 1, 0, 0, 0},
        {"the sheet mirrored", flip("hvx_flip_sprite_sheet"), 1, 0, 0, 1},
        {"number truncates to the mirrored sheet", [] {}, 1.5, 0, 0, 1},
        {"the sheet mirrored back", flip("hvx_flip_sprite_sheet"), 1, 0, 0, 0},
        {"mirrored, then the erase line", [] { comment("hvx_flip_sprite_sheet", {1}); eraseLine({1}); }, 1, 0, 0, 0},
        {"a mirrored sheet, flipped both ways",
         [] {
             // All three states are switched on here, so that the next step shows each of them end
             // when the game shows new images.
             comment("hvx_create_sprite_sheet", {1, 2, 2});
             comment("hvx_flip_sprite_sheet", {1});
             comment("hvx_flip_picture", {1});
             comment("hvx_flip_picture_vertically", {1});
         },
         1, 1, 1, 1},
        {"then shown anew by the game at the same addresses",
         [] { standIn::showNewImages(1, 2, 2, 2, 2, standIn::Order::freedFirst); }, 1, 0, 0, 0},
        {"flipped and a sheet again",
         [] {
             comment("hvx_flip_picture", {1});
             comment("hvx_create_sprite_sheet", {1, 1, 1});
             comment("hvx_flip_sprite_sheet", {1});
         },
         1, 1, 0, 1},
        {"then one slot shown anew", [] { standIn::showNewImage(1, standIn::Slot::image, 1, 1, standIn::Order::freedFirst); },
         1, 0, 0, 0},
    };
    // Pairs each reader with the member of Step that holds its expected answer; the loop picks the
    // value through the member pointer.
    const struct {
        const char* command;
        uint8_t Step::*expected;
    } readers[] = {
        {"hvx_is_flipped", &Step::flipped},
        {"hvx_is_flipped_vertically", &Step::flippedVertically},
        {"hvx_is_sprite_sheet_flipped", &Step::sheetFlipped},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.context);
        // Run once per step and before the three readers, since running a toggle again for each
        // reader would undo it.
        step.action();
        for (const auto& reader : readers) {
            // Overwrites the answer of the reader before, so that it cannot pass for the answer of
            // this one.
            store().switches[2] = standIn::arrayFill;
            standIn::clearCalls();
            EXPECT_FALSE(comment(reader.command, {step.pictureNumber, 3})) << reader.command << ": plugin's comment";
            EXPECT_EQ(store().switches[2], step.*reader.expected) << reader.command << ": switch 3";
            // One lookup is expected even for number 42, which has no picture, and for a picture
            // whose flip or sheet has ended.
            EXPECT_EQ(standIn::callCount(Routine::findPicture), 1u) << reader.command << ": one picture lookup";
            EXPECT_EQ(store().switchCount, 3) << reader.command << ": switch count";
        }
    }
}

}  // namespace
