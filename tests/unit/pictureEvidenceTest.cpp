// The evidence that tells whether a picture still holds what the plugin left
// in its two slots: what the game can change that it catches, and what the
// plugin's own records and writes do with it.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "common/pictureEvidence.h"
#include "pixels/imageOps.h"
#include "pluginFixture.h"

namespace {

class PictureEvidenceTest : public PluginTest {
protected:
    // Picture 1 of two 4 x 2 images with their pixels set, and a record of it.
    Picture* recordedPicture(EvidenceStamp& stamp) {
        Picture* picture = standIn::addPicture(1, 4, 2, 4, 2);
        standIn::setPixels(picture->image, {1, 2, 3, 4, 5, 6, 7, 8});
        standIn::setPixels(picture->secondaryImage, {8, 7, 6, 5, 4, 3, 2, 1});
        reserveEvidence();
        stamp = holdEvidence(picture);
        return picture;
    }
};

TEST_F(PictureEvidenceTest, anythingTheGameChangesInEitherSlotMakesThePictureStale) {
    struct Case {
        const char* context;
        std::function<void(Picture*)> change;
        bool current;
    };
    const Case cases[] = {
        {"nothing changed", [](Picture*) {}, true},
        {"one pixel of the first image", [](Picture* p) { p->image->pixels[7] = 9; }, false},
        {"one pixel of the second image", [](Picture* p) { p->secondaryImage->pixels[0] = 9; }, false},
        {"one palette byte", [](Picture* p) { p->secondaryImage->palette[1023] ^= 1; }, false},
        {"the mask flag", [](Picture* p) { p->image->maskFlag ^= 1; }, false},
        {"the same bytes as 2 x 4", [](Picture* p) { p->image->width = 2, p->image->height = 4; }, false},
        {"the two images in swapped slots", [](Picture* p) { std::swap(p->image, p->secondaryImage); }, false},
        {"the rows swapped", [](Picture* p) {
             standIn::setPixels(p->image, {5, 6, 7, 8, 1, 2, 3, 4});
         },
         false},
        {"another pixel block of the same bytes",
         [](Picture* p) {
             Image* other = standIn::newHostImage(4, 2);
             standIn::setPixels(other, standIn::pixels(p->image));
             std::swap(p->image->pixels, other->pixels);
             standIn::setPixels(other, standIn::pixels(p->image));
         },
         false},
        {"the pixels written and put back",
         [](Picture* p) {
             p->image->pixels[3] = 0;
             p->image->pixels[3] = 4;
         },
         true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.context);
        EvidenceStamp stamp = noEvidence;
        Picture* picture = recordedPicture(stamp);
        row.change(picture);
        EXPECT_EQ(judgePicture(picture), row.current ? stamp : noEvidence);
        EXPECT_EQ(judgePicture(picture), row.current ? stamp : noEvidence) << "judged again";
        releaseEvidence(stamp);
        standIn::removePicture(1);
        forgetEvidence();
    }
}

TEST_F(PictureEvidenceTest, aStaleRecordIsForgottenForGoodAndWritesRetakeOnlyCurrentOnes) {
    EvidenceStamp stamp = noEvidence;
    Picture* picture = recordedPicture(stamp);
    picture->image->pixels[0] = 40;  // the plugin's write
    retakeFirstPixels(picture, stamp, pixelFingerprint(picture->image));
    EXPECT_EQ(judgePicture(picture), stamp) << "a write of the plugin's, retaken";

    picture->image->pixels[1] = 41;  // the game's write
    EXPECT_EQ(judgePicture(picture), noEvidence);
    picture->image->pixels[1] = 2;
    retakeEvidence(picture, stamp);
    EXPECT_EQ(judgePicture(picture), noEvidence) << "a retake does not bring a stale record back";

    reserveEvidence();
    const EvidenceStamp next = holdEvidence(picture);
    EXPECT_NE(next, stamp) << "a new record has a stamp of its own";
    reserveEvidence();
    EXPECT_EQ(holdEvidence(picture), next) << "a second entry shares the current record";
    releaseEvidence(next);
    EXPECT_EQ(judgePicture(picture), next) << "one holder is left";
    releaseEvidence(next);
    EXPECT_EQ(judgePicture(picture), noEvidence) << "none is";
}

TEST_F(PictureEvidenceTest, theFingerprintsTakeEveryPixelItsPlaceAndTheSize) {
    // Sizes around the 16- and 64-byte stripes, with each pixel changed in turn.
    for (const int32_t width : {1, 15, 16, 17, 33, 63, 64, 65}) {
        SCOPED_TRACE(width);
        Image* image = standIn::newHostImage(width, 2);
        std::vector<uint8_t> rows(2 * width, 0);
        for (int32_t x = 0; x < width; ++x) rows[x] = static_cast<uint8_t>(x + 1);
        standIn::setPixels(image, rows);
        const uint64_t print = pixelFingerprint(image);
        EXPECT_EQ(pixelFingerprint(image), print) << "the same image, the same fingerprint";
        for (int32_t at = 0; at < 2 * width; ++at) {
            image->pixels[at] ^= 0x80;
            EXPECT_NE(pixelFingerprint(image), print) << "pixel " << at;
            image->pixels[at] ^= 0x80;
        }
        std::vector<uint8_t> swapped(rows.begin() + width, rows.end());
        swapped.insert(swapped.end(), rows.begin(), rows.begin() + width);
        standIn::setPixels(image, swapped);
        EXPECT_NE(pixelFingerprint(image), print) << "the two rows swapped";
        standIn::setPixels(image, rows);
        image->height = 0;
        EXPECT_NE(pixelFingerprint(image), print) << "no pixels at all";
        image->height = 2;
        const uint64_t palette = paletteFingerprint(image);
        image->palette[width] ^= 1;
        EXPECT_NE(paletteFingerprint(image), palette) << "palette byte " << width;
    }
}

}  // namespace
