// Every table of fast pixel kernels this processor can run against the plain
// byte-at-a-time references, and the
// image operations built on them against a pixel-by-pixel model, on random
// sizes, rectangles and data. The kernels run in blocks that touch an
// inaccessible page on one side, so a vector load or store that strays past a
// block faults instead of passing unseen; the operations run on the stand-in's
// guarded images.

#include <algorithm>
#include <cstdint>
#include <cstring>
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
    // A share of 0 never picks common and a share of 4 picks it every time, so callers that pass
    // random() % 5 cover both extremes. At share 1 about one byte in four is common, besides the
    // few that come out equal by chance.
    for (uint8_t& b : bytes) b = random() % 4 < static_cast<unsigned>(share) ? common : static_cast<uint8_t>(random());
    return bytes;
}

// Returns an empty string when the blocks agree, so a test can compare the result with "" and a
// failure prints the first differing byte. A count of 0 reads neither block. The casts to int make
// the bytes print as numbers instead of characters.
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

// One fenced page for the kernel under test and one for the plain version, so both results exist
// side by side and can be compared. Tests assert usable() before they place anything.
struct Pair {
    FencedPage fast, plain;
    bool usable() const { return fast.usable() && plain.usable(); }
};

// A width for round `round` of `rounds`: every width up to 40 first, then
// wide rows, where the main loops run long.
int32_t widthFor(std::mt19937& random, int round, int rounds) {
    // With 3600 rounds the first 3000 draw widths from 0 to 40 and the last 600 draw widths from
    // 41 to 700.
    return round < rounds * 5 / 6 ? int32_t(random() % 41) : int32_t(41 + random() % 660);
}

TEST(KernelDifferentialTest, theImageOperationsUseTheBestTableThisProcessorCanRun) {
    const RunnableKernels runnable = runnableKernels();
    const bool ssse3 = __builtin_cpu_supports("ssse3");
    // The compiler's own test also asks whether the system saves the YMM
    // registers.
    const bool avx2 = ssse3 && __builtin_cpu_supports("avx2");
    const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    ASSERT_EQ(runnable.count, avx512 ? 4 : avx2 ? 3 : ssse3 ? 2 : 1)
        << "SSE2 always, SSSE3 where the processor has it, AVX2 where it has that too, then AVX-512";
    EXPECT_EQ(runnable.tables[0], &kernelsSse2) << "the first runnable table";
    EXPECT_EQ(&pixelKernels(), avx512 ? &kernelsAvx512
                               : avx2 ? &kernelsAvx2
                               : ssse3 ? &kernelsSsse3
                                       : &kernelsSse2)
        << "the table the operations use";
}

