// The fast pixel kernels against their plain byte-at-a-time versions, and the
// image operations built on them against a pixel-by-pixel model, on random
// sizes, rectangles and data. The kernels run in blocks that touch an
// inaccessible page on one side, so a vector load or store that strays past a
// block faults instead of passing unseen; the operations run on the stand-in's
// guarded images.

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "effects/flipTable.h"
#include "fencedPage.h"
#include "pixels/imageOps.h"
#include "pixels/pixelKernels.h"
#include "pluginFixture.h"

namespace {

// Pixels of which about share in 4 are `common` (the low byte of the
// transparent index under test) and the rest random.
std::vector<uint8_t> randomBytes(std::mt19937& random, size_t count, int share, uint8_t common) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = random() % 4 < static_cast<unsigned>(share) ? common : static_cast<uint8_t>(random());
    return bytes;
}

// Transparent indices: in range, at its ends, and outside it, including ones
// whose low byte is a pixel value (a kernel that compares only the low byte
// skips those pixels).
int32_t pickTransparent(std::mt19937& random, uint8_t present) {
    const int32_t choices[] = {0,
                               255,
                               present,
                               -1,
                               256,
                               256 + present,
                               -256 + present,
                               std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max()};
    return choices[random() % (sizeof choices / sizeof choices[0])];
}

std::string firstDifference(const uint8_t* actual, const uint8_t* expected, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (actual[i] != expected[i]) {
            std::ostringstream text;
            text << "byte " << i << " is " << int(actual[i]) << ", the plain version gives " << int(expected[i]);
            return text.str();
        }
    }
    return "";
}

struct Pair {
    FencedPage fast, plain;
    bool usable() const { return fast.usable() && plain.usable(); }
};

// The entry point the plugin calls and each version it may choose, so that
// the one this processor does not pick is still checked. The SSSE3 ones can
// only run where the processor has it.
template <typename Function>
struct Kernel {
    const char* name;
    Function* run;
};

template <typename Function>
std::vector<Kernel<Function>> versions(const char* name, Function* chosen, Function* sse2, Function* ssse3) {
    std::vector<Kernel<Function>> kernels = {{name, chosen}, {"SSE2", sse2}};
    if (__builtin_cpu_supports("ssse3")) kernels.push_back({"SSSE3", ssse3});
    return kernels;
}

TEST(KernelDifferentialTest, blendRowsMatchesThePlainLoopForEveryWidthAndIndex) {
    std::mt19937 random(5001);
    Pair destination, source;
    ASSERT_TRUE(destination.usable() && source.usable()) << "fenced pages could not be mapped";
    for (int round = 0; round < 6000; ++round) {
        const int32_t width = random() % 41, height = random() % 6;
        const int32_t toStride = width + random() % 5, fromStride = width + random() % 5;
        // Blocks end right after the last row's rectangle, so nothing follows it.
        const size_t toSize = height == 0 ? 0 : size_t(height - 1) * toStride + width;
        const size_t fromSize = height == 0 ? 0 : size_t(height - 1) * fromStride + width;
        const uint8_t present = static_cast<uint8_t>(random());
        const int32_t transparent = pickTransparent(random, present);
        const std::vector<uint8_t> before = randomBytes(random, toSize, 0, 0);
        const std::vector<uint8_t> pixels = randomBytes(random, fromSize, random() % 5, static_cast<uint8_t>(transparent));
        const bool upper = random() % 2 == 0;

        uint8_t* fastTo = destination.fast.place(before, upper);
        uint8_t* plainTo = destination.plain.place(before, upper);
        const uint8_t* fastFrom = source.fast.place(pixels, !upper);
        const uint8_t* plainFrom = source.plain.place(pixels, !upper);
        blendRows(fastTo, toStride, fastFrom, fromStride, width, height, transparent);
        blendRowsPlain(plainTo, toStride, plainFrom, fromStride, width, height, transparent);

        const std::string context = "round " + std::to_string(round) + ": " + std::to_string(width) + "x" +
                                    std::to_string(height) + " strides " + std::to_string(toStride) + "/" +
                                    std::to_string(fromStride) + " transparent " + std::to_string(transparent);
        SCOPED_TRACE(context);
        ASSERT_EQ(firstDifference(fastTo, plainTo, toSize), "") << "the bytes the plain version leaves";
        ASSERT_EQ(std::memcmp(fastFrom, pixels.data(), fromSize), 0) << "the source is only read";
    }
}

