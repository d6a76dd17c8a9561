#include <limits>

#include "common/pluginError.h"
#include "pluginFixture.h"

namespace {

using LifecycleTest = PluginTest;
using standIn::Routine;

// A picture made into a sprite sheet and one flipped, so both tables hold entries.
void fillBothTables() {
    // The pictures have to exist before the comments below name them by number.
    standIn::addPicture(3, 8, 4, 8, 4);
    standIn::addPicture(4, 6, 2, 6, 2);
    onComment(nullptr, standIn::makeComment("hvx_create_sprite_sheet", {3, 4, 4}));
    onComment(nullptr, standIn::makeComment("hvx_flip_picture", {4}));
    // In a helper a failed ASSERT returns from the helper only; the test that called it carries
    // on.
    ASSERT_EQ(sheetTable.size(), 1u) << "setup: one sheet";
    ASSERT_EQ(flipTable.size(), 1u) << "setup: one flip";
}

TEST_F(LifecycleTest, linkVersionHoldsTwo) {
    EXPECT_EQ(linkVersion, 2) << "the host reads the plugin's link version";
}

TEST_F(LifecycleTest, loadingTakesTheHostLocationsAndStartsWithEmptyTables) {
    EXPECT_NE(hostLocations.pictureManager, nullptr) << "picture manager location taken";
    EXPECT_NE(hostLocations.stateStore, nullptr) << "state store location taken";
    EXPECT_EQ(currentPictureManager(), standIn::pictureManager()) << "read through the location";
    EXPECT_EQ(currentStateStore(), standIn::stateStore()) << "read through the location";
    EXPECT_TRUE(sheetTable.empty()) << "sheetTable empty at load";
    EXPECT_TRUE(flipTable.empty()) << "flipTable empty at load";
    EXPECT_TRUE(standIn::calls().empty()) << "loading calls no host routine";
}

TEST_F(LifecycleTest, thePictureManagerIsReadAfreshAtEveryUse) {
    standIn::addPicture(1, 2, 2, 2, 2);
    // The manager disappears after loading, so a pointer remembered from load time would still
    // lead to a lookup and fail the count below.
    standIn::setPictureManagerPresent(false);
    // False means that the plugin recognised the command as its own, even though it could do
    // nothing with it.
    EXPECT_FALSE(comment("hvx_set_magnification", {1, 5})) << "still the plugin's command";
    EXPECT_EQ(standIn::callCount(Routine::findPicture), 0u) << "no manager at this moment: no lookup";
    standIn::setPictureManagerPresent(true);
    comment("hvx_set_magnification", {1, 5});
    EXPECT_EQ(standIn::picture(1)->targetMagnification, 5) << "the manager is back: the command works";
}

TEST_F(LifecycleTest, aStateStoreThatIsNotThereTakesNoWrite) {
    standIn::addPicture(1, 2, 2, 2, 2);
    standIn::setStateStorePresent(false);
    EXPECT_FALSE(comment("hvx_get_magnification", {1, 3})) << "still the plugin's command";
    EXPECT_FALSE(comment("hvx_is_flipped", {1, 3})) << "still the plugin's command";
    EXPECT_EQ(standIn::callCount(Routine::resizeBuffer), 0u) << "nothing to grow";
}

// One read of a script line's parameter; expected is 0 wherever index lies outside parameters.
struct ParameterCase {
    const char* context;
    std::vector<int32_t> parameters;
    int32_t index;
    int32_t expected;
};

TEST_F(LifecycleTest, scriptParameterReadsOnlyInsideTheParameterArray) {
    // With parameters 11, 22, 33 index 2 reads 33, while 3 and -1 give 0. The most negative index
    // has no positive counterpart, so a range check that negates it would go wrong.
    const ParameterCase cases[] = {
        {"index -1", {11, 22, 33}, -1, 0},
        {"index equal to the count", {11, 22, 33}, 3, 0},
        {"last element", {11, 22, 33}, 2, 33},
        {"first element", {11, 22, 33}, 0, 11},
        {"no parameters", {}, 0, 0},
        {"most negative index", {11}, std::numeric_limits<int32_t>::min(), 0},
    };
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(scriptParameter(standIn::makeScriptLine(1, c.parameters), c.index), c.expected) << "the value read";
    }
    // An array that must not be touched: out of range means no read at all.
    ScriptLine* line = standIn::makeScriptLine(1, {});
    line->parameters = nullptr;
    EXPECT_EQ(scriptParameter(line, 0), 0) << "count 0 with no array";
}

