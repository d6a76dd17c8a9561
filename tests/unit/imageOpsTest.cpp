#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "pixels/imageOps.h"
#include "pluginFixture.h"

namespace {

using ImageOpsTest = PluginTest;

TEST_F(ImageOpsTest, createImageGivesAnImageOfTheAskedSizeMadeThroughTheHost) {
    Image* image = createImage(32, 16);
    ASSERT_NE(image, nullptr) << "createImage must give an image";
    EXPECT_TRUE(standIn::madeByPlugin(image)) << "the image comes from constructImage";
    EXPECT_EQ(image->width, 32) << "Image.width";
    EXPECT_EQ(image->height, 16) << "Image.height";
    EXPECT_EQ(standIn::pixels(image).size(), 512u) << "pixels are width x height bytes";
    // The exact count relies on the call record being empty when the test body starts. It is an
    // ASSERT because the next two lines index entries 0 and 1.
    ASSERT_EQ(standIn::calls().size(), 2u) << "constructImage then setImageSize, nothing else";
    EXPECT_EQ(standIn::calls()[0].routine, standIn::Routine::constructImage) << "first call";
    EXPECT_EQ(standIn::calls()[1].routine, standIn::Routine::setImageSize) << "second call";
    freeImage(&image);
}

TEST_F(ImageOpsTest, freeImageDestroysTheImageAndEmptiesTheHolder) {
    Image* image = createImage(4, 4);
    Image* const made = image;
    freeImage(&image);
    EXPECT_EQ(image, nullptr) << "the holder is null afterwards";
    EXPECT_FALSE(standIn::isLiveImage(made)) << "the image no longer exists";

    // Drops what the first free recorded, so the count below belongs only to the second call,
    // whose holder is already null.
    standIn::clearCalls();
    freeImage(&image);
    EXPECT_EQ(standIn::callCount(standIn::Routine::destroyImage), 0u)
        << "an empty holder is left alone";
}

TEST_F(ImageOpsTest, clearImageZeroesEveryPixelAndNothingBeyond) {
    // The block starts as 0xAB throughout, so a pixel that clearImage skipped could not pass for a
    // cleared one.
    Image* image = hostImageOf({4, 3, std::vector<uint8_t>(12, 0xAB)});
    clearImage(image);
    EXPECT_EQ(standIn::pixels(image), std::vector<uint8_t>(12, 0)) << "all 12 bytes are 0";
    // Guard bytes around the block are checked when the test ends.
}

struct DrawCase {
    const char* context;
    Raster source;
};

TEST_F(ImageOpsTest, drawImageCopiesTheWholeSourceKeepingTheDestinationUnderIndexZero) {
    // Destination 5x3 of ones; sources with index 0 in them.
    const Raster destination{5, 3, std::vector<uint8_t>(15, 1)};
    // In the first case row 0 becomes 1,5,1,7,1 and row 1 becomes 255,9,1,3,1, while row 2 keeps
    // its ones. In the clipped case only 5 of 7 columns and 3 of 4 rows land, so all 15 bytes
    // become 9.
    const DrawCase cases[] = {
        {"index 0 keeps the destination, every other index is drawn", {4, 2, {0, 5, 0, 7, 255, 9, 0, 3}}},
        {"clipped at the destination's right and bottom", {7, 4, std::vector<uint8_t>(28, 9)}},
        {"a source without pixels", {0, 3, {}}},
        {"a source without rows", {4, 0, {}}},
        {"one row", {4, 1, {0, 5, 0, 7}}},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.context);
        Image* from = hostImageOf(c.source);
        Image* to = hostImageOf(destination);
        drawImage(to, from);
        Raster expected = destination;
        drawModel(expected, 0, 0, c.source, 0, 0, c.source.width, c.source.height, 0);
        EXPECT_EQ(standIn::pixels(to), expected.pixels) << "the destination as the pixel model leaves it";
        EXPECT_EQ(standIn::pixels(from), c.source.pixels) << "the source is only read";
    }
    // The answer is written out by hand here, so a mistake shared by drawImage and drawModel would
    // still show.
    Image* from = hostImageOf({4, 1, {0, 5, 0, 7}});
    Image* to = hostImageOf({4, 1, {1, 1, 1, 1}});
    drawImage(to, from);
    EXPECT_EQ(standIn::pixels(to), (std::vector<uint8_t>{1, 5, 1, 7})) << "(0,5,0,7) over (1,1,1,1)";
}