TEST(KernelDifferentialTest, mirrorRowsMatchesThePlainLoopForEveryWidth) {
    using Function = void(uint8_t*, const uint8_t*, int32_t, int32_t);
    const auto kernels = versions<Function>("mirrorRows", mirrorRows, mirrorRowsSse2, mirrorRowsSsse3);

    std::mt19937 random(5002);
    Pair destination, source;
    ASSERT_TRUE(destination.usable() && source.usable()) << "fenced pages could not be mapped";
    for (int round = 0; round < 3500; ++round) {
        // Every width up to 40, then wide rows, where the main loop runs long.
        const int32_t width = round < 3000 ? random() % 41 : 41 + random() % 660, height = random() % 6;
        const size_t size = size_t(width) * height;
        const std::vector<uint8_t> before = randomBytes(random, size, 0, 0);
        const std::vector<uint8_t> pixels = randomBytes(random, size, 1, 0);
        const bool upper = random() % 2 == 0;

        uint8_t* plainTo = destination.plain.place(before, upper);
        const uint8_t* plainFrom = source.plain.place(pixels, !upper);
        mirrorRowsPlain(plainTo, plainFrom, width, height);
        for (const auto& kernel : kernels) {
            uint8_t* fastTo = destination.fast.place(before, upper);
            const uint8_t* fastFrom = source.fast.place(pixels, !upper);
            kernel.run(fastTo, fastFrom, width, height);

            const std::string context = std::string(kernel.name) + ", round " + std::to_string(round) + ": " +
                                        std::to_string(width) + "x" + std::to_string(height);
            SCOPED_TRACE(context);
            ASSERT_EQ(firstDifference(fastTo, plainTo, size), "") << "the bytes the plain version leaves";
            ASSERT_EQ(std::memcmp(fastFrom, pixels.data(), size), 0) << "the source is only read";
        }
    }
}

// A block of width x height bytes and a rectangle inside it, possibly empty,
// touching any edge, with the source of the rectangle (rows fromStride
// apart): what zeroAroundCopy and its mirrored twin are given.
struct RectangleCase {
    int32_t width, height, left, right, top, bottom, fromStride;
    std::vector<uint8_t> before, pixels;
    bool upper;  // the block against the upper fence, the source against the lower

    size_t size() const { return size_t(width) * height; }
    std::string context() const {
        return std::to_string(width) + "x" + std::to_string(height) + " rectangle [" + std::to_string(left) + "," +
               std::to_string(right) + ")x[" + std::to_string(top) + "," + std::to_string(bottom) + ")";
    }
};

RectangleCase randomRectangle(std::mt19937& random, int32_t width) {
    RectangleCase c{};
    c.width = width;
    c.height = random() % 6;
    c.left = width == 0 ? 0 : random() % (width + 1);
    c.right = c.left + (width == c.left ? 0 : random() % (width - c.left + 1));
    c.top = c.height == 0 ? 0 : random() % (c.height + 1);
    c.bottom = c.top + (c.height == c.top ? 0 : random() % (c.height - c.top + 1));
    const int32_t columns = c.right - c.left, rows = c.bottom - c.top;
    c.fromStride = columns + random() % 4;
    const size_t fromSize = rows == 0 ? 0 : size_t(rows - 1) * c.fromStride + columns;
    c.before = randomBytes(random, c.size(), 0, 0);
    c.pixels = randomBytes(random, fromSize, random() % 5, 0);
    c.upper = random() % 2 == 0;
    return c;
}

