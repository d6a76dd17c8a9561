#include <cmath>
#include <string>

#include "commandNames.h"
#include "pluginFixture.h"

namespace {

using standIn::commandNames;

using DispatcherTest = PluginTest;
using standIn::Routine;

TEST_F(DispatcherTest, everyCommandNameIsThePluginsAndIsAnsweredFalse) {
    standIn::addPicture(1, 4, 4, 4, 4);
    for (const char* name : commandNames) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(comment(name, {1, 2, 2, 2, 2})) << "answered false: the comment is the plugin's";
    }
}

TEST_F(DispatcherTest, namesThatOnlyResembleACommandAreNotThePlugins) {
    standIn::addPicture(1, 4, 4, 4, 4);
    // Near misses of real names: other case, a blank at either end, a letter short or over, a bare
    // prefix, the empty name. Picture 1 exists, so a handler picked by mistake would have
    // something to work on.
    const char* names[] = {
        "HVX_SET_COLOR", "Hvx_set_color", "hvx_set_color ", " hvx_set_color", "hvx_set_colo",
        "hvx_set_colorr", "hvx_", "hvx_flip", "hvx_unknown_command", "", "show picture",
        "hvx_destroy_sprite_sheets", "hvx_destroy_sprite_sheet_",
    };
    for (const char* name : names) {
        SCOPED_TRACE("'" + std::string(name) + "'");
        EXPECT_TRUE(comment(name, {1, 2, 2, 2, 2})) << "answered true: not the plugin's";
    }
    EXPECT_TRUE(standIn::calls().empty()) << "no handler ran";
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "nothing is shown";
}

TEST_F(DispatcherTest, aNameFillingTheWholeFieldWithoutATerminatorMatchesNothing) {
    ParsedComment* record = standIn::makeComment("", {});
    // Overwrites the terminator too, so nothing inside the field ends the name.
    for (char& c : record->name) c = 'h';
    EXPECT_TRUE(onComment(nullptr, record)) << "an unterminated name is no command";
    ParsedComment* prefixed = standIn::makeComment("", {});
    const std::string longName = std::string("hvx_set_color") + std::string(150, 'x');
    // copy writes no terminator, hence the next line: 13 + 150 = 163 characters, with the zero at
    // index 163.
    longName.copy(prefixed->name, longName.size());
    prefixed->name[longName.size()] = '\0';
    EXPECT_TRUE(onComment(nullptr, prefixed)) << "a command name with more behind it";
}

TEST_F(DispatcherTest, theFirstAndTheLastNameRunTheirHandlers) {
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    EXPECT_FALSE(comment("hvx_set_color", {1, 10, 20, 30, 40})) << "colour setter";
    EXPECT_EQ(picture->targetColor[3], 40) << "parameter 4 reached the colour setter";

    comment("hvx_create_sprite_sheet", {1, 2, 2});
    // Without this check the final count of 0 would also hold if no sheet had ever been made.
    ASSERT_EQ(sheetTable.count(1), 1u) << "setup: sheet made";
    EXPECT_FALSE(comment("hvx_destroy_sprite_sheet", {1})) << "last name compared";
    EXPECT_EQ(sheetTable.count(1), 0u) << "its handler dropped the sheet";
}

TEST_F(DispatcherTest, aCommandThatShowsAnErrorIsStillAnsweredFalse) {
    standIn::addPicture(1, 4, 4, 4, 4);
    EXPECT_FALSE(comment("hvx_next_frame", {1})) << "answered false";
    ASSERT_EQ(standIn::messageBoxes().size(), 1u) << "the handler showed its error";
}

TEST_F(DispatcherTest, pictureNumbersAreTruncatedTowardZero) {
    // Beyond the int32 range the number stops at the nearest limit, so 1e12 becomes 2147483647.
    const struct {
        double number;
        int32_t expected;
    } cases[] = {{3.9, 3}, {-3.9, -3}, {0.5, 0}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "picture number " << c.number);
        standIn::clearCalls();
        comment("hvx_set_effect_strength", {c.number, 1});
        const auto lookups = standIn::callsTo(Routine::findPicture);
        ASSERT_EQ(lookups.size(), 1u) << "one lookup";
        EXPECT_EQ(static_cast<int32_t>(lookups[0].arguments[1]), c.expected) << "the number looked up";
    }
    standIn::clearCalls();
    comment("hvx_set_effect_strength", {std::nan(""), 1});
    ASSERT_EQ(standIn::callsTo(Routine::findPicture).size(), 1u) << "NaN";
    EXPECT_EQ(standIn::callsTo(Routine::findPicture)[0].arguments[1], 0u) << "NaN addresses picture 0";
}

}  // namespace
