// Faults that fuzzing the exports found, each kept as the case that showed it.
#include <cstdint>
#include <string>

#include "pluginFixture.h"

namespace {

using standIn::Routine;

class RegressionTest : public PluginTest {};

// A sheet without width or height is divided by any frame, so the frame size
// was the author's number alone and went straight to setImageSize: a frame of
// 2147483647 x 3 on an empty picture asked the host for a 6-gigapixel image.
TEST_F(RegressionTest, aFrameWhosePixelCountDoesNotFitAnInt32IsRefusedOnAnEmptySheet) {
    struct Case {
        const char* context;
        int32_t width, height, secondaryWidth, secondaryHeight;
        double frameWidth, frameHeight;
    };
    const Case cases[] = {
        {"sheet 0 wide, frame 2147483647 x 3", 0, 3, 0, 0, 2147483647.0, 3},
        {"sheet 0 x 0, frame 65536 x 65536 (wraps to 0 in 32 bits)", 0, 0, 0, 0, 65536, 65536},
        {"sheet 0 high, frame 2 x 1e12 (saturates to 2147483647)", 4, 0, 4, 0, 2, 1e12},
        {"sheet 0 wide, frame 536870912 x 2147483647", 0, 2, 0, 2, 536870912, 2147483647.0},
    };
    int32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        Picture* picture = standIn::addPicture(number, c.width, c.height, c.secondaryWidth, c.secondaryHeight);
        Image* first = picture->image;
        Image* second = picture->secondaryImage;
        standIn::messageBoxes().clear();
        standIn::clearCalls();

        EXPECT_FALSE(comment("hvx_create_sprite_sheet", {double(number), c.frameWidth, c.frameHeight}))
            << "still the plugin's command";

        expectOneErrorBox(standIn::badResolutionText);
        EXPECT_EQ(standIn::callCount(Routine::setImageSize), 0u) << "no image is resized";
        EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "no sheet image is made";
        EXPECT_EQ(sheetTable.count(number), 0u) << "no entry";
        EXPECT_TRUE(picture->image == first && picture->secondaryImage == second &&
                    first->width == c.width && second->height == c.secondaryHeight)
            << "the picture keeps its images as they were";
        ++number;
    }
}

// The sheet's height is the two images' heights added, and its pixel count
// that height times the first image's width; neither was checked, so two tall
// empty images asked the host for a sheet of negative height, and a narrow
// image over a tall empty one for a three-gigapixel sheet.
TEST_F(RegressionTest, aSheetWhoseHeightOrPixelCountDoesNotFitAnInt32IsRefused) {
    struct Case {
        const char* context;
        int32_t width, height, secondaryWidth, secondaryHeight;
        double frameWidth, frameHeight;
    };
    const Case cases[] = {
        {"two 0 x 1500000000 images, frame 1 x 1: height 3000000000", 0, 1500000000, 0, 1500000000, 1, 1},
        {"100 x 100 over 0 x 30000000, frame 100 x 100: 3000010000 pixels", 100, 100, 0, 30000000, 100, 100},
        {"0 x 2147483647 over 0 x 1, frame 1 x 1: height one past the limit", 0, 2147483647, 0, 1, 1, 1},
    };
    int32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        Picture* picture = standIn::addPicture(number, c.width, c.height, c.secondaryWidth, c.secondaryHeight);
        Image* first = picture->image;
        Image* second = picture->secondaryImage;
        standIn::messageBoxes().clear();
        standIn::clearCalls();

        EXPECT_FALSE(comment("hvx_create_sprite_sheet", {double(number), c.frameWidth, c.frameHeight}))
            << "still the plugin's command";

        expectOneErrorBox(standIn::badResolutionText);
        EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "no sheet image is made";
        EXPECT_EQ(standIn::callCount(Routine::setImageSize), 0u) << "no image is resized";
        EXPECT_EQ(sheetTable.count(number), 0u) << "no entry";
        EXPECT_TRUE(picture->image == first && picture->secondaryImage == second &&
                    first->height == c.height && second->height == c.secondaryHeight)
            << "the picture keeps its images as they were";
        ++number;
    }
}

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
