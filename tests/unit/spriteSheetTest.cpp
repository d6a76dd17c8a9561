/*
 * Drives sprite sheet creation, by frame size or by grid counts, and the three ways a sheet goes
 * away: the destroy command, the erase line and the title screen. A typical test paints a
 * picture's two images with known artwork, copies them, sends the command, and compares the result
 * with a sheet and cell drawn by a separate model. It then reads the sheet table, the host's call
 * log and the error boxes. The log and the boxes are shared and keep growing, so tests clear them
 * between set-up and the command they watch.
 */
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pluginFixture.h"

namespace {

using standIn::Routine;
using standIn::address;
using standIn::badResolutionText;
using standIn::erasePictureCode;

using SpriteSheetTest = PluginTest;

// Artwork with index 0 scattered through it, so that transparency shows.
uint8_t firstArt(int32_t x, int32_t y) {
    // Opaque values run from 1 to 250, so a 0 here comes from the first condition alone. Pixel (0,
    // 0) is 0, and (1, 0) is 1 + 7 = 8.
    return (x + 2 * y) % 5 == 0 ? 0 : static_cast<uint8_t>(1 + (x * 7 + y * 3) % 250);
}
// Its zeros fall in another pattern than those of firstArt, so that each kind of overlap occurs.
// At (0, 0) only this image is opaque, with 101. At (1, 0) only the first is, with 8. At (3, 0)
// both are, with 134 here over 22, and at (4, 3) neither is.
uint8_t secondArt(int32_t x, int32_t y) {
    return (x * y + x) % 3 != 0 ? 0 : static_cast<uint8_t>(1 + (x * 11 + y * 5 + 100) % 250);
}

// The buffer follows the image's current width and height, so an image has to have its final size
// before it is painted. The art function gets the column first and the row second.
void paint(Image* image, const std::function<uint8_t(int32_t, int32_t)>& art) {
    std::vector<uint8_t> bytes(static_cast<size_t>(image->width) * image->height);
    // Pixel by pixel, so that an image without width costs nothing however tall.
    for (size_t k = 0; k < bytes.size(); ++k) {
        // Offset 130 in an image 128 wide is x = 2, y = 1. With width 0 the buffer is empty and
        // the loop body does not run, so there is no division by zero.
        bytes[k] = art(static_cast<int32_t>(k % image->width), static_cast<int32_t>(k / image->width));
    }
    standIn::setPixels(image, bytes);
}

// The sheet as the two draws must leave it: a new image's pixels, the first
// image at the top, the second over it at the top too, index 0 skipped, both
// cut to the sheet.
Raster referenceSheet(const Raster& first, const Raster& second, int32_t width, int32_t height) {
    Raster sheet{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, standIn::newPixelFill)};
    // The order of the two draws matters wherever both are opaque: at (3, 0) the first leaves 22
    // and the second replaces it with 134.
    drawModel(sheet, 0, 0, first, 0, 0, -1, -1, 0);
    drawModel(sheet, 0, 0, second, 0, 0, -1, -1, 0);
    return sheet;
}

// The top-left cell of the sheet drawn over an image that holds only what a
// resized image holds, index 0 skipped.
std::vector<uint8_t> referenceFirstCell(const Raster& sheet, int32_t frameWidth, int32_t frameHeight) {
    Raster cell{frameWidth, frameHeight,
                std::vector<uint8_t>(static_cast<size_t>(frameWidth) * frameHeight, standIn::newPixelFill)};
    // The two rasters have different row lengths. With a sheet 128 wide and a 32 x 32 frame, cell
    // pixel (5, 1) is read from sheet offset 133 and written to cell offset 37.
    drawModel(cell, 0, 0, sheet, 0, 0, frameWidth, frameHeight, 0);
    return cell.pixels;
}

// What a picture's image looked like, to show that a command left it alone.
struct ImageSnapshot {
    // Kept to compare identity, not to read through later: the contents are copied into the other
    // members, so they outlast a resize or the freeing of the image.
    const Image* image = nullptr;
    Raster raster;
    uint8_t maskFlag = 0;
    std::vector<uint8_t> palette;
};

// A null image gives an empty snapshot with a null pointer, so a picture without one of its images
// can be compared before and after as well.
ImageSnapshot snapshotOf(const Image* image) {
    if (image == nullptr) return {};
    return ImageSnapshot{image, rasterOf(image), image->maskFlag, paletteOf(image)};
}

void expectUnchanged(const Image* now, const ImageSnapshot& before, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(now, before.image) << "the picture still holds the same image";
    // If both are null there is nothing more to compare, and if the pointers differ the failure
    // above has already said so. The contents are read only for the same image.
    if (now == nullptr || now != before.image) return;
    EXPECT_TRUE(standIn::isLiveImage(now)) << "the image is still live";
    EXPECT_EQ(now->width, before.raster.width) << "width kept";
    EXPECT_EQ(now->height, before.raster.height) << "height kept";
    EXPECT_TRUE(samePixels(standIn::pixels(now), before.raster.pixels, before.raster.width))
        << "pixels kept";
    EXPECT_EQ(now->maskFlag, before.maskFlag) << "Image.maskFlag kept";
    EXPECT_TRUE(paletteOf(now) == before.palette) << "palette kept";
}

// The log keeps arguments as unsigned 32-bit values, so the sizes are cast before they are
// compared.
bool isResize(const standIn::Call& call, const Image* image, int32_t width, int32_t height) {
    return call.routine == Routine::setImageSize && call.arguments[0] == address(image) &&
           call.arguments[1] == static_cast<uint32_t>(width) && call.arguments[2] == static_cast<uint32_t>(height);
}

// Searches the whole log, so it can also show that a resize did not happen, for instance with a
// null image as the target.
bool anyResize(const Image* image, int32_t width, int32_t height) {
    for (const standIn::Call& call : standIn::calls()) {
        if (isResize(call, image, width, height)) return true;
    }
    return false;
}

// Position of the first logged call to the routine with the image as its first argument; -1 if none.
long callIndex(Routine routine, const Image* image) {
    const std::vector<standIn::Call>& calls = standIn::calls();
    for (size_t k = 0; k < calls.size(); ++k) {
        // The result is signed to leave room for -1. Callers check that it is not negative before
        // they use it as a position.
        if (calls[k].routine == routine && calls[k].arguments[0] == address(image)) return static_cast<long>(k);
    }
    return -1;
}

// A 128 x 32 picture over a 128 x 32 one, both with index 0 in them.
Picture* paintedPicture(int32_t number, int32_t width = 128, int32_t height = 32, int32_t secondaryWidth = 128,
                        int32_t secondaryHeight = 32) {
    // The images are painted after the picture is added, since paint takes its buffer size from
    // them.
    Picture* picture = standIn::addPicture(number, width, height, secondaryWidth, secondaryHeight);
    paint(picture->image, firstArt);
    paint(picture->secondaryImage, secondArt);
    return picture;
}