// Each round runs the plain version once, then gives every runnable table the same starting bytes
// and the same source, and requires the same result.
TEST(KernelDifferentialTest, blendRowsMatchesThePlainLoopForEveryWidth) {
    std::mt19937 random(5001);
    Pair destination, source;
    ASSERT_TRUE(destination.usable() && source.usable()) << "fenced pages could not be mapped";
    for (int round = 0; round < 6000; ++round) {
        const int32_t width = random() % 41, height = random() % 6;
        // Strides exceed the width by 0 to 4 bytes, independently for each side. The gaps between
        // the destination's rows are part of the compared block, so a kernel that writes into them
        // fails.
        const int32_t toStride = width + random() % 5, fromStride = width + random() % 5;
        // Blocks end right after the last row's rectangle, so nothing follows it.
        const size_t toSize = height == 0 ? 0 : size_t(height - 1) * toStride + width;
        // The last row counts only its width: width 5, height 3 and stride 7 take 2 x 7 + 5 = 19
        // bytes. Height 0 is handled apart because height - 1 would be -1, which wraps as a
        // size_t.
        const size_t fromSize = height == 0 ? 0 : size_t(height - 1) * fromStride + width;
        const std::vector<uint8_t> before = randomBytes(random, toSize, 0, 0);
        // The share of forced zeros changes from round to round, from none to the whole source, so
        // long runs of index 0 occur as well as scattered ones.
        const std::vector<uint8_t> pixels = randomBytes(random, fromSize, random() % 5, 0);
        const bool upper = random() % 2 == 0;

        uint8_t* plainTo = destination.plain.place(before, upper);
        // The source goes against the opposite fence from the destination, so one round watches a
        // different end of each block. The random flip of upper swaps the two.
        const uint8_t* plainFrom = source.plain.place(pixels, !upper);
        kernelsPlain.blendRows(plainTo, toStride, plainFrom, fromStride, width, height);
        for (const PixelKernels* kernels : runnableKernels()) {
            // Placed again for every table, because the one before has written over the block. The
            // plain result lies in its own page and stays valid through the loop.
            uint8_t* fastTo = destination.fast.place(before, upper);
            const uint8_t* fastFrom = source.fast.place(pixels, !upper);
            kernels->blendRows(fastTo, toStride, fastFrom, fromStride, width, height);
            SCOPED_TRACE(std::string(kernels->name) + ", round " + std::to_string(round) + ": " +
                         std::to_string(width) + "x" + std::to_string(height) + " strides " +
                         std::to_string(toStride) + "/" + std::to_string(fromStride));
            ASSERT_EQ(firstDifference(fastTo, plainTo, toSize), "") << "the bytes the plain version leaves";
            ASSERT_EQ(std::memcmp(fastFrom, pixels.data(), fromSize), 0) << "the source is only read";
        }
    }
}

// The two copies between blocks of the same size: mirrorRows and
// upsideDownRows.
TEST(KernelDifferentialTest, theCopiesMatchThePlainLoopsForEveryWidth) {
    using Copy = void (*)(uint8_t*, const uint8_t*, int32_t, int32_t);
    // Holds a pointer to a PixelKernels member, so the same loop can call either copy through the
    // plain table and through each runnable one. The name is only for the failure trace.
    struct Kind {
        const char* name;
        Copy PixelKernels::*copy;
    };
    const Kind kinds[] = {{"mirrorRows", &PixelKernels::mirrorRows}, {"upsideDownRows", &PixelKernels::upsideDownRows}};
    std::mt19937 random(5002);
    Pair destination, source;
    ASSERT_TRUE(destination.usable() && source.usable()) << "fenced pages could not be mapped";
    for (const Kind& kind : kinds) {
        for (int round = 0; round < 3600; ++round) {
            const int32_t width = widthFor(random, round, 3600), height = random() % 6;
            // Rows are packed here, with no stride beyond the width. The largest block is 700 x 5
            // = 3500 bytes, which has to fit the fenced page; raise the widths or heights with
            // that in mind.
            const size_t size = size_t(width) * height;
            const std::vector<uint8_t> before = randomBytes(random, size, 0, 0);
            const std::vector<uint8_t> pixels = randomBytes(random, size, 1, 0);
            const bool upper = random() % 2 == 0;

            uint8_t* plainTo = destination.plain.place(before, upper);
            const uint8_t* plainFrom = source.plain.place(pixels, !upper);
            (kernelsPlain.*kind.copy)(plainTo, plainFrom, width, height);
            for (const PixelKernels* kernels : runnableKernels()) {
                uint8_t* fastTo = destination.fast.place(before, upper);
                const uint8_t* fastFrom = source.fast.place(pixels, !upper);
                (kernels->*kind.copy)(fastTo, fastFrom, width, height);
                SCOPED_TRACE(std::string(kind.name) + ", " + kernels->name + ", round " + std::to_string(round) +
                             ": " + std::to_string(width) + "x" + std::to_string(height));
                // Every byte of the destination takes part in the comparison, and it started as
                // random data, so a byte the kernel failed to write shows as well as a wrong one.
                ASSERT_EQ(firstDifference(fastTo, plainTo, size), "") << "the bytes the plain version leaves";
                ASSERT_EQ(std::memcmp(fastFrom, pixels.data(), size), 0) << "the source is only read";
            }
        }
    }
}