TEST(KernelDifferentialTest, zeroAroundCopyAndZeroBytesMatchThePlainVersions) {
    std::mt19937 random(5003);
    Pair destination, source;
    ASSERT_TRUE(destination.usable() && source.usable()) << "fenced pages could not be mapped";
    for (int round = 0; round < 4000; ++round) {
        const RectangleCase c = randomRectangle(random, random() % 41);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + c.context());

        uint8_t* fastTo = destination.fast.place(c.before, c.upper);
        uint8_t* plainTo = destination.plain.place(c.before, c.upper);
        const uint8_t* fastFrom = source.fast.place(c.pixels, !c.upper);
        const uint8_t* plainFrom = source.plain.place(c.pixels, !c.upper);
        zeroAroundCopy(fastTo, c.width, c.height, fastFrom, c.fromStride, c.left, c.right, c.top, c.bottom);
        zeroAroundCopyPlain(plainTo, c.width, c.height, plainFrom, c.fromStride, c.left, c.right, c.top, c.bottom);
        ASSERT_EQ(firstDifference(fastTo, plainTo, c.size()), "")
            << "zeroAroundCopy: the bytes the plain version leaves";

        fastTo = destination.fast.place(c.before, c.upper);
        plainTo = destination.plain.place(c.before, c.upper);
        zeroBytes(fastTo, c.size());
        zeroBytesPlain(plainTo, c.size());
        ASSERT_EQ(firstDifference(fastTo, plainTo, c.size()), "") << "zeroBytes: the bytes the plain version leaves";
    }
}

TEST(KernelDifferentialTest, zeroAroundMirroredCopyMatchesThePlainVersionForEveryWidth) {
    using Function = void(uint8_t*, int32_t, int32_t, const uint8_t*, ptrdiff_t, int32_t, int32_t, int32_t, int32_t);
    const auto kernels = versions<Function>("zeroAroundMirroredCopy", zeroAroundMirroredCopy,
                                            zeroAroundMirroredCopySse2, zeroAroundMirroredCopySsse3);
    std::mt19937 random(5008);
    Pair destination, source;
    ASSERT_TRUE(destination.usable() && source.usable()) << "fenced pages could not be mapped";
    for (int round = 0; round < 4000; ++round) {
        // Every width up to 40, then wide rows, where the main loop runs long.
        const RectangleCase c = randomRectangle(random, round < 3500 ? random() % 41 : 41 + random() % 400);
        SCOPED_TRACE("round " + std::to_string(round) + ": " + c.context());

        uint8_t* plainTo = destination.plain.place(c.before, c.upper);
        const uint8_t* plainFrom = source.plain.place(c.pixels, !c.upper);
        zeroAroundMirroredCopyPlain(plainTo, c.width, c.height, plainFrom, c.fromStride, c.left, c.right, c.top,
                                    c.bottom);
        for (const auto& kernel : kernels) {
            uint8_t* fastTo = destination.fast.place(c.before, c.upper);
            const uint8_t* fastFrom = source.fast.place(c.pixels, !c.upper);
            kernel.run(fastTo, c.width, c.height, fastFrom, c.fromStride, c.left, c.right, c.top, c.bottom);
            ASSERT_EQ(firstDifference(fastTo, plainTo, c.size()), "") << kernel.name;
            ASSERT_EQ(std::memcmp(fastFrom, c.pixels.data(), c.pixels.size()), 0)
                << kernel.name << ": the source is only read";
        }
    }
}