// The whole effect of one creation, checked piece by piece. The sheet is as wide as the first
// image and as high as both together, 32 + 32 = 64, yet both images are drawn at its top, so its
// lower half stays as the new image came. The picture keeps its two Image objects, which shrink to
// one frame.
TEST_F(SpriteSheetTest, creationDrawsBothImagesAtTheTopOfTheSheetAndShowsItsTopLeftCell) {
    Picture* picture = paintedPicture(3);
    Image* const first = picture->image;
    Image* const second = picture->secondaryImage;
    // Copied before the command, because creation resizes both images and their artwork is gone
    // from them afterwards.
    const Raster firstBefore = rasterOf(first), secondBefore = rasterOf(second);
    const std::vector<uint8_t> firstPalette = paletteOf(first);
    // If the palettes were equal, the later check that the sheet takes the first image's palette
    // would also pass with the second one's.
    ASSERT_NE(firstPalette, paletteOf(second)) << "the test needs two images with different palettes";
    const uint8_t firstMaskFlag = first->maskFlag;
    standIn::clearCalls();

    EXPECT_FALSE(comment("hvx_create_sprite_sheet", {3, 32, 32})) << "the comment is the plugin's";

    EXPECT_TRUE(standIn::messageBoxes().empty()) << "32 x 32 divides 128 x 64: no error";
    const SpriteSheet* sheet = sheetFor(3);
    ASSERT_NE(sheet, nullptr) << "picture 3 is a sprite sheet";
    EXPECT_EQ(sheet->cellX, 0) << "a new sheet shows the left column";
    EXPECT_EQ(sheet->cellY, 0) << "a new sheet shows the top row";
    EXPECT_EQ(sheet->frameWidth, 32) << "frame width from parameter 1";
    EXPECT_EQ(sheet->frameHeight, 32) << "frame height from parameter 2";
    // The sheet's pixels are read through this pointer below, so its origin and its size are
    // asserted first.
    const Image* sheetImage = sheet->sheetImage;
    ASSERT_TRUE(standIn::madeByPlugin(sheetImage)) << "the sheet image is made through constructImage";
    EXPECT_EQ(standIn::pluginImageCount(), 1u) << "the sheet image is the only image the plugin made";
    ASSERT_EQ(sheetImage->width, 128) << "sheet width is the first image's width";
    ASSERT_EQ(sheetImage->height, 64) << "sheet height is both images' heights added";

    const Raster expectedSheet = referenceSheet(firstBefore, secondBefore, 128, 64);
    const std::vector<uint8_t> sheetPixels = standIn::pixels(sheetImage);
    EXPECT_TRUE(samePixels(sheetPixels, expectedSheet.pixels, 128))
        << "both images at the top, the second over the first, index 0 transparent";
    // Row 32 starts at offset 32 * 128 = 4096, and the sheet has 8192 pixels, so this takes
    // exactly the last 32 rows.
    const std::vector<uint8_t> lowerRows(sheetPixels.begin() + 32 * 128, sheetPixels.end());
    EXPECT_EQ(lowerRows, std::vector<uint8_t>(32 * 128, standIn::newPixelFill))
        << "rows 32 to 63 are drawn by neither image and keep what the new image held";
    EXPECT_EQ(sheetImage->maskFlag, 0) << "the sheet's Image.maskFlag is 0";
    EXPECT_TRUE(paletteOf(sheetImage) == firstPalette) << "the sheet takes the first image's palette";

    EXPECT_EQ(picture->image, first) << "the picture keeps its own first image";
    EXPECT_EQ(picture->secondaryImage, second) << "the picture keeps its own second image";
    EXPECT_EQ(first->width, 32) << "first image is one frame wide";
    EXPECT_EQ(first->height, 32) << "first image is one frame high";
    EXPECT_TRUE(samePixels(standIn::pixels(first), referenceFirstCell(expectedSheet, 32, 32), 32))
        << "the top-left cell is drawn into the resized first image";
    EXPECT_EQ(first->maskFlag, firstMaskFlag) << "the first image's Image.maskFlag is not written";
    EXPECT_EQ(second->width, 32) << "second image is one frame wide";
    EXPECT_EQ(second->height, 32) << "second image is one frame high";
    // Here the two images are treated differently: the flag of the second is set to 1, while that
    // of the first keeps the value it had before the command.
    EXPECT_EQ(second->maskFlag, 1) << "the second image's Image.maskFlag becomes 1";
    EXPECT_EQ(standIn::pixels(second), std::vector<uint8_t>(32 * 32, standIn::newPixelFill))
        << "nothing is drawn into the resized second image";
    EXPECT_EQ(picture->maskFlag, standIn::pictureMaskFlag) << "Picture.maskFlag is the host's";

    EXPECT_EQ(standIn::callCount(Routine::constructImage), 1u) << "one image made: the sheet";
    // In creation's order: the new sheet, then the second image, then the first.
    const std::vector<standIn::Call> resizes = standIn::callsTo(Routine::setImageSize);
    // Asserted, since the three entries are indexed below.
    ASSERT_EQ(resizes.size(), 3u) << "the sheet sized, then both picture images";
    EXPECT_TRUE(isResize(resizes[0], sheetImage, 128, 64)) << "first the sheet is sized 128 x 64";
    EXPECT_TRUE(isResize(resizes[1], second, 32, 32)) << "then the second image is resized to a frame";
    EXPECT_TRUE(isResize(resizes[2], first, 32, 32)) << "and only after it the first image";
    ASSERT_EQ(standIn::callCount(Routine::applyPalette), 1u) << "the copied palette is applied once";
    EXPECT_EQ(standIn::callsTo(Routine::applyPalette)[0].arguments[0], address(sheetImage))
        << "to the sheet image";
    EXPECT_EQ(standIn::callCount(Routine::refreshPicture), 0u) << "image commands do not refresh the picture";
    EXPECT_EQ(standIn::callCount(Routine::destroyImage), 0u) << "nothing is freed";
}

// Both sheets are empty, so drawing the first cell writes nothing and what the resize left in the
// first image stays visible. An image cleared to 0 before the draw would differ from newPixelFill.
// Empty sheets pass the size check because 0 modulo 32 is 0.
TEST_F(SpriteSheetTest, theFirstImageIsNotClearedBeforeItsFirstCellIsDrawn) {
    // The stand-in's new images hold no index 0, so only a sheet without
    // pixels leaves the resized first image showing what it held.
    struct Case {
        const char* context;
        int32_t width, height;
    };
    const Case cases[] = {
        {"a sheet 0 pixels wide", 0, 32},
        {"a sheet 0 pixels high", 64, 0},
    };
    // A new number for each row keeps a row from meeting the sheet that the row before entered.
    int32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        Picture* picture = standIn::addPicture(number, c.width, c.height, c.width, c.height);
        standIn::messageBoxes().clear();
        EXPECT_FALSE(comment("hvx_create_sprite_sheet", {double(number), 32, 32})) << "answer";
        EXPECT_TRUE(standIn::messageBoxes().empty()) << "0 is a multiple of 32, no error";
        ASSERT_NE(sheetFor(number), nullptr) << "the sheet is made";
        EXPECT_EQ(picture->image->width, 32) << "resized to a frame";
        EXPECT_EQ(standIn::pixels(picture->image), std::vector<uint8_t>(32 * 32, standIn::newPixelFill))
            << "the resized image keeps what setImageSize left; it is not cleared";
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
        ++number;
    }
}

