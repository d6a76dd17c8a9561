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

    standIn::clearCalls();
    freeImage(&image);
    EXPECT_EQ(standIn::callCount(standIn::Routine::destroyImage), 0u)
        << "an empty holder is left alone";
}

TEST_F(ImageOpsTest, clearImageZeroesEveryPixelAndNothingBeyond) {
    Image* image = hostImageOf({4, 3, std::vector<uint8_t>(12, 0xAB)});
    clearImage(image);
    EXPECT_EQ(standIn::pixels(image), std::vector<uint8_t>(12, 0)) << "all 12 bytes are 0";
    // Guard bytes around the block are checked when the test ends.
}

struct DrawCase {
    const char* context;
    int32_t x, y, sourceX, sourceY, width, height, transparent;
};

TEST_F(ImageOpsTest, drawImageCopiesTheRectangleSkippingTheTransparentIndex) {
    // Source 4x2 with index 0 and 255 in it; destination 5x3 of ones.
    const Raster source{4, 2, {0, 5, 0, 7, 255, 9, 0, 3}};
    const Raster destination{5, 3, std::vector<uint8_t>(15, 1)};
    const DrawCase cases[] = {
        {"transparent 0 skips index 0", 0, 0, 0, 0, 4, 2, 0},
        {"transparent 256 copies every pixel", 0, 0, 0, 0, 4, 2, 256},
        {"transparent -1 copies every pixel", 0, 0, 0, 0, 4, 2, -1},
        {"transparent 255 skips index 255", 1, 1, 0, 0, 4, 2, 255},
        {"-1 stands for the whole source, not what lies right of sourceX", 0, 0, 1, 0, -1, -1, 256},
        {"-1 by -1 from the origin copies the whole source", 1, 0, 0, 0, -1, -1, 256},
        {"width 0 draws nothing", 0, 0, 0, 0, 0, 2, 256},
        {"height -2 draws nothing", 0, 0, 0, 0, 4, -2, 256},
        {"part of the source row", 2, 2, 1, 1, 2, 1, 0},
        {"clipped at the destination's right and bottom", 3, 2, 0, 0, 4, 2, 256},
        {"clipped at the destination's left and top", -2, -1, 0, 0, 4, 2, 256},
        {"clipped at the source's edges", 0, 0, 2, 1, 4, 4, 256},
        {"negative source position", 1, 1, -1, -1, 3, 3, 256},
        {"wholly outside", 7, 0, 0, 0, 4, 2, 256},
        {"huge sizes cannot overflow", 0, 0, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF, 256},
        {"extreme positions", -0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, 0x7FFFFFFF, 4, 256},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.context);
        Image* from = hostImageOf(source);
        Image* to = hostImageOf(destination);
        drawImage(to, c.x, c.y, from, c.sourceX, c.sourceY, c.width, c.height, c.transparent);
        Raster expected = destination;
        drawModel(expected, c.x, c.y, source, c.sourceX, c.sourceY, c.width, c.height, c.transparent);
        EXPECT_EQ(standIn::pixels(to), expected.pixels) << "the destination as the pixel model leaves it";
        EXPECT_EQ(standIn::pixels(from), source.pixels) << "the source is only read";
    }
}

TEST_F(ImageOpsTest, drawImageOfOneRowWithTransparentZeroKeepsTheDestinationUnderIndexZero) {
    Image* from = hostImageOf({4, 1, {0, 5, 0, 7}});
    Image* to = hostImageOf({4, 1, {1, 1, 1, 1}});
    drawImage(to, 0, 0, from, 0, 0, 4, 1, 0);
    EXPECT_EQ(standIn::pixels(to), (std::vector<uint8_t>{1, 5, 1, 7})) << "(0,5,0,7) over (1,1,1,1)";
}

TEST_F(ImageOpsTest, drawImageMatchesThePixelByPixelReferenceOnRandomRectangles) {
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> size(0, 12), position(-6, 16), span(-2, 16), index(0, 3);
    for (int round = 0; round < 400; ++round) {
        const int32_t sourceWidth = size(random), sourceHeight = size(random);
        const int32_t destinationWidth = size(random), destinationHeight = size(random);
        Raster source{sourceWidth, sourceHeight, std::vector<uint8_t>(sourceWidth * sourceHeight)};
        Raster expected{destinationWidth, destinationHeight, std::vector<uint8_t>(destinationWidth * destinationHeight)};
        for (uint8_t& p : source.pixels) p = static_cast<uint8_t>(index(random) == 0 ? 0 : random());
        for (uint8_t& p : expected.pixels) p = static_cast<uint8_t>(random());
        const int32_t x = position(random), y = position(random);
        const int32_t sourceX = position(random), sourceY = position(random);
        const int32_t width = span(random), height = span(random);
        const int32_t transparent = index(random) == 0 ? 300 : index(random) == 0 ? 255 : 0;

        Image* from = hostImageOf(source);
        Image* to = hostImageOf(expected);
        drawImage(to, x, y, from, sourceX, sourceY, width, height, transparent);
        drawModel(expected, x, y, source, sourceX, sourceY, width, height, transparent);
        SCOPED_TRACE(::testing::Message() << "round " << round << ": " << sourceWidth << "x" << sourceHeight
                                          << " at (" << sourceX << "," << sourceY << ") size " << width << "x"
                                          << height << " to " << destinationWidth << "x" << destinationHeight
                                          << " at (" << x << "," << y << ") transparent " << transparent);
        ASSERT_EQ(standIn::pixels(to), expected.pixels) << "the pixels the model leaves";
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside an image";
    }
}

TEST_F(ImageOpsTest, clearingThenDrawingWithTransparentZeroLeavesExactlyTheSourceRectangle) {
    std::vector<uint8_t> source(6 * 4);
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : 40 + i);
    Image* from = hostImageOf({6, 4, source});
    Image* to = hostImageOf({5, 5, std::vector<uint8_t>(25, 0x77)});
    clearImage(to);
    drawImage(to, 0, 0, from, 2, 1, 3, 2, 0);
    std::vector<uint8_t> expected(25, 0);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 3; ++c) expected[r * 5 + c] = source[(1 + r) * 6 + 2 + c];
    }
    EXPECT_EQ(standIn::pixels(to), expected) << "a plain copy inside the rectangle, 0 elsewhere";
}

TEST_F(ImageOpsTest, copyPaletteCopiesThePaletteOnlyThenAppliesItOnce) {
    Image* from = standIn::newHostImage(2, 2);
    Image* to = standIn::newHostImage(2, 2);
    for (int i = 0; i < 1024; ++i) from->palette[i] = static_cast<uint8_t>(i * 31 + 7);
    std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(to), reinterpret_cast<uint8_t*>(to) + sizeof(Image));
    standIn::clearCalls();

    copyPalette(to, from->palette);

    EXPECT_EQ(std::memcmp(to->palette, from->palette, sizeof to->palette), 0) << "1024 palette bytes";
    const auto* after = reinterpret_cast<const uint8_t*>(to);
    for (size_t i = 0; i < sizeof(Image); ++i) {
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