TEST(KernelDifferentialTest, reverseRowOrderMatchesThePlainLoopForEveryWidth) {
    std::mt19937 random(5009);
    Pair destination, source;
    ASSERT_TRUE(destination.usable() && source.usable()) << "fenced pages could not be mapped";
    for (int round = 0; round < 3000; ++round) {
        const int32_t width = round < 2500 ? random() % 41 : 41 + random() % 660, height = random() % 6;
        const size_t size = size_t(width) * height;
        const std::vector<uint8_t> before = randomBytes(random, size, 0, 0);
        const std::vector<uint8_t> pixels = randomBytes(random, size, 1, 0);
        const bool upper = random() % 2 == 0;

        uint8_t* plainTo = destination.plain.place(before, upper);
        uint8_t* fastTo = destination.fast.place(before, upper);
        const uint8_t* plainFrom = source.plain.place(pixels, !upper);
        const uint8_t* fastFrom = source.fast.place(pixels, !upper);
        reverseRowOrderPlain(plainTo, plainFrom, width, height);
        reverseRowOrder(fastTo, fastFrom, width, height);
        const std::string context = "round " + std::to_string(round) + ": " + std::to_string(width) + "x" +
                                    std::to_string(height);
        ASSERT_EQ(firstDifference(fastTo, plainTo, size), "") << context;
        ASSERT_EQ(std::memcmp(fastFrom, pixels.data(), size), 0) << context << ": the source is only read";
    }
}

TEST(KernelDifferentialTest, inPlaceMirrorsMatchThePlainLoopsForEveryWidth) {
    using Function = void(uint8_t*, int32_t, int32_t);
    struct Mirror {
        const char* name;
        Function* plain;
        std::vector<Kernel<Function>> kernels;
    };
    const Mirror mirrors[] = {
        {"left to right", mirrorRowsInPlacePlain,
         versions<Function>("mirrorRowsInPlace", mirrorRowsInPlace, mirrorRowsInPlaceSse2, mirrorRowsInPlaceSsse3)},
        {"top to bottom", reverseRowOrderInPlacePlain, {{"reverseRowOrderInPlace", reverseRowOrderInPlace}}},
    };
    std::mt19937 random(5010);
    Pair block;
    ASSERT_TRUE(block.usable()) << "fenced pages could not be mapped";
    for (const Mirror& mirror : mirrors) {
        for (int round = 0; round < 3000; ++round) {
            const int32_t width = round < 2500 ? random() % 41 : 41 + random() % 660, height = random() % 6;
            const size_t size = size_t(width) * height;
            const std::vector<uint8_t> pixels = randomBytes(random, size, 1, 0);
            const bool upper = random() % 2 == 0;

            uint8_t* plain = block.plain.place(pixels, upper);
            mirror.plain(plain, width, height);
            for (const auto& kernel : mirror.kernels) {
                uint8_t* fast = block.fast.place(pixels, upper);
                kernel.run(fast, width, height);
                ASSERT_EQ(firstDifference(fast, plain, size), "")
                    << mirror.name << ", " << kernel.name << ", round " << round << ": " << width << "x" << height;
            }
        }
    }
}

// ------------------------------------------------------------ the operations

using OperationDifferentialTest = PluginTest;

Raster randomRaster(std::mt19937& random, int32_t maxWidth, int32_t maxHeight, int share, uint8_t common) {
    Raster raster{int32_t(random() % (maxWidth + 1)), int32_t(random() % (maxHeight + 1)), {}};
    raster.pixels = randomBytes(random, size_t(raster.width) * raster.height, share, common);
    return raster;
}

TEST_F(OperationDifferentialTest, drawImageMatchesThePixelModelWithClippingAndAnyIndex) {
    std::mt19937 random(5004);
    for (int round = 0; round < 1500; ++round) {
        const uint8_t present = static_cast<uint8_t>(random());
        const int32_t transparent = pickTransparent(random, present);
        const Raster source = randomRaster(random, 44, 6, random() % 5, static_cast<uint8_t>(transparent));
        Raster expected = randomRaster(random, 44, 6, 0, 0);
        // Positions and sizes that reach past every edge, and -1 for "all".
        const int32_t x = int32_t(random() % 56) - 8, y = int32_t(random() % 10) - 2;
        const int32_t sourceX = int32_t(random() % 56) - 8, sourceY = int32_t(random() % 10) - 2;
        const int32_t width = random() % 8 == 0 ? -1 : int32_t(random() % 43) - 1;
        const int32_t height = random() % 8 == 0 ? -1 : int32_t(random() % 8) - 1;

        Image* from = hostImageOf(source);
        Image* to = hostImageOf(expected);
        drawImage(to, x, y, from, sourceX, sourceY, width, height, transparent);
        drawModel(expected, x, y, source, sourceX, sourceY, width, height, transparent);

        std::ostringstream context;
        context << "round " << round << ": " << width << "x" << height << " from (" << sourceX << "," << sourceY
                << ") of " << source.width << "x" << source.height << " to (" << x << "," << y << ") of "
                << expected.width << "x" << expected.height << ", transparent " << transparent;
        SCOPED_TRACE(context.str());
        ASSERT_EQ(standIn::pixels(to), expected.pixels) << "the pixels the model leaves";
        ASSERT_EQ(standIn::pixels(from), source.pixels) << "the source is only read";
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside an image";
    }
}