TEST_F(ImageOpsTest, drawImageMatchesThePixelByPixelReferenceOnRandomSizes) {
    // The fixed seed repeats the same sequence on every run, so the round number in a failure
    // message is enough to find its case again.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> size(0, 40), index(0, 3);
    for (int round = 0; round < 600; ++round) {
        // Widths run from 0 to 40 and heights from 0 to 6, drawn separately for both images, so
        // empty images and clipping on either axis turn up.
        const int32_t sourceWidth = size(random), sourceHeight = size(random) % 7;
        const int32_t destinationWidth = size(random), destinationHeight = size(random) % 7;
        Raster source{sourceWidth, sourceHeight, std::vector<uint8_t>(sourceWidth * sourceHeight)};
        Raster expected{destinationWidth, destinationHeight, std::vector<uint8_t>(destinationWidth * destinationHeight)};
        // About a quarter of the source is forced to index 0; purely random bytes would hold it
        // only once in 256.
        for (uint8_t& p : source.pixels) p = static_cast<uint8_t>(index(random) == 0 ? 0 : random());
        for (uint8_t& p : expected.pixels) p = static_cast<uint8_t>(random());
        Image* from = hostImageOf(source);
        // expected still holds the untouched destination here. The host image must be made from it
        // before drawModel turns it into the answer.
        Image* to = hostImageOf(expected);
        drawImage(to, from);
        drawModel(expected, 0, 0, source, 0, 0, sourceWidth, sourceHeight, 0);
        SCOPED_TRACE(::testing::Message() << "round " << round << ": " << sourceWidth << "x" << sourceHeight
                                          << " to " << destinationWidth << "x" << destinationHeight);
        ASSERT_EQ(standIn::pixels(to), expected.pixels) << "the pixels the model leaves";
        ASSERT_EQ(standIn::pixels(from), source.pixels) << "the source is only read";
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside an image";
    }
}

TEST_F(ImageOpsTest, copyPaletteCopiesThePaletteOnlyThenAppliesItOnce) {
    Image* from = standIn::newHostImage(2, 2);
    Image* to = standIn::newHostImage(2, 2);
    // The multiplier is odd, so the values (7, 38, 69, ...) run through all 256 bytes before
    // repeating, and a copy shifted by a few bytes does not match.
    for (int i = 0; i < 1024; ++i) from->palette[i] = static_cast<uint8_t>(i * 31 + 7);
    // A byte image of the whole struct, taken before the call, lets the loop below notice a change
    // to any field.
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(to), reinterpret_cast<uint8_t*>(to) + sizeof(Image));
    standIn::clearCalls();

    copyPalette(to, from->palette);

    EXPECT_EQ(std::memcmp(to->palette, from->palette, sizeof to->palette), 0) << "1024 palette bytes";
    const auto* after = reinterpret_cast<const uint8_t*>(to);
    for (size_t i = 0; i < sizeof(Image); ++i) {
        // The palette is the half-open byte range from its offset to offset plus size; the bytes
        // on both sides of it must stay as they were.
        const bool inPalette = i >= offsetof(Image, palette) && i < offsetof(Image, palette) + sizeof(Image::palette);
        if (!inPalette) {
            ASSERT_EQ(after[i], before[i]) << "byte " << i << " outside the palette changed";
        }
    }
    ASSERT_EQ(standIn::calls().size(), 1u) << "one host call";
    EXPECT_EQ(standIn::calls()[0].routine, standIn::Routine::applyPalette) << "applyPalette, after the copy";
    EXPECT_EQ(standIn::calls()[0].arguments[0], standIn::address(to)) << "on the destination";
}

}  // namespace
