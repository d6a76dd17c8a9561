// The evidence that tells whether a picture still holds what the plugin left
// in its two slots: what the game can change that it catches, and what the
// plugin's own records and writes do with it.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/pictureEvidence.h"
#include "pixels/imageOps.h"
#include "pixels/pixelKernels.h"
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

TEST_F(PictureEvidenceTest, theFingerprintTakesEveryPixelItsPlaceAndTheSize) {
    // Sizes around the vectors and the stripes of 128 and 256 bytes (one
    // and two rows), with each pixel changed in turn.
    for (const int32_t width : {1, 15, 16, 17, 33, 63, 64, 65, 127, 128, 129}) {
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
    }
}

// The fingerprint of bytes laid out as an image of that size.
uint64_t printOf(Image* image, const std::vector<uint8_t>& pixels) {
    standIn::setPixels(image, pixels);
    return pixelFingerprint(image);
}

TEST_F(PictureEvidenceTest, aChangedWordAnywhereChangesTheFingerprint) {
    // Byte counts across the stripes of 128 and 256 bytes and the zero-padded
    // rest, words split between rows and cut short at the end included.
    const struct {
        int32_t width, height;
    } sizes[] = {{1, 1},   {3, 1},  {5, 1},   {127, 1}, {128, 1}, {129, 1}, {255, 1},
                 {256, 1}, {257, 1}, {64, 4}, {100, 3}, {133, 3}, {16, 24}, {65, 4}, {128, 5}};
    std::mt19937 random(7101);
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        Image* image = standIn::newHostImage(size.width, size.height);
        std::vector<uint8_t> pixels(size_t(size.width) * size.height);
        for (uint8_t& pixel : pixels) pixel = static_cast<uint8_t>(random() % 3 == 0 ? 0 : random());
        const uint64_t print = printOf(image, pixels);
        for (size_t word = 0; 4 * word < pixels.size(); ++word) {
            const size_t first = 4 * word, last = std::min(first + 4, pixels.size()) - 1;
            // Its lowest bit, its highest, every byte of it, and a random value.
            const std::function<void(std::vector<uint8_t>&)> changes[] = {
                [&](std::vector<uint8_t>& p) { p[first] ^= 1; },
                [&](std::vector<uint8_t>& p) { p[last] ^= 0x80; },
                [&](std::vector<uint8_t>& p) {
                    for (size_t k = first; k <= last; ++k) p[k] = static_cast<uint8_t>(p[k] + 1);
                },
                [&](std::vector<uint8_t>& p) {
                    p[first + random() % (last - first + 1)] ^= static_cast<uint8_t>(1 + random() % 255);
                },
            };
            for (const auto& change : changes) {
                std::vector<uint8_t> changed = pixels;
                change(changed);
                ASSERT_NE(printOf(image, changed), print) << "word " << word;
            }
        }
        // Every value of one byte in the first and the last stripe.
        for (const size_t at : {size_t(0), pixels.size() - 1}) {
            std::vector<uint8_t> changed = pixels;
            for (int value = 0; value < 256; ++value) {
                changed[at] = static_cast<uint8_t>(value);
                if (changed[at] == pixels[at]) continue;
                ASSERT_NE(printOf(image, changed), print) << "byte " << at << " = " << value;
            }
        }
    }
}