// A block, a rectangle inside it, possibly empty, touching any edge, and the
// rectangle's source: what zeroAroundCopy and its mirrored twin are given.
struct RectangleCase {
    int32_t width, height;
    // Right and bottom are exclusive, as context() prints them, so left == right or top == bottom
    // is an empty rectangle.
    Rectangle where;
    // Distance between source rows, at least the rectangle's number of columns and up to 3 more.
    ptrdiff_t fromStride;
    // before fills the whole block of size() bytes; pixels ends with the last column of the
    // rectangle's last row and is empty when the rectangle has no rows.
    std::vector<uint8_t> before, pixels;
    bool upper;  // the block against the upper fence, the source against the lower

    size_t size() const { return size_t(width) * height; }
    std::string context() const {
        return std::to_string(width) + "x" + std::to_string(height) + " rectangle [" + std::to_string(where.left) +
               "," + std::to_string(where.right) + ")x[" + std::to_string(where.top) + "," +
               std::to_string(where.bottom) + ")";
    }
};

// Draws each near edge first and then the far edge from what remains, which keeps 0 <= left <=
// right <= width and the same for the rows. With width 10 and left 7, random() % 4 adds 0 to 3, so
// right is 7 to 10.
RectangleCase randomRectangle(std::mt19937& random, int32_t width) {
    RectangleCase c{};
    c.width = width;
    c.height = random() % 6;
    Rectangle& r = c.where;
    // The checks for nothing left do not change the value, since % 1 gives 0 too, but they spare a
    // draw. Removing one would shift every later case of the seed.
    r.left = width == 0 ? 0 : random() % (width + 1);
    r.right = r.left + (width == r.left ? 0 : random() % (width - r.left + 1));
    r.top = c.height == 0 ? 0 : random() % (c.height + 1);
    r.bottom = r.top + (c.height == r.top ? 0 : random() % (c.height - r.top + 1));
    const int32_t columns = r.right - r.left, rows = r.bottom - r.top;
    c.fromStride = columns + random() % 4;
    // The last row is counted without its padding: 3 rows of 4 columns at stride 6 take 2 x 6 + 4
    // = 16 bytes. Anything read past them lies outside the source.
    const size_t fromSize = rows == 0 ? 0 : size_t(rows - 1) * c.fromStride + columns;
    c.before = randomBytes(random, c.size(), 0, 0);
    c.pixels = randomBytes(random, fromSize, random() % 5, 0);
    c.upper = random() % 2 == 0;
    return c;
}

TEST(KernelDifferentialTest, theZeroingCopiesAndZeroBytesMatchThePlainVersions) {
    using ZeroAround = void (*)(PixelBlock, SourceRows, Rectangle);
    struct Kind {
        const char* name;
        ZeroAround PixelKernels::*kernel;
    };
    const Kind kinds[] = {{"zeroAroundCopy", &PixelKernels::zeroAroundCopy},
                          {"zeroAroundMirroredCopy", &PixelKernels::zeroAroundMirroredCopy}};
    std::mt19937 random(5003);
    Pair destination, source;
    ASSERT_TRUE(destination.usable() && source.usable()) << "fenced pages could not be mapped";
    for (const Kind& kind : kinds) {
        for (int round = 0; round < 4200; ++round) {
            // The first 3600 rounds take widths from 0 to 40, the last 600 widths from 41 to 440.
            // The case is const, so each table starts from the same block, source and rectangle.
            const RectangleCase c = randomRectangle(random, round < 3600 ? random() % 41 : 41 + random() % 400);
            uint8_t* plainTo = destination.plain.place(c.before, c.upper);
            const uint8_t* plainFrom = source.plain.place(c.pixels, !c.upper);
            (kernelsPlain.*kind.kernel)({plainTo, c.width, c.height}, {plainFrom, c.fromStride}, c.where);
            for (const PixelKernels* kernels : runnableKernels()) {
                SCOPED_TRACE(std::string(kind.name) + ", " + kernels->name + ", round " + std::to_string(round) +
                             ": " + c.context());
                uint8_t* fastTo = destination.fast.place(c.before, c.upper);
                const uint8_t* fastFrom = source.fast.place(c.pixels, !c.upper);
                (kernels->*kind.kernel)({fastTo, c.width, c.height}, {fastFrom, c.fromStride}, c.where);
                // Covers the whole block, so the bytes around the rectangle are checked as
                // strictly as those inside it.
                ASSERT_EQ(firstDifference(fastTo, plainTo, c.size()), "") << "the bytes the plain version leaves";
                ASSERT_EQ(std::memcmp(fastFrom, c.pixels.data(), c.pixels.size()), 0) << "the source is only read";

                // Puts the random starting bytes back. Without this zeroBytes would work on the
                // previous kernel's output, which may already hold zeros where it ought to write
                // them.
                fastTo = destination.fast.place(c.before, c.upper);
                kernels->zeroBytes(fastTo, c.size());
                // As many zeros as bytes means that every byte is zero; an empty block passes with
                // 0 on both sides.
                ASSERT_EQ(std::count(fastTo, fastTo + c.size(), 0), std::ptrdiff_t(c.size())) << "zeroBytes";
            }
        }
    }
}

