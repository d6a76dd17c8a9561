// Scenes in which the game has made an entry stale behind the plugin's back
// and a real host would have the plugin free, write or bring back what is
// not its own: each must leave the game's images as the game shows them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pluginFixture.h"

namespace {

using standIn::Order;
using standIn::Routine;
using standIn::Slot;

class StaleEntriesTest : public PluginTest {};

// Transparency is a mask flag the plugin writes into its copies itself, so
// artwork shown again with transparency off differs from the copies in that
// flag alone; it must not pass for them.
TEST_F(StaleEntriesTest, artworkShownAgainWithAnotherMaskFlagIsNotTakenForTheCopies) {
    const std::vector<uint8_t> symmetric = {1, 2, 2, 1, 3, 4, 4, 3};
    Picture* picture = standIn::addPicture(1, 4, 2, 4, 2);
    picture->maskFlag = 1;
    for (Image* image : {picture->image, picture->secondaryImage}) {
        standIn::setPixels(image, symmetric);
        image->maskFlag = 1;
    }
    const std::vector<uint8_t> palette = paletteOf(picture->image);
    std::copy(palette.begin(), palette.end(), picture->secondaryImage->palette);
    Image* const kept[] = {picture->image, picture->secondaryImage};
    ASSERT_FALSE(comment("hvx_flip_picture", {1}));
    Image* const copies[] = {picture->image, picture->secondaryImage};
    standIn::showNewImages(1, 4, 2, 4, 2, Order::freedFirst);
    ASSERT_TRUE(picture->image == copies[0] && picture->secondaryImage == copies[1]) << "set-up: same addresses";
    for (Image* image : {picture->image, picture->secondaryImage}) {
        standIn::setPixels(image, symmetric);
        std::copy(palette.begin(), palette.end(), image->palette);
        image->maskFlag = 0;  // transparency off
    }
    standIn::clearCalls();

    ASSERT_FALSE(comment("hvx_flip_picture", {1}));

    EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{standIn::address(kept[0]), standIn::address(kept[1])}))
        << "the images kept at the flip are freed, the game's are not";
    EXPECT_TRUE(standIn::madeByPlugin(picture->image) && standIn::madeByPlugin(picture->secondaryImage))
        << "the game's artwork is flipped as a picture never flipped";
    EXPECT_EQ(picture->image->maskFlag, 1) << "with the picture's mask flag";
}

// Two copies of one image look alike; the game shows the same artwork again
// with its two new images in each other's slots. Each image passes for a
// copy on its own, but the picture no longer holds the copies in their slots,
// and a sheet made then, or a step of it, must not make the flip current again
// once the slots are swapped back.
TEST_F(StaleEntriesTest, copiesInEachOthersSlotsMakeTheFlipStaleForGood) {
    Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
    standIn::shareFirstImage(1);
    Image* const kept = picture->image;
    ASSERT_FALSE(comment("hvx_flip_picture", {1}));
    ASSERT_NE(picture->image, picture->secondaryImage) << "set-up: a copy for each slot";
    ASSERT_EQ(standIn::pixels(picture->image), standIn::pixels(picture->secondaryImage)) << "set-up: alike";

    std::swap(picture->image, picture->secondaryImage);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 2, 2}));
    ASSERT_FALSE(comment("hvx_next_frame", {1}));
    std::swap(picture->image, picture->secondaryImage);
    Image* const shown[] = {picture->image, picture->secondaryImage};
    const Raster first = rasterOf(picture->image);

    EXPECT_FALSE(flippedPerHost(1)) << "no longer flipped";
    standIn::clearCalls();
    eraseLine({1});
    EXPECT_TRUE(picture->image == shown[0] && picture->secondaryImage == shown[1]) << "the erase leaves them";
    EXPECT_EQ(rasterOf(picture->image).pixels, first.pixels);
    EXPECT_FALSE(standIn::isLiveImage(kept)) << "the image kept at the flip is freed";
    EXPECT_TRUE(standIn::isLiveImage(shown[0]) && standIn::isLiveImage(shown[1])) << "the picture's are not";
}

