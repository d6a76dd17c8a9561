// The evidence that tells an image the plugin made from the game's image at
// the same address: what changes it, what the plugin's own writes do to it.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "common/imageEvidence.h"
#include "pixels/imageOps.h"
#include "pluginFixture.h"

namespace {

// Each test starts from an image whose evidence is taken at trackImage, changes it, and asks
// isAsLeft whether it still matches. The evidence covers the pixel bytes, palette, size and
// address of the pixel block.
class ImageEvidenceTest : public PluginTest {
protected:
    // A plugin image of 4 x 2, tracked with its pixels and palette set.
    static Image* trackedImage() {
        Image* image = createImage(4, 2);
        standIn::setPixels(image, {1, 2, 3, 4, 5, 6, 7, 8});
        // Room is reserved before trackImage, and the pixels are set earlier still: written after
        // tracking, they would count as a change by the game.
        reserveTracking(1);
        trackImage(image);
        return image;
    }

    void TearDown() override {
        forgetTrackedImages();
        PluginTest::TearDown();
    }
};

TEST_F(ImageEvidenceTest, anythingTheGameChangesMakesTheImageNotAsLeft) {
    struct Case {
        const char* context;
        std::function<void(Image*)> change;
        bool asLeft;
    };
    // The 2 x 4 row keeps all 8 bytes and alters only the shape. The palette row flips a bit in
    // the last byte, so the value differs whatever it was before.
    const Case cases[] = {
        {"nothing changed", [](Image*) {}, true},
        {"one pixel", [](Image* image) { image->pixels[7] = 9; }, false},
        {"the first pixel", [](Image* image) { image->pixels[0] = 0; }, false},
        {"one palette byte", [](Image* image) { image->palette[1023] ^= 1; }, false},
        {"the same bytes as 2 x 4", [](Image* image) { image->width = 2, image->height = 4; }, false},
        {"another pixel block of the same bytes",
         [](Image* image) {
             // After the swap the image owns the new block and `other` the old one, so freeing
             // `other` releases the original pixels and the row's final freeImage releases the
             // replacement.
             Image* other = createImage(4, 2);
             standIn::setPixels(other, standIn::pixels(image));
             std::swap(image->pixels, other->pixels);
             freeImage(&other);
         },
         false},
        {"the pixels written and put back", [](Image* image) {
             // Pixel 3 starts as 4, so the check compares the present state and does not notice
             // writes that cancel out.
             image->pixels[3] = 0;
             image->pixels[3] = 4;
         },
         true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.context);
        Image* image = trackedImage();
        row.change(image);
        EXPECT_EQ(isAsLeft(image), row.asLeft) << "as the plugin left it";
        untrackImage(image);
        EXPECT_FALSE(isAsLeft(image)) << "an image no longer tracked never is";
        freeImage(&image);
    }
}

TEST_F(ImageEvidenceTest, thePluginsOwnWritesKeepTheEvidenceOnlyForAnImageAsLeft) {
    Image* image = trackedImage();
    // aboutToWrite compares the image with its evidence before the write; noteWrite renews the
    // evidence only if that comparison held.
    aboutToWrite(image);
    image->pixels[0] = 40;
    noteWrite(image);
    EXPECT_TRUE(isAsLeft(image)) << "a write of the plugin's between the two calls";

    image->pixels[1] = 41;  // the game's write
    aboutToWrite(image);
    // This brings back the bytes last noted, 40, 2, 3 and so on, yet the mismatch found by
    // aboutToWrite stands.
    image->pixels[1] = 2;
    noteWrite(image);
    EXPECT_FALSE(isAsLeft(image)) << "found changed before the plugin's write: the game's for good";
    image->pixels[0] = 1;
    EXPECT_FALSE(isAsLeft(image)) << "even with every byte as at the start";

    reserveTracking(1);
    // This is a second trackImage for the same image after the one in trackedImage, so two
    // untrackImage calls are needed before the evidence goes.
    trackImage(image);
    EXPECT_TRUE(isAsLeft(image)) << "tracked anew, as a new copy at that address would be";
    untrackImage(image);
    EXPECT_TRUE(isAsLeft(image)) << "one holder is left";
    untrackImage(image);
    EXPECT_FALSE(isAsLeft(image)) << "none is";
    freeImage(&image);

    Image* untracked = createImage(2, 2);
    aboutToWrite(untracked);
    noteWrite(untracked);
    EXPECT_FALSE(isAsLeft(untracked)) << "writing an image does not track it";
    freeImage(&untracked);
}

TEST_F(ImageEvidenceTest, theFingerprintTakesEveryPixelAndTheSize) {
    // Sizes around the 16-byte stripes, with each pixel changed in turn.
    for (const int32_t width : {1, 15, 16, 17, 33}) {
        SCOPED_TRACE(width);
        Image* image = createImage(width, 1);
        standIn::setPixels(image, std::vector<uint8_t>(width, 0));
        const uint64_t blank = imageFingerprint(image);
        EXPECT_EQ(imageFingerprint(image), blank) << "the same image, the same fingerprint";
        for (int32_t x = 0; x < width; ++x) {
            image->pixels[x] = 1;
            EXPECT_NE(imageFingerprint(image), blank) << "pixel " << x;
            // Resetting the pixel keeps every comparison to a single changed byte.
            image->pixels[x] = 0;
        }
        // Only the height changes, so the block stays allocated; it is set back before the image
        // is freed.
        image->height = 0;
        EXPECT_NE(imageFingerprint(image), blank) << "no pixels at all";
        image->height = 1;
        freeImage(&image);
    }
}

}  // namespace