// Lanes of random content: where a fingerprint's absorbing starts from.
FingerprintLanes randomLanes(std::mt19937& random) {
    FingerprintLanes lanes;
    // Random starting values make a kernel fail if it resets the lanes or ignores what they held,
    // which a start from zero would hide.
    for (uint16_t& lane : lanes.lane) lane = static_cast<uint16_t>(random());
    return lanes;
}

// Compares only the lane array, byte for byte; uint16_t elements leave no padding between them
// that could differ.
bool sameLanes(const FingerprintLanes& a, const FingerprintLanes& b) {
    return std::memcmp(a.lane, b.lane, sizeof a.lane) == 0;
}

TEST(KernelDifferentialTest, absorbStripesMatchesThePlainLoop) {
    std::mt19937 random(5013);
    Pair block;
    ASSERT_TRUE(block.usable()) << "fenced pages could not be mapped";
    for (int round = 0; round < 2000; ++round) {
        const size_t stripes = random() % (4096 / wideStripeBytes + 1);  // within the fenced page
        const std::vector<uint8_t> bytes = randomBytes(random, stripes * wideStripeBytes, random() % 5, 0);
        const bool upper = random() % 2 == 0;
        const FingerprintLanes start = randomLanes(random);
        for (const PixelKernels* kernels : runnableKernels()) {
            const size_t stripeBytes = kernels->fingerprintStripeBytes;
            SCOPED_TRACE(std::string(kernels->name) + ", round " + std::to_string(round) + ": " +
                         std::to_string(stripes) + " stripes of " + std::to_string(stripeBytes));
            FingerprintLanes plain = start;
            absorbStripesPlainOf(stripeBytes, plain, block.plain.place(bytes, upper), stripes);
            FingerprintLanes fast = start;
            kernels->absorbStripes(fast, block.fast.place(bytes, upper), stripes);
            ASSERT_TRUE(sameLanes(fast, plain)) << "the lanes the plain loop leaves";
        }
    }
}