// The game shows a new image in one slot at the copy's address; a sheet is
// then made of the picture. The flip must stay stale: the next flip frees
// nothing the picture shows and brings no old artwork back.
TEST_F(StaleEntriesTest, aSheetMadeAfterOneSlotWasShownAnewKeepsTheFlipStale) {
    for (const Slot slot : {Slot::image, Slot::secondaryImage}) {
        SCOPED_TRACE(slot == Slot::image ? "the first slot" : "the second slot");
        startAfresh();
        Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
        Image* const kept[] = {picture->image, picture->secondaryImage};
        ASSERT_FALSE(comment("hvx_flip_picture", {1}));
        Image* const copy = slot == Slot::image ? picture->image : picture->secondaryImage;
        standIn::showNewImage(1, slot, 4, 4, Order::freedFirst);
        ASSERT_EQ(slot == Slot::image ? picture->image : picture->secondaryImage, copy) << "set-up: same address";
        ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 2, 2}));
        Image* const shown[] = {picture->image, picture->secondaryImage};
        standIn::clearCalls();

        ASSERT_FALSE(comment("hvx_flip_picture", {1}));

        EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{standIn::address(kept[0]), standIn::address(kept[1])}))
            << "only the kept images are freed";
        EXPECT_TRUE(standIn::isLiveImage(shown[0]) && standIn::isLiveImage(shown[1]))
            << "the images the picture showed stay";
        EXPECT_TRUE(picture->image != kept[0] && picture->secondaryImage != kept[1]) << "no old artwork back";
        EXPECT_TRUE(hostSawNothingYet());
    }
}

// A host that caches its images can hand the picture an image it showed
// before: one the plugin keeps aside. A stale entry must not free it.
TEST_F(StaleEntriesTest, aKeptImageThePictureShowsAgainIsNotFreed) {
    for (const bool erase : {false, true}) {
        SCOPED_TRACE(erase ? "the erase line" : "the next flip");
        startAfresh();
        Picture* picture = standIn::addPicture(1, 4, 4, 6, 2);
        Image* const kept[] = {picture->image, picture->secondaryImage};
        ASSERT_FALSE(comment("hvx_flip_picture", {1}));
        standIn::showImageAgain(1, Slot::image, kept[0]);
        const Raster first = rasterOf(kept[0]);
        standIn::clearCalls();

        if (erase) {
            eraseLine({1});
        } else {
            ASSERT_FALSE(comment("hvx_flip_picture", {1}));
        }

        EXPECT_EQ(destroyedImages(), std::vector<uint32_t>{standIn::address(kept[1])})
            << "the other kept image is freed, and only it";
        EXPECT_TRUE(standIn::isLiveImage(kept[0])) << "the image the game shows again stays";
        if (erase) {
            EXPECT_EQ(picture->image, kept[0]) << "shown as the game showed it";
            EXPECT_EQ(rasterOf(picture->image).pixels, first.pixels);
        } else {
            EXPECT_EQ(standIn::pixels(picture->image), mirrored(first.pixels, 4, 4)) << "flipped as new artwork";
        }
        EXPECT_TRUE(hostSawNothingYet()) << "nothing read or freed twice";
    }
}

// Any frame divides a picture 0 pixels wide or high, so there the frame size
// is the author's number alone: a frame of more than 4096 x 4096 pixels is
// refused before the host is asked for anything.
TEST_F(StaleEntriesTest, framesOfMoreThan4096By4096PixelsAreRefused) {
    struct Row {
        const char* context;
        double width, height;
        bool made;
    };
    const Row rows[] = {
        {"4096 x 4096", 4096, 4096, true},
        {"16,777,216 x 1", 16777216, 1, true},
        {"4096 x 4097", 4096, 4097, false},
        {"40000 x 40000, a typo", 40000, 40000, false},
        {"the int32 limit squared", 2147483647, 2147483647, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        startAfresh();
        standIn::addPicture(1, 0, 0, 0, 0);
        standIn::clearCalls();
        comment("hvx_create_sprite_sheet", {1, row.width, row.height});
        EXPECT_EQ(sheetFor(1) != nullptr, row.made);
        if (!row.made) {
            expectOneErrorBox(standIn::badResolutionText);
            EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "no image asked for";
            EXPECT_EQ(standIn::callCount(Routine::setImageSize), 0u) << "none resized";
        }
    }
}

}  // namespace