// Shows the same lack of clearing with a sheet that does have pixels. The host's new pixels now
// include zeros and vary with their offset, so a zero in the cell must let the value at the same
// place in the resized image show through.
TEST_F(SpriteSheetTest, whereTheFirstCellHoldsIndexZeroTheResizedImageShowsThrough) {
    // Artwork of index 0 only: both draws skip every pixel, so the sheet is
    // what the host gave the new image, zeros included.
    standIn::setNewPixelsWithZeros(true);
    Picture* picture = standIn::addPicture(1, 128, 32, 128, 32);
    standIn::setPixels(picture->image, std::vector<uint8_t>(128 * 32, 0));
    standIn::setPixels(picture->secondaryImage, std::vector<uint8_t>(128 * 32, 0));

    EXPECT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "answer";

    ASSERT_NE(sheetFor(1), nullptr) << "the sheet is made";
    std::vector<uint8_t> expected(32 * 32);
    bool someCellPixelIsZero = false;
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            // The same pixel has two offsets: (5, 1) is 133 in the sheet, 128 wide, and 37 in the
            // resized image, 32 wide. The new-pixel value of each offset tells what the two images
            // held before the draw.
            const uint8_t cell = standIn::newPixelValue(size_t(y) * 128 + x);
            // Looks for at least one place where clearing would be seen, a zero in the cell above
            // a value other than zero. Without one, the comparison below would pass for either
            // behaviour.
            someCellPixelIsZero = someCellPixelIsZero || (cell == 0 && standIn::newPixelValue(size_t(y) * 32 + x) != 0);
            expected[y * 32 + x] = cell != 0 ? cell : standIn::newPixelValue(size_t(y) * 32 + x);
        }
    }
    ASSERT_TRUE(someCellPixelIsZero) << "the case must have cell zeros over non-zero resized pixels";
    EXPECT_TRUE(samePixels(standIn::pixels(picture->image), expected, 32))
        << "the cell is drawn over the resized image without clearing it first";
}

// The sheet takes its width from the first image alone and its height from both. With 64 x 16 and
// 64 x 48 it is 64 x 64: the second image covers rows 0 to 47, and rows 48 to 63 keep the new
// image's fill.
TEST_F(SpriteSheetTest, creationCutsTheSheetFromImagesOfEveryShape) {
    struct Case {
        const char* context;
        int32_t width, height, secondaryWidth, secondaryHeight, frameWidth, frameHeight;
        int32_t sheetWidth, sheetHeight;
    };
    // The last two numbers are the sheet expected from the four image sizes. For 96 x 40 twice
    // that is 96 x 80, which 16 x 20 cuts into 6 columns and 4 rows.
    const Case cases[] = {
        {"second image of height 0: the sheet is the first alone", 128, 32, 128, 0, 32, 32, 128, 32},
        {"second image narrower: drawn over the left part only", 128, 32, 64, 32, 32, 32, 128, 64},
        {"second image wider: cut at the sheet's width", 64, 32, 128, 32, 32, 32, 64, 64},
        {"second image taller than the first", 64, 16, 64, 48, 32, 32, 64, 64},
        {"a frame as large as the sheet", 32, 32, 32, 32, 32, 64, 32, 64},
        {"frames narrower than high", 96, 40, 96, 40, 16, 20, 96, 80},
    };
    int32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        Picture* picture = paintedPicture(number, c.width, c.height, c.secondaryWidth, c.secondaryHeight);
        // The model sheet is drawn from these copies, because the images themselves have frame
        // size once the command returns.
        const Raster first = rasterOf(picture->image), second = rasterOf(picture->secondaryImage);
        standIn::messageBoxes().clear();

        EXPECT_FALSE(comment("hvx_create_sprite_sheet", {double(number), double(c.frameWidth), double(c.frameHeight)}))
            << "answer";

        EXPECT_TRUE(standIn::messageBoxes().empty()) << "the frame divides, no error";
        const SpriteSheet* sheet = sheetFor(number);
        ASSERT_NE(sheet, nullptr) << "sheet made";
        // The sizes are asserted before the pixels, since the model raster has the size from the
        // table and the comparison goes by its row length.
        ASSERT_EQ(sheet->sheetImage->width, c.sheetWidth) << "sheet width";
        ASSERT_EQ(sheet->sheetImage->height, c.sheetHeight) << "sheet height";
        const Raster expected = referenceSheet(first, second, c.sheetWidth, c.sheetHeight);
        EXPECT_TRUE(samePixels(standIn::pixels(sheet->sheetImage), expected.pixels, c.sheetWidth))
            << "sheet content";
        EXPECT_EQ(picture->image->width, c.frameWidth) << "first image width";
        EXPECT_EQ(picture->image->height, c.frameHeight) << "first image height";
        EXPECT_TRUE(samePixels(standIn::pixels(picture->image), referenceFirstCell(expected, c.frameWidth, c.frameHeight),
                               c.frameWidth))
            << "first image shows the top-left cell";
        EXPECT_EQ(picture->secondaryImage->width, c.frameWidth) << "second image width";
        EXPECT_EQ(picture->secondaryImage->height, c.frameHeight) << "second image height";
        EXPECT_EQ(picture->secondaryImage->maskFlag, 1) << "second image's mask flag";
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
        ++number;
    }
}

TEST_F(SpriteSheetTest, frameSizesAreTruncatedTowardZeroAsIsThePictureNumber) {
    struct Case {
        const char* context;
        double pictureNumber, frameWidth, frameHeight;
        // What the doubles above must come to. The picture is added under this whole number, so a
        // command that used another number would not find it.
        int32_t number, width, height;
    };
    const Case cases[] = {
        {"32.9 x 16.2 is used as 32 x 16", 1, 32.9, 16.2, 1, 32, 16},
        {"64.99 x 64.5 is used as 64 x 64", 2, 64.99, 64.5, 2, 64, 64},
        {"picture number 3.8 is picture 3", 3.8, 32, 32, 3, 32, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        Picture* picture = paintedPicture(c.number);
        standIn::messageBoxes().clear();
        EXPECT_FALSE(comment("hvx_create_sprite_sheet", {c.pictureNumber, c.frameWidth, c.frameHeight}))
            << "answer";
        EXPECT_TRUE(standIn::messageBoxes().empty()) << "the truncated size divides 128 x 64";
        const SpriteSheet* sheet = sheetFor(c.number);
        ASSERT_NE(sheet, nullptr) << "sheet made under the truncated number";
        EXPECT_EQ(sheet->frameWidth, c.width) << "frame width";
        EXPECT_EQ(sheet->frameHeight, c.height) << "frame height";
        EXPECT_EQ(picture->image->width, c.width) << "first image width";
        EXPECT_EQ(picture->image->height, c.height) << "first image height";
        EXPECT_EQ(picture->secondaryImage->width, c.width) << "second image width";
        EXPECT_EQ(picture->secondaryImage->height, c.height) << "second image height";
    }
}

// A frame is refused when a side is 0 or negative, when it leaves a remainder, or when the frame
// or the sheet would be too large. The check has to come before anything is made or resized, which
// is why the log must show no image call and both images must match their snapshots.
TEST_F(SpriteSheetTest, aFrameSizeThatCannotCutTheSheetIsReportedAndChangesNothing) {
    struct Case {
        const char* context;
        int32_t width, height, secondaryWidth, secondaryHeight;
        double frameWidth, frameHeight;
    };
    // A remainder test alone would let the negative rows pass, since 128 % -32 is 0 in C++. The
    // large rows need arithmetic wider than 32 bits: 65536 * 65536 is 4294967296, which wraps to
    // 0, and 100 * (100 + 30000000) is 3000010000, beyond a signed 32-bit number.
    const Case cases[] = {
        // A 128 x 64 sheet.
        {"48 x 32: 128 modulo 48 leaves 32", 128, 32, 128, 32, 48, 32},
        {"32 x 48: 64 modulo 48 leaves 16", 128, 32, 128, 32, 32, 48},
        {"96 x 96: both leave a remainder", 128, 32, 128, 32, 96, 96},
        {"a frame wider than the sheet", 128, 32, 128, 32, 256, 32},
        {"frame width 0", 128, 32, 128, 32, 0, 32},
        {"frame height 0", 128, 32, 128, 32, 32, 0},
        {"frame 0 x 0", 128, 32, 128, 32, 0, 0},
        {"frame width 0.9 truncates to 0", 128, 32, 128, 32, 0.9, 32},
        {"negative frame width whose size divides", 128, 32, 128, 32, -32, 32},
        {"negative frame height whose size divides", 128, 32, 128, 32, 32, -32},
        {"both negative", 128, 32, 128, 32, -32, -64},
        // Found by fuzzing. A sheet without width or height is divided by any
        // frame, so the frame size was the author's number alone and went
        // straight to setImageSize: a frame of 2147483647 x 3 on an empty
        // picture asked the host for a 6-gigapixel image.
        {"sheet 0 wide, frame 2147483647 x 3", 0, 3, 0, 0, 2147483647.0, 3},
        {"sheet 0 x 0, frame 65536 x 65536 (wraps to 0 in 32 bits)", 0, 0, 0, 0, 65536, 65536},
        {"sheet 0 high, frame 2 x 1e12 (saturates to 2147483647)", 4, 0, 4, 0, 2, 1e12},
        {"sheet 0 wide, frame 536870912 x 2147483647", 0, 2, 0, 2, 536870912, 2147483647.0},
        // Found by an audit. The sheet height, the two images' heights added,
        // was handed to the host cut to 32 bits, and its pixel count was never
        // checked.
        {"two 0 x 1500000000 images, frame 1 x 1: height 3000000000", 0, 1500000000, 0, 1500000000, 1, 1},
        {"100 x 100 over 0 x 30000000, frame 100 x 100: 3000010000 pixels", 100, 100, 0, 30000000, 100, 100},
        {"0 x 2147483647 over 0 x 1, frame 1 x 1: height one past the limit", 0, 2147483647, 0, 1, 1, 1},
    };
    int32_t number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        // The rows with heights in the billions have width 0, so painting them allocates and
        // writes nothing.
        Picture* picture = paintedPicture(number, c.width, c.height, c.secondaryWidth, c.secondaryHeight);
        const ImageSnapshot first = snapshotOf(picture->image), second = snapshotOf(picture->secondaryImage);
        standIn::messageBoxes().clear();
        // Adding and painting the picture comes before this, so the zero counts below speak of the
        // command alone.
        standIn::clearCalls();

        EXPECT_FALSE(comment("hvx_create_sprite_sheet", {double(number), c.frameWidth, c.frameHeight}))
            << "still the plugin's comment";

        expectOneErrorBox(badResolutionText);
        EXPECT_EQ(sheetFor(number), nullptr) << "no sheet entered";
        EXPECT_EQ(standIn::pluginImageCount(), 0u) << "no image made";
        EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "no image constructed";
        EXPECT_EQ(standIn::callCount(Routine::setImageSize), 0u) << "nothing resized";
        EXPECT_EQ(standIn::callCount(Routine::applyPalette), 0u) << "no palette applied";
        EXPECT_EQ(standIn::callCount(Routine::destroyImage), 0u) << "nothing freed";
        expectUnchanged(picture->image, first, "first image");
        expectUnchanged(picture->secondaryImage, second, "second image");
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
        ++number;
    }
}