// The writes that absorb as they write leave the bytes the plain zeroing
// copies leave, and the lanes that absorbing the block's whole stripes
// afterwards would: over random rectangles, and half of the rounds over
// rectangles of whole rows of 16 to 640 bytes (the path that absorbs from
// the registers it stores), their top and bottom anywhere, across stripes.
TEST(KernelDifferentialTest, theAbsorbingCopiesWriteAndAbsorbAsThePlainVersionsDo) {
    using Absorbing = void (*)(PixelBlock, SourceRows, Rectangle, FingerprintLanes&);
    using PlainOf = void (*)(size_t, PixelBlock, SourceRows, Rectangle, FingerprintLanes&);
    struct Kind {
        const char* name;
        Absorbing PixelKernels::*kernel;
        PlainOf plain;  // for the table's stripes
    };
    const Kind kinds[] = {
        {"zeroAroundCopyAbsorbing", &PixelKernels::zeroAroundCopyAbsorbing, zeroAroundCopyAbsorbingPlainOf},
        {"zeroAroundMirroredCopyAbsorbing", &PixelKernels::zeroAroundMirroredCopyAbsorbing,
         zeroAroundMirroredCopyAbsorbingPlainOf}};
    std::mt19937 random(5014);
    Pair destination, source;
    ASSERT_TRUE(destination.usable() && source.usable()) << "fenced pages could not be mapped";
    for (const Kind& kind : kinds) {
        for (int round = 0; round < 3000; ++round) {
            RectangleCase c = randomRectangle(random, round < 1000 ? random() % 41 : 41 + random() % 300);
            if (round % 2 == 1) {
                // Whole rows, a whole number of vectors wide.
                c.width = 16 * int32_t(1 + random() % (round % 4 == 1 ? 4 : 40));
                // Within the fenced page, the source's stride included.
                c.height = int32_t(random() % (std::min(24, 4000 / (c.width + 2)) + 1));
                c.where.left = 0;
                c.where.right = c.width;
                c.where.top = c.height == 0 ? 0 : int32_t(random() % (c.height + 1));
                const int32_t below = c.height - c.where.top;
                c.where.bottom = c.where.top + (below == 0 ? 0 : int32_t(random() % (below + 1)));
                c.fromStride = c.width + random() % 3;
                const int32_t rows = c.where.bottom - c.where.top;
                c.before = randomBytes(random, c.size(), 0, 0);
                const size_t fromSize = rows == 0 ? 0 : size_t(rows - 1) * c.fromStride + c.width;
                c.pixels = randomBytes(random, fromSize, random() % 5, 0);
            }
            const FingerprintLanes start = randomLanes(random);
            for (const PixelKernels* kernels : runnableKernels()) {
                SCOPED_TRACE(std::string(kind.name) + ", " + kernels->name + ", round " + std::to_string(round) +
                             ": " + c.context());
                const size_t stripeBytes = kernels->fingerprintStripeBytes;
                uint8_t* plainTo = destination.plain.place(c.before, c.upper);
                const uint8_t* plainFrom = source.plain.place(c.pixels, !c.upper);
                FingerprintLanes plain = start;
                kind.plain(stripeBytes, {plainTo, c.width, c.height}, {plainFrom, c.fromStride}, c.where, plain);
                FingerprintLanes afterwards = start;
                absorbStripesPlainOf(stripeBytes, afterwards, plainTo, c.size() / stripeBytes);
                ASSERT_TRUE(sameLanes(plain, afterwards)) << "the plain version absorbs what it wrote";
                uint8_t* fastTo = destination.fast.place(c.before, c.upper);
                const uint8_t* fastFrom = source.fast.place(c.pixels, !c.upper);
                FingerprintLanes fast = start;
                (kernels->*kind.kernel)({fastTo, c.width, c.height}, {fastFrom, c.fromStride}, c.where, fast);
                ASSERT_EQ(firstDifference(fastTo, plainTo, c.size()), "") << "the bytes the plain version leaves";
                ASSERT_EQ(std::memcmp(fastFrom, c.pixels.data(), c.pixels.size()), 0) << "the source is only read";
                ASSERT_TRUE(sameLanes(fast, plain)) << "the lanes the plain version leaves";
            }
        }
    }
}