// Rows that change places, one pair at a time or all at once (the image
// turned upside down), and words exchanged within a row, over artwork of
// the kinds that trip a fingerprint that adds or exclusive-ors its words:
// noise, bands of one colour, rows that differ in one pixel by 128,
// mostly transparent rows, a gradient.
TEST_F(PictureEvidenceTest, wordsThatChangePlacesChangeTheFingerprint) {
    std::mt19937 random(7102);
    using Art = std::function<uint8_t(int32_t x, int32_t y)>;
    const struct {
        const char* context;
        Art art;
    } kinds[] = {
        {"noise", [&](int32_t, int32_t) { return static_cast<uint8_t>(random()); }},
        {"bands", [](int32_t, int32_t y) { return static_cast<uint8_t>(3 + 7 * y); }},
        {"one pixel 128 apart",
         [](int32_t x, int32_t y) { return static_cast<uint8_t>(x == 1 ? 5 + 128 * (y % 2) : 9); }},
        {"mostly transparent", [](int32_t x, int32_t y) { return static_cast<uint8_t>(x == y % 3 ? 1 + y : 0); }},
        {"gradient", [](int32_t x, int32_t y) { return static_cast<uint8_t>(x + 16 * y); }},
    };
    for (const int32_t width : {1, 2, 4, 16, 31, 64, 100, 128, 130}) {
        for (const int32_t height : {2, 3, 8, 17}) {
            for (const auto& kind : kinds) {
                SCOPED_TRACE(std::string(kind.context) + ", " + std::to_string(width) + "x" + std::to_string(height));
                Image* image = standIn::newHostImage(width, height);
                std::vector<uint8_t> pixels(size_t(width) * height);
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x) pixels[size_t(y) * width + x] = kind.art(x, y);
                }
                const uint64_t print = printOf(image, pixels);
                const auto rowOf = [&](const std::vector<uint8_t>& p, int32_t y) {
                    return std::vector<uint8_t>(p.begin() + size_t(y) * width, p.begin() + size_t(y + 1) * width);
                };
                for (int32_t a = 0; a < height; ++a) {
                    for (int32_t b = a + 1; b < height; ++b) {
                        if (rowOf(pixels, a) == rowOf(pixels, b)) continue;
                        std::vector<uint8_t> swapped = pixels;
                        std::swap_ranges(swapped.begin() + size_t(a) * width, swapped.begin() + size_t(a + 1) * width,
                                         swapped.begin() + size_t(b) * width);
                        ASSERT_NE(printOf(image, swapped), print) << "rows " << a << " and " << b << " swapped";
                    }
                }
                std::vector<uint8_t> turned;
                for (int32_t y = height - 1; y >= 0; --y) {
                    const std::vector<uint8_t> row = rowOf(pixels, y);
                    turned.insert(turned.end(), row.begin(), row.end());
                }
                if (turned != pixels) {
                    EXPECT_NE(printOf(image, turned), print) << "turned upside down";
                }
                if (width >= 8) {
                    std::vector<uint8_t> exchanged = pixels;
                    std::swap_ranges(exchanged.begin(), exchanged.begin() + 4, exchanged.begin() + 4);
                    if (exchanged != pixels) {
                        EXPECT_NE(printOf(image, exchanged), print) << "two words exchanged";
                    }
                }
            }
        }
    }
}

// The frame step's write takes the fingerprint as it writes: over random
// sizes, cells and mirroring, it is the plain fingerprint of what it wrote,
// and it writes what drawCell writes.
TEST_F(PictureEvidenceTest, aWriteThatTakesTheFingerprintAsItWritesGivesThePlainFingerprint) {
    std::mt19937 random(7103);
    for (int round = 0; round < 1500; ++round) {
        // Every third round whole rows of 16 to 256 bytes, the cell inside
        // the sheet: the frame step's usual shape.
        const bool wholeRows = round % 3 == 0;
        const int32_t width = wholeRows ? 16 * int32_t(1 + random() % 16) : int32_t(random() % 150);
        const int32_t height = int32_t(random() % 12);
        const int32_t sheetWidth = wholeRows ? 4 * width : int32_t(random() % 200);
        const int32_t sheetHeight = wholeRows ? 2 * height : int32_t(random() % 14);
        std::vector<uint8_t> art(size_t(sheetWidth) * sheetHeight), before(size_t(width) * height);
        for (uint8_t& pixel : art) pixel = static_cast<uint8_t>(random() % 4 == 0 ? 0 : random());
        for (uint8_t& pixel : before) pixel = static_cast<uint8_t>(random());
        const Cell cell = wholeRows ? Cell{width * int32_t(random() % 4), height * int32_t(random() % 2), width, height}
                                    : Cell{int32_t(random() % 220) - 20, int32_t(random() % 18) - 4,
                                           int32_t(random() % 160) - 4, int32_t(random() % 14) - 2};
        const bool mirrored = random() % 2 == 0;
        SCOPED_TRACE("round " + std::to_string(round) + ": " + std::to_string(width) + "x" + std::to_string(height) +
                     (mirrored ? " mirrored" : ""));

        Image* sheet = standIn::newHostImage(sheetWidth, sheetHeight);
        standIn::setPixels(sheet, art);
        Image* absorbed = standIn::newHostImage(width, height);
        Image* drawn = standIn::newHostImage(width, height);
        standIn::setPixels(absorbed, before);
        standIn::setPixels(drawn, before);
        FingerprintLanes lanes = pixelLanesFor(absorbed);
        drawCellAbsorbing(absorbed, sheet, cell, mirrored, lanes);
        drawCell(drawn, sheet, cell, mirrored);
        ASSERT_EQ(standIn::pixels(absorbed), standIn::pixels(drawn)) << "what drawCell writes";
        ASSERT_EQ(pixelFingerprintFrom(absorbed, lanes), pixelFingerprint(absorbed)) << "the plain fingerprint";
    }
}