// Without a second image the sheet height is 32 + 0, and creation goes on with the first image. It
// must neither make the second image nor resize through its null pointer.
TEST_F(SpriteSheetTest, aMissingSecondImageCountsAsOfHeightZeroAndStaysMissing) {
    Picture* picture = paintedPicture(1);
    // Set aside while the picture goes without it, and put back at the end so that the picture
    // again holds the image it was given.
    Image* const second = picture->secondaryImage;
    picture->secondaryImage = nullptr;
    const Raster first = rasterOf(picture->image);
    standIn::clearCalls();

    EXPECT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "answer";

    EXPECT_TRUE(standIn::messageBoxes().empty()) << "128 x 32 is cut by 32 x 32: no error";
    const SpriteSheet* sheet = sheetFor(1);
    ASSERT_NE(sheet, nullptr) << "the sheet is made from the first image alone";
    ASSERT_EQ(sheet->sheetImage->width, 128) << "sheet width";
    ASSERT_EQ(sheet->sheetImage->height, 32) << "sheet height is the first image's alone";
    // An empty Raster as the second source adds no pixels, so the model sheet is the first image
    // over the fill.
    const Raster expected = referenceSheet(first, Raster{}, 128, 32);
    EXPECT_TRUE(samePixels(standIn::pixels(sheet->sheetImage), expected.pixels, 128)) << "sheet content";
    EXPECT_TRUE(samePixels(standIn::pixels(picture->image), referenceFirstCell(expected, 32, 32), 32))
        << "first image shows the top-left cell";
    EXPECT_EQ(picture->secondaryImage, nullptr) << "the missing second image stays missing";
    // One resize fewer than in an ordinary creation, where the sheet and both picture images are
    // sized.
    EXPECT_EQ(standIn::callCount(Routine::setImageSize), 2u) << "only the sheet and the first image are sized";
    EXPECT_FALSE(anyResize(nullptr, 32, 32)) << "nothing is resized through a null image";
    picture->secondaryImage = second;
}

// The same command runs twice, without and with an earlier sheet. The second run shows the order:
// the old sheet is dropped before the first image is looked at, so it is lost although nothing
// replaces it.
TEST_F(SpriteSheetTest, aMissingFirstImageStopsCreationSilentlyAfterTheOldSheetIsDropped) {
    Picture* picture = paintedPicture(1);
    Image* const first = picture->image;
    picture->image = nullptr;
    const ImageSnapshot second = snapshotOf(picture->secondaryImage);
    standIn::clearCalls();

    EXPECT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "answer";
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "nothing is reported";
    EXPECT_EQ(sheetFor(1), nullptr) << "no sheet without a first image";
    EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "no image made";
    EXPECT_EQ(standIn::callCount(Routine::setImageSize), 0u) << "nothing resized";
    EXPECT_EQ(picture->image, nullptr) << "the first image stays missing";
    expectUnchanged(picture->secondaryImage, second, "second image");

    // With a sheet already there: the drop comes first, then nothing more.
    picture->image = first;
    // This creation needs the first image, which is why it is put back just above and taken away
    // again afterwards.
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "set-up sheet";
    ASSERT_NE(sheetFor(1), nullptr) << "set-up sheet made";
    // Kept here because the table entry that holds the pointer is gone after the command.
    Image* const oldSheet = sheetFor(1)->sheetImage;
    picture->image = nullptr;
    const ImageSnapshot framedSecond = snapshotOf(picture->secondaryImage);
    standIn::clearCalls();

    EXPECT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "answer with an old sheet";
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "nothing is reported with an old sheet";
    EXPECT_EQ(sheetFor(1), nullptr) << "the old sheet is dropped and no new one made";
    // Asking by address is enough here: no image is constructed in this run, as the next check but
    // one shows, so no new sheet can have taken the old address.
    EXPECT_FALSE(standIn::isLiveImage(oldSheet)) << "the old sheet image is freed";
    EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "no new image made";
    expectUnchanged(picture->secondaryImage, framedSecond, "frame-sized second image");
    picture->image = first;
}