TEST_F(OperationDifferentialTest, drawImageWithinOneImageKeepsThePlainLoopsByteOrder) {
    std::mt19937 random(5005);
    for (int round = 0; round < 300; ++round) {
        Raster expected = randomRaster(random, 40, 6, 1, 0);
        const int32_t x = int32_t(random() % 12) - 4, y = int32_t(random() % 4) - 1;
        const int32_t sourceX = int32_t(random() % 12) - 4, sourceY = int32_t(random() % 4) - 1;
        const int32_t width = int32_t(random() % 41), height = int32_t(random() % 6);
        const int32_t transparent = random() % 2 == 0 ? 0 : 256;

        Image* image = hostImageOf(expected);
        drawImage(image, x, y, image, sourceX, sourceY, width, height, transparent);
        drawModel(expected, x, y, expected, sourceX, sourceY, width, height, transparent);
        SCOPED_TRACE(::testing::Message() << "round " << round << ": " << width << "x" << height << " from ("
                                          << sourceX << "," << sourceY << ") to (" << x << "," << y << ") of "
                                          << expected.width << "x" << expected.height);
        ASSERT_EQ(standIn::pixels(image), expected.pixels) << "the pixels the model leaves";
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside the image";
    }
}

TEST_F(OperationDifferentialTest, clearAndDrawEqualsClearingThenDrawingWithIndexZero) {
    std::mt19937 random(5006);
    for (int round = 0; round < 1500; ++round) {
        // Cells anywhere, partly or wholly off the sheet, larger or smaller
        // than the picture's image; index 0 inside cells.
        const Raster sheet = randomRaster(random, 44, 8, random() % 4, 0);
        Raster expected = randomRaster(random, 44, 8, 0, 0);
        const int32_t cellX = int32_t(random() % 60) - 10, cellY = int32_t(random() % 12) - 3;
        const int32_t width = random() % 10 == 0 ? -1 : int32_t(random() % 44) - 1;
        const int32_t height = random() % 10 == 0 ? -1 : int32_t(random() % 10) - 1;

        Image* from = hostImageOf(sheet);
        Image* to = hostImageOf(expected);
        clearAndDraw(to, from, cellX, cellY, width, height);
        std::fill(expected.pixels.begin(), expected.pixels.end(), 0);
        drawModel(expected, 0, 0, sheet, cellX, cellY, width, height, 0);

        std::ostringstream context;
        context << "round " << round << ": cell " << width << "x" << height << " at (" << cellX << "," << cellY
                << ") of " << sheet.width << "x" << sheet.height << " into " << expected.width << "x"
                << expected.height;
        SCOPED_TRACE(context.str());
        ASSERT_EQ(standIn::pixels(to), expected.pixels) << "the pixels the model leaves";
        ASSERT_EQ(standIn::pixels(from), sheet.pixels) << "the sheet is only read";
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside an image";
    }

    // Into itself: clearing first leaves nothing but zeros to draw.
    Image* image = hostImageOf(randomRaster(random, 20, 4, 0, 0));
    clearAndDraw(image, image, 0, 0, -1, -1);
    EXPECT_EQ(standIn::pixels(image), std::vector<uint8_t>(size_t(image->width) * image->height, 0))
        << "an image drawn into itself after clearing";
}