// The game's upright artwork shown at the addresses of an upside-down copy:
// the game frees the two copies and shows the artwork they were made from
// again, on the copies' image records and pixel blocks, with the copies'
// mask flag and palettes. The copies' rows in the other order is all that
// tells them apart, and it must: the picture reads as not upside down, and
// the next flip turns the new artwork rather than bringing back the old.
TEST_F(PictureEvidenceTest, theGamesUprightArtworkWhereItsUpsideDownCopiesWereIsNotTakenForThem) {
    const std::vector<uint8_t> first = {1, 2, 3, 4, 5, 6, 7, 8}, second = {9, 10, 11, 12, 13, 14, 15, 16};
    const std::vector<uint8_t> firstTurned = {5, 6, 7, 8, 1, 2, 3, 4}, secondTurned = {13, 14, 15, 16, 9, 10, 11, 12};
    Picture* picture = standIn::addPicture(1, 4, 2, 4, 2);
    standIn::setPixels(picture->image, first);
    standIn::setPixels(picture->secondaryImage, second);
    for (Image* image : {picture->image, picture->secondaryImage}) {
        for (size_t k = 0; k < sizeof image->palette; ++k) image->palette[k] = static_cast<uint8_t>(k * 13);
    }
    comment("hvx_flip_picture_vertically", {1});
    Image* const copies[] = {picture->image, picture->secondaryImage};
    ASSERT_EQ(standIn::pixels(copies[0]), firstTurned) << "set-up: the copies are upside down";
    const uint8_t* const blocks[] = {copies[0]->pixels, copies[1]->pixels};
    std::vector<std::vector<uint8_t>> palettes;
    for (Image* copy : copies) palettes.emplace_back(copy->palette, copy->palette + sizeof copy->palette);
    const uint8_t maskFlags[] = {copies[0]->maskFlag, copies[1]->maskFlag};

    standIn::showNewImages(1, 4, 2, 4, 2, standIn::Order::freedFirst);
    ASSERT_TRUE(picture->image == copies[0] && picture->secondaryImage == copies[1] &&
                picture->image->pixels == blocks[0] && picture->secondaryImage->pixels == blocks[1])
        << "set-up: the new images on the copies' records and pixel blocks";
    const std::vector<uint8_t>* const upright[] = {&first, &second};
    for (int slot = 0; slot < 2; ++slot) {
        Image* image = slot == 0 ? picture->image : picture->secondaryImage;
        standIn::setPixels(image, *upright[slot]);
        std::copy(palettes[slot].begin(), palettes[slot].end(), image->palette);
        image->maskFlag = maskFlags[slot];
    }
    Image* const shown[] = {picture->image, picture->secondaryImage};

    EXPECT_FALSE(flippedPerHost(1, "hvx_is_flipped_vertically")) << "not upside down";
    comment("hvx_flip_picture_vertically", {1});

    EXPECT_EQ(standIn::pixels(picture->image), firstTurned) << "the new artwork turned upside down";
    EXPECT_EQ(standIn::pixels(picture->secondaryImage), secondTurned) << "both of its images";
    EXPECT_TRUE(picture->image != shown[0] && picture->secondaryImage != shown[1]) << "copies of the new artwork";
    EXPECT_TRUE(standIn::isLiveImage(shown[0]) && standIn::isLiveImage(shown[1])) << "the game's images, kept";
    EXPECT_EQ(standIn::pixels(shown[0]), first) << "and unchanged";
    EXPECT_TRUE(flippedPerHost(1, "hvx_is_flipped_vertically")) << "upside down now";
}

}  // namespace