TEST_F(LifecycleTest, aScriptLineOtherThanEraseChangesNothingAndReadsNoParameter) {
    fillBothTables();
    standIn::clearCalls();
    // Takes the direct neighbours of the erase code, its negative and 0, so a comparison that is
    // off by one or ignores the sign is caught.
    for (int32_t code : {0, standIn::erasePictureCode - 1, standIn::erasePictureCode + 1, -standIn::erasePictureCode}) {
        ScriptLine* line = standIn::makeScriptLine(code, {3});
        line->parameters = nullptr;  // reading a parameter would fault
        // The line claims five parameters although it has no array, so a check of the count would
        // not prevent the read; the code has to be tested first.
        line->parameterCount = 5;
        EXPECT_TRUE(onEventCommand(line)) << "code " << code << " is answered true";
    }
    EXPECT_EQ(sheetTable.size(), 1u) << "sheet entry untouched";
    EXPECT_EQ(flipTable.size(), 1u) << "flip entry untouched";
    EXPECT_TRUE(standIn::calls().empty()) << "no host routine";
}

TEST_F(LifecycleTest, eraseOfAPictureNeitherTableKnowsDoesNotLookItUp) {
    fillBothTables();
    standIn::clearCalls();
    // Only pictures 3 and 4 have entries, so 5, -3 and the 0 that stands for a missing parameter
    // must all be turned away by the tables alone.
    EXPECT_TRUE(eraseLine({5})) << "answer true";
    EXPECT_TRUE(eraseLine({-3})) << "negative number";
    EXPECT_TRUE(eraseLine({})) << "no parameters: picture 0";
    EXPECT_TRUE(standIn::calls().empty()) << "findPicture is not called, nothing is freed";
    EXPECT_EQ(sheetTable.count(3), 1u) << "other entries untouched";
    EXPECT_EQ(flipTable.count(4), 1u) << "other entries untouched";
}

TEST_F(LifecycleTest, unloadingForgetsEntriesWithoutFreeingOrRestoringImages) {
    fillBothTables();
    const Picture* flipped = standIn::picture(4);
    const Image* shownImage = flipped->image;
    const Image* shownSecondary = flipped->secondaryImage;
    // Counted after the set-up, so the images made for the sheet and the flip are included and
    // freeing any of them would lower the number.
    const size_t liveImages = standIn::liveImageCount();
    standIn::clearCalls();

    unloadModule();

    EXPECT_TRUE(sheetTable.empty()) << "sheet entries released";
    EXPECT_TRUE(flipTable.empty()) << "flip entries released";
    EXPECT_TRUE(standIn::calls().empty()) << "no image is freed at unload";
    EXPECT_EQ(standIn::liveImageCount(), liveImages) << "every image left to the host";
    EXPECT_EQ(flipped->image, shownImage) << "the flipped picture keeps what it shows";
    EXPECT_EQ(flipped->secondaryImage, shownSecondary) << "the flipped picture keeps what it shows";
    loadModule();  // the fixture unloads again; the stand-in frees what is left
}

TEST_F(LifecycleTest, theErrorBoxHasTheTitleAndStyleOfAStopBoxWithOk) {
    showPluginError("something the author did");
    expectOneErrorBox("something the author did");
}

}  // namespace