// A second creation starts from what the picture shows now, not from the original artwork. Its
// images are 32 x 32 after the first sheet, so the new sheet is 32 x 64, and 16 x 16 frames cut it
// into 2 columns and 4 rows.
TEST_F(SpriteSheetTest, recreationFreesTheOldSheetFirstAndCutsTheFrameSizedImages) {
    Picture* picture = paintedPicture(1);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "first sheet";
    ASSERT_NE(sheetFor(1), nullptr) << "first sheet made";
    Image* const oldSheet = sheetFor(1)->sheetImage;
    // The new sheet may be placed at the address of the freed one. The serial tells the two apart,
    // so a live image at the old address with another serial still counts as the old one freed.
    const uint32_t oldSerial = standIn::imageSerial(oldSheet);
    // What the frame-sized images hold now is what the new sheet is cut from.
    paint(picture->image, firstArt);
    paint(picture->secondaryImage, secondArt);
    // Taken after the repainting, since these pixels are the source of the second sheet.
    const Raster first = rasterOf(picture->image), second = rasterOf(picture->secondaryImage);
    standIn::clearCalls();

    EXPECT_FALSE(comment("hvx_create_sprite_sheet", {1, 16, 16})) << "answer";

    EXPECT_TRUE(standIn::messageBoxes().empty()) << "16 x 16 cuts 32 x 64: no error";
    EXPECT_FALSE(standIn::isLiveImage(oldSheet) && standIn::imageSerial(oldSheet) == oldSerial)
        << "the old sheet image is freed";
    // The position of the free in the log, compared below with that of each constructImage to
    // prove that the free comes first.
    const long freed = callIndex(Routine::destroyImage, oldSheet);
    ASSERT_GE(freed, 0) << "the old sheet image goes through destroyImage";
    const std::vector<standIn::Call>& calls = standIn::calls();
    for (size_t k = 0; k < calls.size(); ++k) {
        if (calls[k].routine == Routine::constructImage) {
            EXPECT_LT(freed, static_cast<long>(k)) << "the old sheet is freed before the new one is made";
        }
    }
    EXPECT_EQ(standIn::callCount(Routine::destroyImage), 1u) << "only the old sheet is freed";
    EXPECT_EQ(standIn::pluginImageCount(), 1u) << "one sheet image lives";
    const SpriteSheet* sheet = sheetFor(1);
    ASSERT_NE(sheet, nullptr) << "new sheet entered";
    EXPECT_EQ(sheet->cellX, 0) << "new entry starts at the left";
    EXPECT_EQ(sheet->cellY, 0) << "new entry starts at the top";
    EXPECT_EQ(sheet->frameWidth, 16) << "new frame width";
    EXPECT_EQ(sheet->frameHeight, 16) << "new frame height";
    ASSERT_EQ(sheet->sheetImage->width, 32) << "one old frame wide";
    ASSERT_EQ(sheet->sheetImage->height, 64) << "two old frames high";
    const Raster expected = referenceSheet(first, second, 32, 64);
    EXPECT_TRUE(samePixels(standIn::pixels(sheet->sheetImage), expected.pixels, 32))
        << "the new sheet is cut from the current, frame-sized images";
    EXPECT_EQ(picture->image->width, 16) << "first image is one new frame wide";
    EXPECT_TRUE(samePixels(standIn::pixels(picture->image), referenceFirstCell(expected, 16, 16), 16))
        << "first image shows the new top-left cell";
    EXPECT_EQ(picture->secondaryImage->height, 16) << "second image is one new frame high";
}

// The old sheet is dropped before the new frame size is checked, so a bad size costs the picture
// its sheet. The images are 32 x 32 by now, and 48 does not divide the width of 32. They do not
// get their original size or artwork back.
TEST_F(SpriteSheetTest, aFailedRecreationLeavesNoSheetAndTheFrameSizedImages) {
    Picture* picture = paintedPicture(1);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "first sheet";
    ASSERT_NE(sheetFor(1), nullptr) << "first sheet made";
    Image* const oldSheet = sheetFor(1)->sheetImage;
    // Taken after the first creation, so they record the frame-sized images, which the failed
    // command must leave alone.
    const ImageSnapshot first = snapshotOf(picture->image), second = snapshotOf(picture->secondaryImage);
    standIn::clearCalls();

    EXPECT_FALSE(comment("hvx_create_sprite_sheet", {1, 48, 32})) << "answer";

    {
        SCOPED_TRACE("32 modulo 48 leaves 32");
        expectOneErrorBox(badResolutionText);
    }
    EXPECT_EQ(sheetFor(1), nullptr) << "no sheet is left";
    ASSERT_EQ(standIn::callCount(Routine::destroyImage), 1u) << "the old sheet is freed";
    // The pointer is compared only as an address, which stays meaningful after the image is freed.
    EXPECT_EQ(standIn::callsTo(Routine::destroyImage)[0].arguments[0], address(oldSheet)) << "the old sheet image";
    EXPECT_EQ(standIn::pluginImageCount(), 0u) << "no sheet image lives";
    EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "no new image";
    EXPECT_EQ(standIn::callCount(Routine::setImageSize), 0u) << "nothing resized";
    expectUnchanged(picture->image, first, "frame-sized first image");
    expectUnchanged(picture->secondaryImage, second, "frame-sized second image");
}

// Destroying takes away the sheet and its image and leaves the picture's own images as they are,
// so the picture goes on showing its last cell at frame size. A second destroy finds no entry and
// must be silent, with neither a host call nor a box.
TEST_F(SpriteSheetTest, destroyFreesTheSheetWithoutTouchingThePictureAndTwiceDoesNothing) {
    Picture* picture = paintedPicture(1);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32})) << "sheet";
    ASSERT_NE(sheetFor(1), nullptr) << "sheet made";
    // Read from the entry while it still exists, to recognise the image in the log afterwards.
    Image* const sheetImage = sheetFor(1)->sheetImage;
    const ImageSnapshot first = snapshotOf(picture->image), second = snapshotOf(picture->secondaryImage);
    standIn::clearCalls();

    EXPECT_FALSE(comment("hvx_destroy_sprite_sheet", {1})) << "answer";
    EXPECT_EQ(sheetFor(1), nullptr) << "the entry is gone";
    // Counting the calls of all routines also rules out a findPicture or a resize, not just a
    // second free.
    ASSERT_EQ(standIn::calls().size(), 1u) << "one host call: the sheet's destroyImage, no findPicture";
    EXPECT_EQ(standIn::calls()[0].routine, Routine::destroyImage) << "the call frees an image";
    EXPECT_EQ(standIn::calls()[0].arguments[0], address(sheetImage)) << "the sheet image";
    EXPECT_EQ(standIn::pluginImageCount(), 0u) << "no plugin image lives";
    expectUnchanged(picture->image, first, "first image keeps its last cell");
    expectUnchanged(picture->secondaryImage, second, "second image");

    standIn::clearCalls();
    EXPECT_FALSE(comment("hvx_destroy_sprite_sheet", {1})) << "answer the second time";
    EXPECT_TRUE(standIn::calls().empty()) << "the second destroy calls the host for nothing";
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "and reports nothing";
    expectUnchanged(picture->image, first, "first image after the second destroy");
}

// Destroy goes by the sheet table alone, so it must work when the host has no picture manager to
// ask. 4.7 becomes 4, the number under which the sheet was entered.
TEST_F(SpriteSheetTest, destroyWorksFromTheNumberAloneWithoutThePicture) {
    paintedPicture(4);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {4, 32, 32})) << "sheet";
    ASSERT_NE(sheetFor(4), nullptr) << "sheet made";
    // Switched off after the sheet is made, since creation does need to find the picture, and
    // switched on again at the end.
    standIn::setPictureManagerPresent(false);
    standIn::clearCalls();

    EXPECT_FALSE(comment("hvx_destroy_sprite_sheet", {4.7})) << "answer";
    EXPECT_EQ(sheetFor(4), nullptr) << "4.7 truncates to 4, whose sheet goes with no picture to look at";
    EXPECT_EQ(standIn::callCount(Routine::findPicture), 0u) << "the picture is not looked up";
    EXPECT_EQ(standIn::callCount(Routine::destroyImage), 1u) << "the sheet image is freed";
    standIn::setPictureManagerPresent(true);
}

