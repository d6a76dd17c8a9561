// Faults that fuzzing the exports found, each kept as the case that showed it:
// what the mends must still accept. The sheets they refused are rows of the
// sprite sheet tests' table of frames that cannot cut the sheet.
#include <cstdint>

#include "pluginFixture.h"

namespace {

class RegressionTest : public PluginTest {};

// A sheet at the limit itself is still made: 0 x 2147483647 alone, 1 x 1 frames.
TEST_F(RegressionTest, aSheetWhoseHeightIsExactlyTheInt32LimitIsStillMade) {
    standIn::addPicture(1, 0, 2147483646, 0, 1);
    EXPECT_FALSE(comment("hvx_create_sprite_sheet", {1, 1, 1})) << "answer";
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "height 2147483647 fits";
    ASSERT_EQ(sheetTable.count(1), 1u) << "the sheet is made";
    EXPECT_EQ(sheetTable.at(1).sheetImage->height, 2147483647) << "the sheet has the two heights added";
}

// The largest frame that still fits stays accepted on an empty sheet: the
// limit refuses only what no host could be asked for.
TEST_F(RegressionTest, aLargeFrameThatFitsAnInt32IsStillCutFromAnEmptySheet) {
    Picture* picture = standIn::addPicture(1, 0, 0, 0, 0);
    EXPECT_FALSE(comment("hvx_create_sprite_sheet", {1, 4096, 1024})) << "answer";
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "4096 x 1024 on a 0 x 0 sheet divides";
    EXPECT_EQ(sheetTable.count(1), 1u) << "the sheet is made";
    EXPECT_TRUE(picture->image->width == 4096 && picture->image->height == 1024) << "resized to the frame";
}

}  // namespace