TEST(KernelDifferentialTest, theInPlaceKernelsMatchThePlainLoopsForEveryWidth) {
    using InPlace = void (*)(uint8_t*, int32_t, int32_t);
    struct Kind {
        const char* name;
        InPlace PixelKernels::*kernel;
    };
    const Kind kinds[] = {{"mirrorInPlace", &PixelKernels::mirrorInPlace},
                          {"upsideDownInPlace", &PixelKernels::upsideDownInPlace}};
    std::mt19937 random(5010);
    Pair block;
    ASSERT_TRUE(block.usable()) << "fenced pages could not be mapped";
    for (const Kind& kind : kinds) {
        for (int round = 0; round < 3000; ++round) {
            const int32_t width = widthFor(random, round, 3000), height = random() % 6;
            const size_t size = size_t(width) * height;
            const std::vector<uint8_t> pixels = randomBytes(random, size, 1, 0);
            const bool upper = random() % 2 == 0;

            // The block is input and output at once. The plain version turns its copy once per
            // round, and that copy then serves as the answer for every table.
            uint8_t* plain = block.plain.place(pixels, upper);
            (kernelsPlain.*kind.kernel)(plain, width, height);
            for (const PixelKernels* kernels : runnableKernels()) {
                // The pixels are put back before each table runs; otherwise the second table would
                // turn the first one's result back again.
                uint8_t* fast = block.fast.place(pixels, upper);
                (kernels->*kind.kernel)(fast, width, height);
                ASSERT_EQ(firstDifference(fast, plain, size), "")
                    << kind.name << ", " << kernels->name << ", round " << round << ": " << width << "x" << height;
            }
        }
    }
}

// ------------------------------------------------------------ the operations

using OperationDifferentialTest = PluginTest;

Raster randomRaster(std::mt19937& random, int32_t maxWidth, int32_t maxHeight, int share, uint8_t common) {
    // The + 1 lets the maximum itself occur, and 0 gives an empty raster. Braced initialisers are
    // evaluated left to right, so the width is drawn before the height with every compiler and a
    // seed keeps its cases.
    Raster raster{int32_t(random() % (maxWidth + 1)), int32_t(random() % (maxHeight + 1)), {}};
    raster.pixels = randomBytes(random, size_t(raster.width) * raster.height, share, common);
    return raster;
}

// Holds drawCell, not mirrored, against two plain steps: zero the whole destination, then let
// drawModel draw the cell.
TEST_F(OperationDifferentialTest, drawCellEqualsClearingThenDrawingWithIndexZero) {
    std::mt19937 random(5006);
    for (int round = 0; round < 1500; ++round) {
        // Cells anywhere, partly or wholly off the sheet, larger or smaller
        // than the picture's image; index 0 inside cells.
        const Raster sheet = randomRaster(random, 44, 8, random() % 4, 0);
        Raster expected = randomRaster(random, 44, 8, 0, 0);
        // The cell starts at columns -10 to 49 and rows -3 to 8, on sheets of at most 44 x 8. The
        // cast comes before the subtraction because the generator's unsigned result would wrap
        // below zero.
        const int32_t cellX = int32_t(random() % 60) - 10, cellY = int32_t(random() % 12) - 3;
        // Width runs from -2 to 43 and height from -2 to 8, so empty and negative cells are among
        // the cases.
        const int32_t width = int32_t(random() % 46) - 2, height = int32_t(random() % 11) - 2;

        Image* from = hostImageOf(sheet);
        // The image takes expected's random pixels before they are zeroed below, so a drawCell
        // that left old pixels standing would fail.
        Image* to = hostImageOf(expected);
        drawCell(to, from, Cell{cellX, cellY, width, height}, false);
        std::fill(expected.pixels.begin(), expected.pixels.end(), 0);
        // The model gets a negative size as 0: such a cell draws nothing, and the cleared image is
        // the whole result.
        drawModel(expected, 0, 0, sheet, cellX, cellY, std::max(width, 0), std::max(height, 0), 0);

        std::ostringstream context;
        context << "round " << round << ": cell " << width << "x" << height << " at (" << cellX << "," << cellY
                << ") of " << sheet.width << "x" << sheet.height << " into " << expected.width << "x"
                << expected.height;
        SCOPED_TRACE(context.str());
        ASSERT_EQ(standIn::pixels(to), expected.pixels) << "the pixels the model leaves";
        ASSERT_EQ(standIn::pixels(from), sheet.pixels) << "the sheet is only read";
        // Asked in every round, so a stray write is reported with the round and cell that caused
        // it and not only when the test ends.
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside an image";
    }

    // Into itself: clearing first leaves nothing but zeros to draw.
    Image* image = hostImageOf(randomRaster(random, 20, 4, 0, 0));
    drawCell(image, image, Cell{0, 0, image->width, image->height}, false);
    EXPECT_EQ(standIn::pixels(image), std::vector<uint8_t>(size_t(image->width) * image->height, 0))
        << "an image drawn into itself after clearing";
}

