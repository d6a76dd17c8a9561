// The six setter commands, driven through onComment as the host drives them.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "pluginFixture.h"

namespace {

using standIn::Routine;
using standIn::address;

// A shorthand for the rows that pass an infinite parameter. Negating it gives minus infinity, so
// one constant serves both ends.
const double infinity = std::numeric_limits<double>::infinity();

// One row of a setter table. The ranges in written do two jobs in runSetterCase: they are filled
// before the command, and they are the bytes the command may change. A range left out makes the
// row fail for bytes changed outside the fields, and a range too many lets a stray write pass.
struct SetterCase {
    const char* context;
    const char* command;
    std::vector<double> numbers;  // parameter 0 is the picture number
    std::vector<FieldRange> written;
    std::function<void(const Picture&)> expectValues;
};

// The expected vector must hold four elements, since the loop reads all four without looking at
// its size.
void expectColor(const Picture& picture, std::vector<int32_t> expected) {
    for (int k = 0; k < 4; ++k) EXPECT_EQ(picture.targetColor[k], expected[k]) << "targetColor element " << k;
}

// One parameter is stored twice, so both elements are checked. A setter that writes just the first
// would leave the fill in the second.
void expectTransparency(const Picture& picture, int32_t expected) {
    EXPECT_EQ(picture.targetTransparency[0], expected) << "targetTransparency element 0";
    EXPECT_EQ(picture.targetTransparency[1], expected) << "targetTransparency element 1";
}

// The fixture behind the table tests. A test must add pictures 1 and 2 before it calls
// runSetterCase. A failed ASSERT in there returns from that helper alone, so the loop in the test
// goes on with the next row.
class SettersTest : public PluginTest {
protected:
    // Runs one setter on picture 1 (next to an untouched picture 2) and checks
    // that it wrote exactly its fields with the expected values, then had the
    // host refresh that picture once, after looking it up.
    void runSetterCase(const SetterCase& row) {
        SCOPED_TRACE(row.context);
        Picture* picture = standIn::picture(1);
        Picture* neighbour = standIn::picture(2);
        ASSERT_NE(picture, nullptr) << "picture 1 missing from the stand-in";
        ASSERT_NE(neighbour, nullptr) << "picture 2 missing from the stand-in";
        // The fields start from the fill so that a value left from an earlier row cannot pass.
        for (const FieldRange& range : row.written) {
            // The range is a byte offset and size within the Picture record, hence the byte
            // pointer. The fill goes in before the snapshot below, so it is not itself taken for a
            // change.
            std::memset(reinterpret_cast<uint8_t*>(picture) + range.offset, standIn::recordFill, range.size);
        }
        // Both snapshots cover the whole record, so a store at a wrong offset shows up in either
        // picture, whichever field it hits.
        const std::vector<uint8_t> before = bytesOf(picture);
        const std::vector<uint8_t> neighbourBefore = bytesOf(neighbour);
        // Emptying the log right before the command is what lets the check below ask for exactly
        // two calls.
        standIn::clearCalls();

        EXPECT_FALSE(comment(row.command, row.numbers)) << "the comment is the plugin's";

        // The comparison is with the empty string because changedOutside answers with the offsets
        // as text, which then appear in the failure message.
        EXPECT_EQ(changedOutside(before, bytesOf(picture), row.written), "")
            << "bytes changed outside the written fields at these offsets";
        EXPECT_EQ(bytesOf(neighbour), neighbourBefore) << "another picture changed";
        row.expectValues(*picture);

        const std::vector<standIn::Call>& calls = standIn::calls();
        // An ASSERT and not an EXPECT, because the lines below index calls 0 and 1.
        ASSERT_EQ(calls.size(), 2u) << "expected findPicture then refreshPicture and nothing else";
        EXPECT_EQ(calls[0].routine, Routine::findPicture) << "first call";
        EXPECT_EQ(calls[0].arguments[1], 1u) << "picture number given to findPicture";
        EXPECT_EQ(calls[0].result, address(picture)) << "findPicture result";
        EXPECT_EQ(calls[1].routine, Routine::refreshPicture) << "last call";
        EXPECT_EQ(calls[1].arguments[0], calls[0].result)
            << "refreshPicture gets the picture findPicture returned";
        // The log keeps the picture's bytes as they were when refreshPicture was called. If they
        // equal the bytes now, no store came after the refresh. A setter that refreshed first and
        // stored afterwards would have the right values in the end and still fail here.
        EXPECT_EQ(std::vector<uint8_t>(calls[1].pictureBytes.begin(), calls[1].pictureBytes.end()), bytesOf(picture)) << "refreshPicture comes after every store";
        EXPECT_TRUE(standIn::messageBoxes().empty()) << "a setter shows no error box";
    }
};

// Truncation and the lack of clamping are told apart by the numbers chosen. -12.9 must give -12,
// where rounding down or to nearest would give -13, and 300 or -256 must come through although
// they lie outside 0 to 255. The rotation row expects 90 * 256 / 360 = 64.
TEST_F(SettersTest, eachSetterWritesExactlyItsFieldsThenRefreshesOnce) {
    standIn::addPicture(1, 4, 4, 4, 4);
    standIn::addPicture(2, 4, 4, 4, 4);
    const std::vector<SetterCase> rows = {
        {"colour truncates toward zero", "hvx_set_color", {1, 12.9, -12.9, 0.5, 255},
         {pictureField(targetColor)},
         [](const Picture& p) { expectColor(p, {12, -12, 0, 255}); }},
        {"colour is not clamped", "hvx_set_color", {1, 300, -50, 1000.7, -256}, {pictureField(targetColor)},
         [](const Picture& p) { expectColor(p, {300, -50, 1000, -256}); }},
        {"position keeps its fractions", "hvx_set_position", {1, 10.75, -3.5},
         {pictureField(targetX), pictureField(targetY)},
         [](const Picture& p) {
             // 10.75 and -3.5 are exact in binary, so the doubles can be compared for equality. A
             // setter that went through an integer would give 10 and -3.
             EXPECT_EQ(p.targetX, 10.75) << "targetX";
             EXPECT_EQ(p.targetY, -3.5) << "targetY";
         }},
        {"transparency into both elements", "hvx_set_transparency", {1, 60.8},
         {pictureField(targetTransparency)},
         [](const Picture& p) { expectTransparency(p, 60); }},
        {"transparency is not clamped", "hvx_set_transparency", {1, -40}, {pictureField(targetTransparency)},
         [](const Picture& p) { expectTransparency(p, -40); }},
        {"magnification truncates", "hvx_set_magnification", {1, 250.5}, {pictureField(targetMagnification)},
         [](const Picture& p) {
             EXPECT_EQ(p.targetMagnification, 250) << "targetMagnification";
         }},
        {"magnification is not clamped", "hvx_set_magnification", {1, -100},
         {pictureField(targetMagnification)},
         [](const Picture& p) {
             EXPECT_EQ(p.targetMagnification, -100) << "targetMagnification";
         }},
        {"rotation angle in 256ths", "hvx_set_rotation_angle", {1, 90}, {pictureField(rotationAngle)},
         [](const Picture& p) { EXPECT_EQ(p.rotationAngle, 64.0) << "rotationAngle"; }},
        {"effect strength is not clamped", "hvx_set_effect_strength", {1, 99999.9},
         {pictureField(targetEffectStrength)},
         [](const Picture& p) {
             EXPECT_EQ(p.targetEffectStrength, 99999) << "targetEffectStrength";
         }},
        {"negative effect strength", "hvx_set_effect_strength", {1, -7.8}, {pictureField(targetEffectStrength)},
         [](const Picture& p) {
             EXPECT_EQ(p.targetEffectStrength, -7) << "targetEffectStrength";
         }},
    };
    for (const SetterCase& row : rows) runSetterCase(row);
}

// Converting a double outside the int32 range, or NaN, to an integer is undefined in C++, so these
// rows pin the values chosen for it: NaN gives 0, and a number beyond a limit gives that limit.
// 2147483648.0 is the first whole number past the top.
TEST_F(SettersTest, parametersBeyondInt32OrNotANumberSaturate) {
    standIn::addPicture(1, 4, 4, 4, 4);
    standIn::addPicture(2, 4, 4, 4, 4);
    const std::vector<SetterCase> rows = {
        {"colour: NaN, beyond both limits, just past the top", "hvx_set_color",
         {1, notANumber, 1e10, -1e10, 2147483648.0}, {pictureField(targetColor)},
         [](const Picture& p) { expectColor(p, {0, int32Max, int32Min, int32Max}); }},
        {"transparency NaN", "hvx_set_transparency", {1, notANumber}, {pictureField(targetTransparency)},
         [](const Picture& p) { expectTransparency(p, 0); }},
        {"magnification infinite", "hvx_set_magnification", {1, infinity}, {pictureField(targetMagnification)},
         [](const Picture& p) {
             EXPECT_EQ(p.targetMagnification, int32Max) << "targetMagnification";
         }},
        {"effect strength minus infinity", "hvx_set_effect_strength", {1, -infinity},
         {pictureField(targetEffectStrength)},
         [](const Picture& p) {
             EXPECT_EQ(p.targetEffectStrength, int32Min) << "targetEffectStrength";
         }},
        {"rotation NaN", "hvx_set_rotation_angle", {1, notANumber}, {pictureField(rotationAngle)},
         [](const Picture& p) { EXPECT_EQ(p.rotationAngle, 0.0) << "rotationAngle"; }},
        {"rotation quotient above int32 saturates, then wraps", "hvx_set_rotation_angle", {1, 1e12},
         {pictureField(rotationAngle)},
         [](const Picture& p) {
             // 1e12 * 256 / 360 is far above the range and becomes 2147483647, whose low eight
             // bits are all set, hence 255. The negative row becomes -2147483648, whose low eight
             // bits are clear, hence 0.
             EXPECT_EQ(p.rotationAngle, 255.0) << "rotationAngle";
         }},
        {"rotation quotient below int32 saturates, then wraps", "hvx_set_rotation_angle", {1, -1e12},
         {pictureField(rotationAngle)},
         [](const Picture& p) { EXPECT_EQ(p.rotationAngle, 0.0) << "rotationAngle"; }},
        {"position stores even NaN and infinity as given", "hvx_set_position", {1, notANumber, -infinity},
         {pictureField(targetX), pictureField(targetY)},
         [](const Picture& p) {
             // NaN compares unequal even to itself, so EXPECT_EQ could not succeed here.
             EXPECT_TRUE(std::isnan(p.targetX)) << "targetX holds " << p.targetX;
             EXPECT_EQ(p.targetY, -infinity) << "targetY";
         }},
    };
    for (const SetterCase& row : rows) runSetterCase(row);
}

// The rows pin an order of steps: degrees * 256 / 360 is truncated toward zero first, and then the
// low eight bits are kept. For -2 the quotient -1.42 becomes -1 and wraps to 255, while for -1 the
// quotient -0.71 becomes 0 and stays 0. For 361 the quotient 256.7 becomes 256 and wraps to 0.
TEST_F(SettersTest, rotationAngleFollowsTheDegreeRule) {
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    struct Row {
        const char* context;
        double degrees;
        double units;
    };
    // 100 degrees gives 71.1 and 359.9 gives 255.9, so rounding to nearest would fail the second
    // row with 256, or 0 after the wrap.
    const Row rows[] = {
        {"quarter turn", 90, 64},
        {"eighth turn", 45, 32},
        {"fraction of a degree that divides evenly", 22.5, 16},
        {"half turn", 180, 128},
        {"truncated quotient", 100, 71},
        {"just below a full turn", 359, 255},
        {"fraction just below a full turn", 359.9, 255},
        {"full turn wraps", 360, 0},
        {"just past a full turn", 361, 0},
        {"two full turns", 720, 0},
        {"negative quarter turn wraps", -90, 192},
        {"one degree truncates to zero", 1, 0},
        {"minus one degree truncates before the mask", -1, 0},
        {"minus two degrees wraps", -2, 255},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        picture->rotationAngle = -12345.5;  // a value no row expects
        // Cleared in each row, so that the refresh count below belongs to this row alone.
        standIn::clearCalls();
        comment("hvx_set_rotation_angle", {1, row.degrees});
        EXPECT_EQ(picture->rotationAngle, row.units) << "rotationAngle for " << row.degrees << " degrees";
        EXPECT_EQ(standIn::callCount(Routine::refreshPicture), 1u) << "refreshPicture calls";
    }
}

// Picture 4 is there to catch rounding: 3.9 rounded to nearest would find it and change it without
// any error.
TEST_F(SettersTest, pictureNumberTruncatesTowardZero) {
    Picture* three = standIn::addPicture(3, 4, 4, 4, 4);
    Picture* four = standIn::addPicture(4, 4, 4, 4, 4);
    const std::vector<uint8_t> fourBefore = bytesOf(four);

    comment("hvx_set_magnification", {3.9, 77});

    EXPECT_EQ(three->targetMagnification, 77) << "3.9 names picture 3";
    EXPECT_EQ(bytesOf(four), fourBefore) << "picture 4 must stay untouched";
    // The log is not cleared in this test, so a count of one also requires that adding the two
    // pictures logged no findPicture.
    const std::vector<standIn::Call> lookups = standIn::callsTo(Routine::findPicture);
    ASSERT_EQ(lookups.size(), 1u) << "one lookup";
    EXPECT_EQ(lookups[0].arguments[1], 3u) << "number handed to findPicture";
    const std::vector<standIn::Call> refreshes = standIn::callsTo(Routine::refreshPicture);
    ASSERT_EQ(refreshes.size(), 1u) << "one refresh";
    EXPECT_EQ(refreshes[0].arguments[0], address(three)) << "picture refreshed";
}

// The first command only puts the value in place. Its calls are cleared, so the single refresh
// counted at the end comes from the second command, which stores the same 40 again. A setter that
// skipped unchanged values would fail.
TEST_F(SettersTest, refreshesEvenWhenTheValueIsAlreadyThere) {
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    comment("hvx_set_effect_strength", {1, 40});
    standIn::clearCalls();
    comment("hvx_set_effect_strength", {1, 40});
    EXPECT_EQ(picture->targetEffectStrength, 40) << "value stays";
    EXPECT_EQ(standIn::callCount(Routine::refreshPicture), 1u) << "the second, unchanged store still refreshes";
}

}  // namespace