TEST_F(OperationDifferentialTest, clearAndDrawMirroredShowsTheCellTurnedWithinTheFrame) {
    std::mt19937 random(5011);
    for (int round = 0; round < 1500; ++round) {
        // Cells anywhere, partly or wholly off the sheet on any side, larger
        // or smaller than the picture's image; index 0 inside cells.
        const Raster sheet = randomRaster(random, 44, 8, random() % 4, 0);
        Raster expected = randomRaster(random, 44, 8, 0, 0);
        const int32_t cellX = int32_t(random() % 60) - 10, cellY = int32_t(random() % 12) - 3;
        const int32_t width = int32_t(random() % 46) - 1, height = int32_t(random() % 11) - 1;
        SCOPED_TRACE(::testing::Message() << "round " << round << ": cell " << width << "x" << height << " at ("
                                          << cellX << "," << cellY << ") of " << sheet.width << "x" << sheet.height
                                          << " into " << expected.width << "x" << expected.height);

        Image* from = hostImageOf(sheet);
        Image* to = hostImageOf(expected);
        clearAndDrawMirrored(to, from, cellX, cellY, width, height);
        // The model: frame pixel (x, y), index 0 outside the sheet, to
        // (width - 1 - x, y) of the cleared image where that lies inside it.
        std::fill(expected.pixels.begin(), expected.pixels.end(), 0);
        for (int64_t y = 0; y < height; ++y) {
            for (int64_t x = 0; x < width; ++x) {
                const int64_t toX = width - 1 - x, fromX = cellX + x, fromY = cellY + y;
                if (toX >= expected.width || y >= expected.height) continue;
                if (fromX < 0 || fromY < 0 || fromX >= sheet.width || fromY >= sheet.height) continue;
                expected.pixels[y * expected.width + toX] = sheet.pixels[fromY * sheet.width + fromX];
            }
        }

        ASSERT_EQ(standIn::pixels(to), expected.pixels) << "the cell, mirrored within the frame, on a cleared image";
        ASSERT_EQ(standIn::pixels(from), sheet.pixels) << "the sheet is only read";
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside an image";
    }
}

TEST_F(OperationDifferentialTest, upsideDownCopyAndTheInPlaceMirrorsTurnEveryImage) {
    std::mt19937 random(5012);
    for (int32_t width = 0; width <= 40; ++width) {
        const int32_t height = width % 5;
        const Raster source{width, height, randomBytes(random, size_t(width) * height, 1, 0)};
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        Image* from = hostImageOf(source);
        Image* copy = upsideDownCopy(from, 7);
        EXPECT_EQ(standIn::pixels(copy), upsideDown(source.pixels, width, height)) << "upsideDownCopy";
        EXPECT_EQ(standIn::pixels(from), source.pixels) << "the source is only read";
        turnUpsideDownInPlace(from);
        EXPECT_EQ(standIn::pixels(from), upsideDown(source.pixels, width, height)) << "turnUpsideDownInPlace";
        standIn::setPixels(from, source.pixels);
        mirrorInPlace(from);
        EXPECT_EQ(standIn::pixels(from), mirrored(source.pixels, width, height)) << "mirrorInPlace";
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside an image";
        freeImage(&copy);
    }
}

TEST_F(OperationDifferentialTest, mirroredCopyReversesEveryRowForEveryWidth) {
    std::mt19937 random(5007);
    for (int32_t width = 0; width <= 40; ++width) {
        const int32_t height = 1 + width % 4;
        const Raster source{width, height, randomBytes(random, size_t(width) * height, 1, 0)};
        Image* from = hostImageOf(source);
        Image* copy = mirroredCopy(from, 7);
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        ASSERT_EQ(standIn::pixels(copy), mirrored(source.pixels, width, height)) << "every row reversed";
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside an image";
        freeImage(&copy);
    }
}

}  // namespace