// The event line carries its picture number as a whole number in parameter 0, and a line without
// parameters counts as picture 0. Four sheets exist in each case, so that dropping the wrong one,
// or more than one, is noticed.
TEST_F(SpriteSheetTest, theEraseLineDropsTheSheetOfItsPictureOnly) {
    struct Case {
        const char* context;
        int32_t code;
        std::vector<int32_t> parameters;
        bool dropsSome;
        // Has a meaning only when dropsSome is true. The rows that drop nothing hold 0 here,
        // although picture 0 does have a sheet.
        int32_t dropped;
    };
    // The snapshots are stored in this order, so numbers[k] and images[k] belong together in the
    // checks below.
    const int32_t numbers[] = {-2, 0, 3, 5};
    const Case cases[] = {
        {"erase line for picture 5", erasePictureCode, {5}, true, 5},
        {"erase line with no parameters acts on picture 0", erasePictureCode, {}, true, 0},
        {"erase line for picture -2", erasePictureCode, {-2}, true, -2},
        {"only parameter 0 names the picture", erasePictureCode, {3, 5}, true, 3},
        {"erase line for a picture without a sheet", erasePictureCode, {8}, false, 0},
        {"a line with another code", erasePictureCode + 1, {5}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        std::vector<ImageSnapshot> images;
        for (int32_t number : numbers) {
            // Set up anew in each case, because creation leaves the picture's images at 32 x 32
            // and the sheet is wanted from 128 x 32 artwork.
            paintedPicture(number);
            ASSERT_FALSE(comment("hvx_create_sprite_sheet", {double(number), 32, 32})) << "set-up";
            ASSERT_NE(sheetFor(number), nullptr) << "set-up sheet " << number;
            images.push_back(snapshotOf(standIn::picture(number)->image));
        }
        // A copy of the table, as the address of a dropped sheet image can no longer be read from
        // the table itself.
        const SheetTable before = sheetTable;
        standIn::clearCalls();

        EXPECT_TRUE(onEventCommand(standIn::makeScriptLine(c.code, c.parameters)))
            << "the notification is always answered true";

        EXPECT_EQ(standIn::callCount(Routine::findPicture), 0u) << "no picture is looked up";
        EXPECT_EQ(standIn::callCount(Routine::destroyImage), c.dropsSome ? 1u : 0u)
            << "sheet images freed";
        for (size_t k = 0; k < before.size(); ++k) {
            const int32_t number = numbers[k];
            // Both conditions are needed: going by the number alone, the row for picture 8 would
            // expect the sheet of picture 0 to be gone.
            const bool gone = c.dropsSome && number == c.dropped;
            const SpriteSheet* sheet = sheetFor(number);
            if (gone) {
                EXPECT_EQ(sheet, nullptr) << "the sheet of " << number << " is dropped";
                EXPECT_GE(callIndex(Routine::destroyImage, before.at(number).sheetImage), 0)
                    << "through destroyImage of its sheet image";
            } else {
                ASSERT_NE(sheet, nullptr) << "the sheet of " << number << " stays";
                EXPECT_EQ(sheet->sheetImage, before.at(number).sheetImage) << "with its image";
                EXPECT_TRUE(standIn::isLiveImage(sheet->sheetImage)) << "which is live";
            }
            // Holds for the dropped sheet too: the erase line frees the sheet image, while the
            // picture's own image stays as it was.
            expectUnchanged(standIn::picture(number)->image, images[k],
                            "first image of picture " + std::to_string(number));
        }
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
        // Drops the sheets that are left, so that the next case enters its four into an empty
        // table. It comes after the checks on the log and the host, which it would otherwise
        // disturb.
        clearSpriteSheets();
    }
}

// Sheets and flips are treated differently on the title screen: the sheets are freed, while a
// flipped picture keeps its entry, its mirrored copy and the originals saved for flipping back.
// With both kinds present, a clean-up that went too far would be seen.
TEST_F(SpriteSheetTest, theTitleScreenFreesEverySheetInAscendingOrderAndKeepsFlips) {
    struct Case {
        const char* context;
        int32_t width, height, frameSize;  // of the sheet pictures 7, 2 and 9
        int32_t flippedWidth, flippedHeight;  // of picture 4
    };
    const Case cases[] = {
        {"128 x 32 pictures cut into 32 x 32 frames", 128, 32, 32, 128, 32},
        {"4 x 4 pictures cut into 2 x 2 frames, a 3 x 3 picture flipped", 4, 4, 2, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        startAfresh();
        // Created in the order 7, 2, 9, so that freeing in order of creation would give another
        // list than the ascending 2, 7, 9.
        for (int32_t number : {7, 2, 9}) {
            paintedPicture(number, c.width, c.height, c.width, c.height);
            ASSERT_FALSE(comment("hvx_create_sprite_sheet", {double(number), double(c.frameSize), double(c.frameSize)}))
                << "sheet " << number;
            ASSERT_NE(sheetFor(number), nullptr) << "sheet made for " << number;
        }
        Picture* flipped = paintedPicture(4, c.flippedWidth, c.flippedHeight, c.flippedWidth, c.flippedHeight);
        ASSERT_FALSE(comment("hvx_flip_picture", {4})) << "flip picture 4";
        ASSERT_EQ(flipTable.count(4), 1u) << "picture 4 is flipped";
        // A copy of the entry, so that the saved pointers can be compared even if the table
        // changes.
        const FlipRecord flip = flipTable.at(4);
        // After the flip the picture shows this copy, while its former image is held by the flip
        // entry.
        Image* const mirrored = flipped->image;
        // The addresses have to be collected before the title screen, which empties the table they
        // come from.
        const std::vector<uint32_t> inAscendingOrder = {address(sheetFor(2)->sheetImage),
                                                        address(sheetFor(7)->sheetImage),
                                                        address(sheetFor(9)->sheetImage)};
        const ImageSnapshot picture7 = snapshotOf(standIn::picture(7)->image);
        standIn::clearCalls();

        onInitTitleScreen();

        EXPECT_TRUE(sheetTable.empty()) << "no sheet is left";
        EXPECT_EQ(destroyedImages(), inAscendingOrder)
            << "the three sheet images are freed in the order of pictures 2, 7, 9, nothing else";
        EXPECT_EQ(standIn::calls().size(), 3u) << "no host call but the three frees";
        ASSERT_EQ(flipTable.count(4), 1u) << "the flip entry survives the title screen";
        EXPECT_EQ(flipTable.at(4).savedImage, flip.savedImage) << "with its saved first image";
        EXPECT_EQ(flipTable.at(4).savedSecondaryImage, flip.savedSecondaryImage) << "with its saved second image";
        EXPECT_TRUE(standIn::isLiveImage(flip.savedImage)) << "the saved first image lives";
        EXPECT_TRUE(standIn::isLiveImage(flip.savedSecondaryImage)) << "the saved second image lives";
        EXPECT_EQ(flipped->image, mirrored) << "the flipped picture keeps showing its mirrored copy";
        EXPECT_TRUE(standIn::isLiveImage(mirrored)) << "the mirrored copy lives";
        expectUnchanged(standIn::picture(7)->image, picture7, "picture 7 keeps its last cell");

        standIn::clearCalls();
        // Run again on an empty sheet table, with picture 4 still flipped, to show that the flip
        // is not freed on a later visit either.
        onInitTitleScreen();
        EXPECT_TRUE(standIn::calls().empty()) << "a second title screen has nothing to free";
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
    }
}

// --- The grid: "hvx_create_sprite_sheet_grid" is creation with the frame
// that the counts cut from the artwork.

// A picture as a test sets it up: its two images painted, perhaps no second
// image, perhaps a sheet already made (and its first image taken away after).
struct GridScene {
    // The sizes are those the images are painted with. When sheetBefore is given they have shrunk
    // to its frame by the time the watched command runs.
    int32_t width, height, secondaryWidth, secondaryHeight;
    bool secondMissing = false;
    // Either empty or exactly two numbers, width and height, since outcomeOf reads elements 0 and
    // 1 once it is not empty.
    std::vector<double> sheetBefore = {};  // frame of an earlier sheet; empty: none
    bool firstMissing = false;
};

// Everything a command left: the host calls in order (the images named by
// what they are, since two runs place them apart), the boxes, the entry, the
// sheet and the picture's two images (whose addresses, from another run, are
// only told apart from null).
struct Outcome {
    // Text rather than raw calls, so that two runs with different addresses can be compared with
    // one equality, and a difference can be read in the failure message.
    std::vector<std::string> calls;
    std::vector<std::string> boxes;
    bool hasSheet = false;
    int32_t cellX = 0, cellY = 0, frameWidth = 0, frameHeight = 0, artworkHeight = 0;
    // Copies of the contents, needed because the next run starts the host afresh before the two
    // outcomes are compared.
    ImageSnapshot sheet, first, second;
};

// Runs a command on a described scene and gathers what it left into an Outcome. The tests run the
// grid command and plain creation on the same scene and compare the two, so the details of
// creation need not be spelled out again here.
class GridTest : public SpriteSheetTest {
protected:
    // Each run on a fresh host, so that two runs see the same host from its
    // first image on; what the last run left is checked first.
    Outcome outcomeOf(const GridScene& scene, const std::string& command, const std::vector<double>& numbers) {
        EXPECT_TRUE(hostSawNothingYet()) << "before " << command;
        startAfresh();
        Picture* picture = paintedPicture(1, scene.width, scene.height, scene.secondaryWidth, scene.secondaryHeight);
        // Both pointers are kept before the scene removes any image. They name the images in the
        // log, give the snapshots at the end, and are put back into the picture.
        Image* const first = picture->image;
        Image* const second = picture->secondaryImage;
        // Removed before the earlier sheet is made, so that sheet too is cut without a second
        // image. The first image is removed only after it, because creation stops without one.
        if (scene.secondMissing) picture->secondaryImage = nullptr;
        const Image* oldSheet = nullptr;
        if (!scene.sheetBefore.empty()) {
            comment("hvx_create_sprite_sheet", {1, scene.sheetBefore[0], scene.sheetBefore[1]});
            EXPECT_EQ(sheetTable.count(1), 1u) << command << ": the earlier sheet is made";
            // The failed EXPECT above does not stop the run, and at() would throw if the entry
            // were missing.
            if (sheetTable.count(1)) oldSheet = sheetTable.at(1).sheetImage;
        }
        if (scene.firstMissing) picture->image = nullptr;
        standIn::clearCalls();
        standIn::messageBoxes().clear();

        EXPECT_FALSE(comment(command, numbers)) << command << " is the plugin's";

        Outcome outcome;
        const SpriteSheet* sheet = sheetFor(1);
        // Named as the calls go: a freed image's address may come back as the
        // new one's.
        std::map<uint32_t, std::string> roles = {{address(standIn::pictureManager()), "the PictureManager"},
                                                 {address(first), "the first image"},
                                                 {address(second), "the second image"},
                                                 {address(oldSheet), "the old sheet"}};
        const auto named = [&roles](uint32_t value) {
            const auto role = roles.find(value);
            // Null is printed as 0 before the role is used. In a scene without an earlier sheet
            // the old sheet's pointer is null, and its map entry would otherwise give that name to
            // each zero argument.
            return role == roles.end() || value == 0 ? std::to_string(value) : role->second;
        };
        for (const standIn::Call& call : standIn::calls()) {
            // Entered before the line is written, so that the construction's own result already
            // reads as the new image and not as an address.
            if (call.routine == Routine::constructImage) roles[call.result] = "the new image";
            std::ostringstream line;
            line << standIn::routineName(call.routine) << "(" << named(call.arguments[0]) << ", "
                 << named(call.arguments[1]) << ", " << named(call.arguments[2]) << ") -> " << named(call.result);
            outcome.calls.push_back(line.str());
            // Forgotten only after its line is written. The free itself still names the image, and
            // a later use of the same address is not mistaken for it.
            if (call.routine == Routine::destroyImage) roles.erase(call.arguments[0]);
        }
        for (const standIn::MessageBoxCall& box : standIn::messageBoxes()) outcome.boxes.push_back(box.text);
        if (sheet != nullptr) {
            outcome.hasSheet = true;
            outcome.cellX = sheet->cellX;
            outcome.cellY = sheet->cellY;
            outcome.frameWidth = sheet->frameWidth;
            outcome.frameHeight = sheet->frameHeight;
            outcome.artworkHeight = sheet->artworkHeight;
            outcome.sheet = snapshotOf(sheet->sheetImage);
        }
        // Taken through the kept pointers, not through the picture, so an image the scene removed
        // is compared too and any change to it is noticed.
        outcome.first = snapshotOf(first);
        outcome.second = snapshotOf(second);
        picture->image = first;
        picture->secondaryImage = second;
        return outcome;
    }
};

// The addresses come from different runs, so only their presence is compared. If one is absent the
// ASSERT leaves this helper, and the caller goes on with the next image.
void expectSameImage(const ImageSnapshot& actual, const ImageSnapshot& expected, const std::string& what) {
    ASSERT_EQ(actual.image != nullptr, expected.image != nullptr) << what << ": present in both or in neither";
    EXPECT_EQ(actual.raster.width, expected.raster.width) << what << ": width";
    EXPECT_EQ(actual.raster.height, expected.raster.height) << what << ": height";
    // An absent or empty image has width 0. The lower bound of 1 keeps the row length given to
    // samePixels from being 0.
    EXPECT_TRUE(samePixels(actual.raster.pixels, expected.raster.pixels, std::max(actual.raster.width, 1)))
        << what << ": pixels";
    EXPECT_EQ(actual.maskFlag, expected.maskFlag) << what << ": Image.maskFlag";
    EXPECT_TRUE(actual.palette == expected.palette) << what << ": palette";
}

// The calls come first because they show where two runs part. If only one run has a sheet, the
// ASSERT stops before the entry fields, which would then be compared with the zeros of an Outcome
// without a sheet.
void expectSameOutcome(const Outcome& grid, const Outcome& creation) {
    EXPECT_EQ(grid.calls, creation.calls) << "the same host calls, in the same order, with the same arguments";
    EXPECT_EQ(grid.boxes, creation.boxes) << "the same boxes";
    ASSERT_EQ(grid.hasSheet, creation.hasSheet) << "a sheet from both or from neither";
    EXPECT_EQ(grid.cellX, creation.cellX) << "entry: cellX";
    EXPECT_EQ(grid.cellY, creation.cellY) << "entry: cellY";
    EXPECT_EQ(grid.frameWidth, creation.frameWidth) << "entry: frame width";
    EXPECT_EQ(grid.frameHeight, creation.frameHeight) << "entry: frame height";
    EXPECT_EQ(grid.artworkHeight, creation.artworkHeight) << "entry: artwork height";
    expectSameImage(grid.sheet, creation.sheet, "the sheet image");
    expectSameImage(grid.first, creation.first, "the first image");
    expectSameImage(grid.second, creation.second, "the second image");
}

// The grid command must be creation with a computed frame: the first image's width divided by the
// columns, and the height of the taller image divided by the rows. For 64 x 16 with 64 x 48 and 2
// x 3 that is 64 / 2 = 32 by 48 / 3 = 16.
TEST_F(GridTest, theGridMakesByteForByteAndCallForCallWhatCreationMakesWithTheFrameItCounts) {
    struct Case {
        const char* context;
        GridScene scene;
        std::vector<double> counts, frame;
        int32_t sheetWidth, sheetHeight;
    };
    // The sheet size guards the row itself and not the grid: it shows that creation made what the
    // context says. With an earlier sheet the counts divide the 32 x 32 images of now, so 1 x 2
    // gives 32 x 16. A size of 0 x 0 marks the row where no sheet is made.
    const Case cases[] = {
        {"two 128 x 64 images, 4 x 2: frames 32 x 32", {128, 64, 128, 64}, {4, 2}, {32, 32}, 128, 128},
        {"two 128 x 32 images, 4 x 2: frames 32 x 16", {128, 32, 128, 32}, {4, 2}, {32, 16}, 128, 64},
        {"128 x 64 over an image of height 0, 4 x 2: frames 32 x 32", {128, 64, 128, 0}, {4, 2}, {32, 32}, 128, 64},
        {"128 x 64 and no second image, 4 x 2: frames 32 x 32", {128, 64, 128, 64, true}, {4, 2}, {32, 32}, 128, 64},
        {"64 x 16 under a taller 64 x 48, 2 x 3: frames 32 x 16", {64, 16, 64, 48}, {2, 3}, {32, 16}, 64, 64},
        {"counts 4.9 and 2.5 are used as 4 and 2", {128, 64, 128, 64}, {4.9, 2.5}, {32, 32}, 128, 128},
        {"already a sheet of 32 x 32 frames, 1 x 2: a 32 x 64 sheet of 32 x 16 frames",
         {128, 32, 128, 32, false, {32, 32}}, {1, 2}, {32, 16}, 32, 64},
        {"an old sheet and no first image: the sheet dropped, nothing more",
         {128, 32, 128, 32, false, {32, 32}, true}, {1, 2}, {32, 16}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        // Creation runs first and gives the model, with the frame written out in the row. The grid
        // then has to find the same frame from the counts.
        const Outcome creation =
            outcomeOf(c.scene, "hvx_create_sprite_sheet", {1, c.frame[0], c.frame[1]});
        const Outcome grid = outcomeOf(c.scene, "hvx_create_sprite_sheet_grid", {1, c.counts[0], c.counts[1]});
        const bool made = c.sheetWidth != 0;
        ASSERT_EQ(creation.hasSheet, made) << "creation makes the sheet the case is about";
        EXPECT_TRUE(creation.boxes.empty()) << "creation shows no box";
        if (made) {
            EXPECT_EQ(creation.sheet.raster.width, c.sheetWidth) << "sheet width";
            EXPECT_EQ(creation.sheet.raster.height, c.sheetHeight) << "sheet height";
        }
        expectSameOutcome(grid, creation);
    }
}

// The counts must divide the artwork without a remainder, and the frame they give must then pass
// creation's own check. A failure of either kind shows the same box and leaves what a creation
// with frame 0 x 0 leaves.
TEST_F(GridTest, countsThatDoNotCutTheArtworkGiveCreationsBoxAndChangeNothingElse) {
    struct Case {
        const char* context;
        GridScene scene;
        std::vector<double> counts;
    };
    // Checking just the quotient would miss some rows: 128 / 100 truncates to 1, and a frame of 1
    // x 32 does cut the sheet. Others fail only in the second step: 48 / 2 = 24 is exact, but the
    // sheet is 48 + 16 = 64 high and 64 modulo 24 leaves 16. In the last row 30000000 / 300000 =
    // 100 gives a proper frame, and the sheet's 3000010000 pixels are too many.
    const Case cases[] = {
        {"3 x 2 on two 128 x 32 images: 3 does not divide 128", {128, 32, 128, 32}, {3, 2}},
        {"4 x 3 on two 128 x 32 images: 3 does not divide 32", {128, 32, 128, 32}, {4, 3}},
        {"0 columns", {128, 32, 128, 32}, {0, 1}},
        {"0 rows", {128, 32, 128, 32}, {4, 0}},
        {"columns 0.9 are 0", {128, 32, 128, 32}, {0.9, 1}},
        {"-4 columns, though 4 divides 128", {128, 32, 128, 32}, {-4, 1}},
        {"-2 rows, though 2 divides 32", {128, 32, 128, 32}, {4, -2}},
        {"more columns than pixels", {128, 32, 128, 32}, {256, 1}},
        // Counts that do not divide the artwork, though the frame their
        // quotient would give divides the sheet.
        {"100 x 1 on two 128 x 32 images: frames of 1 x 32 would divide the sheet", {128, 32, 128, 32}, {100, 1}},
        {"15 x 1 on two 128 x 32 images: frames of 8 x 32 would divide the sheet", {128, 32, 128, 32}, {15, 1}},
        {"4 x 20 on two 128 x 32 images: frames of 32 x 1 would divide the sheet", {128, 32, 128, 32}, {4, 20}},
        {"a frame creation refuses: 64 x 48 over 64 x 16 in 2 rows, 24 does not divide 64", {64, 48, 64, 16}, {2, 2}},
        {"a picture 0 pixels wide: frames of width 0", {0, 32, 0, 32}, {1, 1}},
        {"a picture 0 pixels high: frames of height 0", {64, 0, 64, 0}, {2, 1}},
        {"an old sheet is dropped first", {128, 32, 128, 32, false, {32, 32}}, {3, 2}},
        {"1 x 1 over 0 x 2147483647, 1 x 2147483647: a sheet height one past the limit", {1, 1, 0, 2147483647},
         {1, 2147483647}},
        {"100 x 100 over 0 x 30000000, 1 x 300000: a sheet of 3000010000 pixels", {100, 100, 0, 30000000},
         {1, 300000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        const Outcome grid = outcomeOf(c.scene, "hvx_create_sprite_sheet_grid", {1, c.counts[0], c.counts[1]});
        EXPECT_EQ(grid.boxes.size(), 1u) << "one box";
        // The text of box 0 is read next, so a row without exactly one box stops here and the loop
        // goes on.
        if (grid.boxes.size() != 1) continue;
        EXPECT_EQ(grid.boxes[0], badResolutionText) << "creation's own";
        EXPECT_FALSE(grid.hasSheet) << "no sheet";
        // The log still holds the grid run, because outcomeOf clears it before the command and not
        // after. These counts have to stay above the comparison below, whose second run replaces
        // the log.
        EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "no image made";
        EXPECT_EQ(standIn::callCount(Routine::setImageSize), 0u) << "nothing resized";
        // An earlier sheet is dropped before the counts are judged, as in plain creation, so a
        // refused grid still costs the picture its sheet.
        EXPECT_EQ(standIn::callCount(Routine::destroyImage), c.scene.sheetBefore.empty() ? 0u : 1u)
            << "only an old sheet is freed";
        // What a refused creation leaves, byte for byte and call for call.
        expectSameOutcome(grid, outcomeOf(c.scene, "hvx_create_sprite_sheet", {1, 0, 0}));
    }
}

}  // namespace