TEST_F(OperationDifferentialTest, drawCellMirroredShowsTheCellMirroredWithinTheFrame) {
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
        drawCell(to, from, Cell{cellX, cellY, width, height}, true);
        // The model: frame pixel (x, y), index 0 outside the sheet, to
        // (width - 1 - x, y) of the cleared image where that lies inside it.
        std::fill(expected.pixels.begin(), expected.pixels.end(), 0);
        for (int64_t y = 0; y < height; ++y) {
            for (int64_t x = 0; x < width; ++x) {
                // The mirror axis belongs to the whole cell, not to the part of it on the sheet. A
                // cell 6 wide at column 0 of a sheet 4 wide sends columns 0 to 3 to 5, 4, 3 and 2,
                // and leaves columns 0 and 1 zero.
                const int64_t toX = width - 1 - x, fromX = cellX + x, fromY = cellY + y;
                // Only the far edges need checking: x stays below width, so toX is never negative,
                // and y starts at 0.
                if (toX >= expected.width || y >= expected.height) continue;
                if (fromX < 0 || fromY < 0 || fromX >= sheet.width || fromY >= sheet.height) continue;
                // A sheet pixel of index 0 is stored like the others; on a cleared image that
                // equals not drawing it.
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
        // Heights run from 0 to 4, so every fifth width, starting with 0, comes with an image that
        // has no rows.
        const int32_t height = width % 5;
        const Raster source{width, height, randomBytes(random, size_t(width) * height, 1, 0)};
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        Image* from = hostImageOf(source);
        Image* copy = upsideDownCopy(from, 7);
        EXPECT_EQ(standIn::pixels(copy), upsideDown(source.pixels, width, height)) << "upsideDownCopy";
        EXPECT_EQ(standIn::pixels(from), source.pixels) << "the source is only read";
        // Comes after the check that the copy left its source alone, since from this line on the
        // source itself is changed.
        upsideDownInPlace(from);
        EXPECT_EQ(standIn::pixels(from), upsideDown(source.pixels, width, height)) << "upsideDownInPlace";
        // Puts the original pixels back, so mirrorInPlace is judged alone and not on an image
        // already turned upside down.
        standIn::setPixels(from, source.pixels);
        mirrorInPlace(from);
        EXPECT_EQ(standIn::pixels(from), mirrored(source.pixels, width, height)) << "mirrorInPlace";
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside an image";
        freeImage(&copy);
    }
}

TEST_F(OperationDifferentialTest, mirroredCopyMirrorsEveryRowForEveryWidth) {
    std::mt19937 random(5007);
    for (int32_t width = 0; width <= 40; ++width) {
        // Heights run from 1 to 4, so there is a row for every width, and width 0 gives a row
        // without pixels.
        const int32_t height = 1 + width % 4;
        const Raster source{width, height, randomBytes(random, size_t(width) * height, 1, 0)};
        Image* from = hostImageOf(source);
        Image* copy = mirroredCopy(from, 7);
        SCOPED_TRACE(::testing::Message() << width << "x" << height);
        ASSERT_EQ(standIn::pixels(copy), mirrored(source.pixels, width, height)) << "every row mirrored";
        ASSERT_TRUE(hostSawNothingYet()) << "nothing written outside an image";
        freeImage(&copy);
    }
}

}  // namespace
