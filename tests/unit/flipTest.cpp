// Mirroring a picture and undoing it, alone and together with sprite sheets,
// driven through onComment and the erase-picture line.

#include <cstdint>
#include <string>
#include <vector>

#include "pluginFixture.h"

namespace {

using standIn::Routine;
using standIn::address;

// Non-zero pixels that differ per position and per seed.
std::vector<uint8_t> patternPixels(int32_t width, int32_t height, uint8_t seed) {
    // The cast comes before the multiplication, so the product is formed in size_t and not in
    // int32_t. A height of 0 gives an empty vector.
    std::vector<uint8_t> result(static_cast<size_t>(width) * height);
    // Values run from 1 to 250. With seed 3 the first pixels are 4, 11, 18. Since 7 and 250 share
    // no factor, a value comes back only after 250 pixels, so in an image smaller than that a
    // pixel moved to a wrong place always shows.
    for (size_t i = 0; i < result.size(); ++i) result[i] = static_cast<uint8_t>(1 + (seed + i * 7) % 250);
    return result;
}

// The cast wraps the values at 256. Seed 5 gives 5, 18, 31 and seed 99 gives 99, 112, 125: the two
// palettes differ at each byte, so a copy that received the other image's palette is noticed.
void fillPalette(Image* image, uint8_t seed) {
    for (size_t k = 0; k < sizeof image->palette; ++k) image->palette[k] = static_cast<uint8_t>(seed + k * 13);
}

// The rectangle of an image, row after row.
std::vector<uint8_t> region(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y,
                            int32_t regionWidth, int32_t regionHeight) {
    // The index is row times stride plus column. With a width of 4, x 2, y 0 and a 2 x 2 rectangle
    // it reads positions 2, 3, 6, 7, which turns pixels 1 to 8 into 3, 4, 7, 8. The rectangle has
    // to lie inside the image, because nothing here checks it.
    std::vector<uint8_t> result;
    for (int32_t r = 0; r < regionHeight; ++r) {
        for (int32_t c = 0; c < regionWidth; ++c) result.push_back(pixels[(y + r) * width + x + c]);
    }
    return result;
}

// Each command is a toggle: sent once it flips the picture in its direction, sent again it takes
// that direction back. The tests therefore use the same helper to flip and to undo, and a picture
// number that was flipped before must not be reused unless its flip was undone or the fixture was
// started afresh.
class FlipTest : public PluginTest {
protected:
    // Returns the handler's answer, which is false because the comment belongs to the plugin. It
    // does not tell whether the picture is now flipped; flippedPerHost does. The number goes out
    // as a double because comment parameters are doubles.
    static bool flip(int32_t pictureNumber) {
        return comment("hvx_flip_picture", {static_cast<double>(pictureNumber)});
    }

    static bool flipVertically(int32_t pictureNumber) {
        return comment("hvx_flip_picture_vertically", {static_cast<double>(pictureNumber)});
    }

    // Asks for the top-to-bottom flag by name. The call of flippedPerHost without a name covers
    // the left-to-right flag, and the two are independent: a picture may have one, both or neither
    // set.
    static bool flippedVerticallyPerHost(int32_t pictureNumber) {
        return flippedPerHost(pictureNumber, "hvx_is_flipped_vertically");
    }

    // A 4 x 2 picture, rows 1, 2, 3, 4 / 5, 6, 7, 8 over 31 ... 38 (or no
    // second image), as the stale scenes start from.
    static Picture* fourByTwo(int32_t number, bool secondMissing = false) {
        // The second image is created and filled first and only then taken out of the picture.
        // Clearing the slot any earlier would hand setPixels a null image. Clearing it frees
        // nothing.
        Picture* picture = standIn::addPicture(number, 4, 2, 4, 2);
        standIn::setPixels(picture->image, {1, 2, 3, 4, 5, 6, 7, 8});
        standIn::setPixels(picture->secondaryImage, {31, 32, 33, 34, 35, 36, 37, 38});
        if (secondMissing) picture->secondaryImage = nullptr;
        return picture;
    }
};

// The routines a command called, in order.
std::vector<Routine> routinesCalled() {
    // The list holds whatever was logged since the last standIn::clearCalls(), so a test has to
    // clear the log right before the command it looks at. Otherwise the calls of its set-up are in
    // the list as well.
    std::vector<Routine> routines;
    for (const standIn::Call& call : standIn::calls()) routines.push_back(call.routine);
    return routines;
}

// One left-to-right flip of a picture whose two images differ in pixels, palette and mask flag.
// The test then goes through the copies, the picture's own images, the rest of the picture record
// and the calls made, since a flip may change the two image fields and nothing else.
TEST_F(FlipTest, copiesAreMirroredWithTheSourcePaletteAndThePictureMaskFlag) {
    Picture* picture = standIn::addPicture(1, 3, 2, 3, 2);
    Image* first = picture->image;
    Image* second = picture->secondaryImage;
    standIn::setPixels(first, {1, 2, 3, 4, 5, 6});
    standIn::setPixels(second, {7, 8, 9, 10, 11, 12});
    fillPalette(first, 5);
    fillPalette(second, 99);
    // Three different mask flags, so that the value found on a copy tells where it came from: 0x21
    // can only be the picture's, while 0x44 or 0x55 would mean it was taken from the source image.
    picture->maskFlag = 0x21;
    first->maskFlag = 0x44;
    second->maskFlag = 0x55;
    // Taken before the flip, because the comparison further down needs the record and the palettes
    // as they were. Reading the palettes from the images afterwards would miss a flip that had
    // written to them.
    const std::vector<uint8_t> pictureBefore = bytesOf(picture);
    const std::vector<uint8_t> firstPalette = paletteOf(first);
    const std::vector<uint8_t> secondPalette = paletteOf(second);
    standIn::clearCalls();

    EXPECT_FALSE(flip(1)) << "the comment is the plugin's";

    Image* firstCopy = picture->image;
    Image* secondCopy = picture->secondaryImage;
    // These are assertions because the later lines read size, pixels and palette through the
    // copies. If the picture still showed its own images, those lines would compare the sources
    // with a mirrored result and only repeat the same failure.
    ASSERT_NE(firstCopy, first) << "the picture must show a copy";
    ASSERT_NE(secondCopy, second) << "the secondary slot must show a copy";
    ASSERT_TRUE(standIn::madeByPlugin(firstCopy)) << "first copy comes from constructImage";
    ASSERT_TRUE(standIn::madeByPlugin(secondCopy)) << "second copy comes from constructImage";
    EXPECT_EQ(firstCopy->width, 3) << "first copy width";
    EXPECT_EQ(firstCopy->height, 2) << "first copy height";
    // Each row is reversed on its own and the rows keep their order: (1,2,3), (4,5,6) becomes
    // (3,2,1), (6,5,4). Reversing the whole block would give 6 down to 1, which is the result of
    // both directions together.
    EXPECT_EQ(standIn::pixels(firstCopy), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4})) << "first copy pixels";
    EXPECT_EQ(standIn::pixels(secondCopy), (std::vector<uint8_t>{9, 8, 7, 12, 11, 10})) << "second copy pixels";
    EXPECT_EQ(paletteOf(firstCopy), firstPalette) << "first copy palette";
    EXPECT_EQ(paletteOf(secondCopy), secondPalette) << "second copy palette";
    EXPECT_EQ(firstCopy->maskFlag, 0x21) << "first copy carries Picture.maskFlag";
    EXPECT_EQ(secondCopy->maskFlag, 0x21) << "second copy carries Picture.maskFlag";

    EXPECT_EQ(standIn::pixels(first), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6})) << "own first image untouched";
    EXPECT_EQ(standIn::pixels(second), (std::vector<uint8_t>{7, 8, 9, 10, 11, 12})) << "own second image untouched";
    EXPECT_EQ(first->maskFlag, 0x44) << "own first image keeps its mask flag";
    // The flip keeps the own images for later and does not hand them back to the host. If they
    // were freed here, undoing the flip would put dead pointers into the picture.
    EXPECT_TRUE(standIn::isLiveImage(first) && standIn::isLiveImage(second)) << "own images are kept alive";
    // The result is a list of offsets as text, empty when the bytes are the same. The two image
    // pointers are left out because a flip has to change them.
    EXPECT_EQ(changedOutside(pictureBefore, bytesOf(picture), {pictureField(image), pictureField(secondaryImage)}), "")
        << "picture bytes changed outside its image fields at these offsets";

    const std::vector<standIn::Call> palettes = standIn::callsTo(Routine::applyPalette);
    ASSERT_EQ(palettes.size(), 2u) << "applyPalette once per copy";
    EXPECT_EQ(palettes[0].arguments[0], address(firstCopy)) << "first applyPalette";
    EXPECT_EQ(palettes[1].arguments[0], address(secondCopy)) << "second applyPalette";
    EXPECT_EQ(standIn::callCount(Routine::refreshPicture), 0u) << "flipping refreshes nothing";
    EXPECT_EQ(standIn::callCount(Routine::destroyImage), 0u) << "flipping frees nothing";
    EXPECT_TRUE(flippedPerHost(1)) << "picture 1 is flipped";
}

// Flips pictures of many sizes in one direction and then adds the other. The first command has to
// make copies with the right size and pixels, the second has to rework those same copies without
// making or freeing an image.
TEST_F(FlipTest, eachImageIsMirroredWithItsOwnSize) {
    struct Row {
        const char* context;
        int32_t width, height, secondaryWidth, secondaryHeight;
    };
    // In each row the two images differ in size, so a copy made with the measures of the other
    // image does not pass. With one pixel in a row mirroring changes nothing, and with height 0
    // there are no pixels at all, yet a copy is expected in both cases.
    const Row rows[] = {
        {"one pixel wide: copy equals source", 1, 4, 1, 1},
        {"height 0: copy equals the empty source", 3, 0, 5, 0},
        {"different sizes", 4, 3, 2, 5},
        {"a row and a column", 7, 1, 1, 7},
        // Widths around the block sizes that rows may be copied in.
        {"widths 4 and 5", 4, 2, 5, 3},
        {"widths 8 and 9", 8, 3, 9, 2},
        {"widths 16 and 17", 16, 2, 17, 3},
        {"widths 37 and 64", 37, 3, 64, 2},
    };
    // Each direction alone, then the other added in place.
    struct Direction {
        const char* name;
        const char* command;
        // Computes the expected pixels from a pixel vector, a width and a height, apart from the
        // plugin's own code.
        std::vector<uint8_t> (*turn)(const std::vector<uint8_t>&, int32_t, int32_t);
        const char* other;
    };
    const Direction directions[] = {
        {"left to right", "hvx_flip_picture", mirrored, "hvx_flip_picture_vertically"},
        {"top to bottom", "hvx_flip_picture_vertically", upsideDown, "hvx_flip_picture"},
    };
    // Counts on through both directions, so the 2 times 8 pictures have 16 different numbers. If
    // the second direction started at 1 again, its command would meet flip entries left by the
    // first one.
    int32_t pictureNumber = 0;
    for (const Direction& direction : directions) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(direction.name) + ", " + row.context);
            ++pictureNumber;
            Picture* picture = standIn::addPicture(pictureNumber, row.width, row.height, row.secondaryWidth,
                                                   row.secondaryHeight);
            // The seeds 3 and 101 make the two images differ at each position they share, so
            // swapped images are noticed.
            const std::vector<uint8_t> first = patternPixels(row.width, row.height, 3);
            const std::vector<uint8_t> second = patternPixels(row.secondaryWidth, row.secondaryHeight, 101);
            standIn::setPixels(picture->image, first);
            standIn::setPixels(picture->secondaryImage, second);

            comment(direction.command, {double(pictureNumber)});

            const Image* firstCopy = picture->image;
            const Image* secondCopy = picture->secondaryImage;
            ASSERT_TRUE(standIn::madeByPlugin(firstCopy)) << "first copy";
            ASSERT_TRUE(standIn::madeByPlugin(secondCopy)) << "second copy";
            EXPECT_EQ(firstCopy->width, row.width) << "first copy width";
            EXPECT_EQ(firstCopy->height, row.height) << "first copy height";
            EXPECT_EQ(secondCopy->width, row.secondaryWidth) << "second copy width";
            EXPECT_EQ(secondCopy->height, row.secondaryHeight) << "second copy height";
            // Worked out from the vectors the images were filled with, not from the images
            // themselves, so a plugin that wrote to its source could not shift the expected result
            // along with the actual one.
            const std::vector<uint8_t> firstTurned = direction.turn(first, row.width, row.height);
            const std::vector<uint8_t> secondTurned = direction.turn(second, row.secondaryWidth, row.secondaryHeight);
            EXPECT_EQ(standIn::pixels(firstCopy), firstTurned) << "first copy pixels";
            EXPECT_EQ(standIn::pixels(secondCopy), secondTurned) << "second copy pixels";

            // From here on the log holds the second command alone, which the check for a single
            // lookup below depends on.
            standIn::clearCalls();
            comment(direction.other, {double(pictureNumber)});
            EXPECT_EQ(picture->image, firstCopy) << "the other direction turns the first copy in place";
            EXPECT_EQ(picture->secondaryImage, secondCopy) << "and the second";
            // Both directions together turn the image half round, in whichever order they are
            // applied: (1,2), (3,4) becomes (4,3), (2,1). That is why the same expectation serves
            // for both starting directions.
            EXPECT_EQ(standIn::pixels(firstCopy), mirrored(upsideDown(first, row.width, row.height), row.width,
                                                           row.height))
                << "first copy turned half round";
            EXPECT_EQ(standIn::pixels(secondCopy),
                      mirrored(upsideDown(second, row.secondaryWidth, row.secondaryHeight), row.secondaryWidth,
                               row.secondaryHeight))
                << "second copy turned half round";
            EXPECT_EQ(routinesCalled(), std::vector<Routine>{Routine::findPicture}) << "nothing but the lookup";
        }
    }
}

// Walks a picture through sequences of flips and checks the whole state after each step. The rule
// behind it: copies are made when the first direction is set, reworked in place while at least one
// direction remains, and given up for the own images when the last one is taken back or the
// picture is erased.
TEST_F(FlipTest, bothDirectionsStepByStepOnTheThreeByTwoPicture) {
    // First image rows (1,2,3), (4,5,6); second image rows (7,8), (9,10).
    enum class Holds { newCopies, sameCopies, ownImages };
    // One command and the state expected after it: the pixels of both images, both flags, and
    // which images the picture holds. The kind of images selects the further checks in the switch
    // below.
    struct Step {
        const char* action;  // a command, or "erase"
        std::vector<uint8_t> first, second;
        bool flipped, flippedVertically;
        Holds holds;
    };
    struct Case {
        const char* context;
        std::vector<Step> steps;
    };
    // From these rows, left to right gives 3, 2, 1, 6, 5, 4, top to bottom gives 4, 5, 6, 1, 2, 3,
    // and both give 6 down to 1. The steps below are built from these results.
    const std::vector<uint8_t> own = {1, 2, 3, 4, 5, 6}, ownSecond = {7, 8, 9, 10};
    // The third step of the first two cases takes back the direction that was set first. From 6,
    // 5, 4, 3, 2, 1, undoing top to bottom leaves 3, 2, 1, 6, 5, 4, the plain left-to-right
    // picture, with only that flag set. So the directions can be undone in any order, and the
    // copies stay until both flags are clear.
    const Case cases[] = {
        {"top to bottom, left to right, top to bottom, left to right",
         {{"hvx_flip_picture_vertically", {4, 5, 6, 1, 2, 3}, {9, 10, 7, 8}, false, true, Holds::newCopies},
          {"hvx_flip_picture", {6, 5, 4, 3, 2, 1}, {10, 9, 8, 7}, true, true, Holds::sameCopies},
          {"hvx_flip_picture_vertically", {3, 2, 1, 6, 5, 4}, {8, 7, 10, 9}, true, false, Holds::sameCopies},
          {"hvx_flip_picture", own, ownSecond, false, false, Holds::ownImages}}},
        {"left to right, top to bottom, left to right, top to bottom",
         {{"hvx_flip_picture", {3, 2, 1, 6, 5, 4}, {8, 7, 10, 9}, true, false, Holds::newCopies},
          {"hvx_flip_picture_vertically", {6, 5, 4, 3, 2, 1}, {10, 9, 8, 7}, true, true, Holds::sameCopies},
          {"hvx_flip_picture", {4, 5, 6, 1, 2, 3}, {9, 10, 7, 8}, false, true, Holds::sameCopies},
          {"hvx_flip_picture_vertically", own, ownSecond, false, false, Holds::ownImages}}},
        {"both ways, then the erase line",
         {{"hvx_flip_picture_vertically", {4, 5, 6, 1, 2, 3}, {9, 10, 7, 8}, false, true, Holds::newCopies},
          {"hvx_flip_picture", {6, 5, 4, 3, 2, 1}, {10, 9, 8, 7}, true, true, Holds::sameCopies},
          {"erase", own, ownSecond, false, false, Holds::ownImages}}},
    };
    int32_t number = 0;
    for (const Case& c : cases) {
        ++number;
        Picture* picture = standIn::addPicture(number, 3, 2, 2, 2);
        // Remembered before the first command, since the picture's fields point to the copies
        // afterwards. The pointers are compared later on to show that the very same images come
        // back, not just equal ones.
        Image* const ownFirst = picture->image;
        Image* const ownSecondImage = picture->secondaryImage;
        standIn::setPixels(ownFirst, own);
        standIn::setPixels(ownSecondImage, ownSecond);
        fillPalette(ownFirst, 5);
        fillPalette(ownSecondImage, 99);
        picture->maskFlag = 0x21;
        // Filled by the first step of a case, which expects new copies, and read by the steps
        // after it. It has to live outside the step loop, and a case must begin with such a step,
        // or the later comparisons would be against null.
        Image* copies[2] = {nullptr, nullptr};
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(std::string(c.context) + ", step " + std::to_string(++index) + ": " + step.action);
            standIn::clearCalls();
            // The erase line is an event of the host that the plugin merely listens to, so its
            // answer is true, whereas a flip command is the plugin's and is answered false.
            if (std::string(step.action) == "erase") {
                EXPECT_TRUE(eraseLine({number})) << "the erase line is the host's";
            } else {
                EXPECT_FALSE(comment(step.action, {double(number)})) << "the comment is the plugin's";
            }
            switch (step.holds) {
                case Holds::newCopies:
                    copies[0] = picture->image;
                    copies[1] = picture->secondaryImage;
                    ASSERT_TRUE(standIn::madeByPlugin(copies[0]) && standIn::madeByPlugin(copies[1]))
                        << "the picture shows two new copies";
                    // One lookup, then for each image the same three calls: construct, set the
                    // size, apply the palette. The first image is finished before the second is
                    // begun.
                    EXPECT_EQ(routinesCalled(),
                              (std::vector<Routine>{Routine::findPicture, Routine::constructImage,
                                                    Routine::setImageSize, Routine::applyPalette,
                                                    Routine::constructImage, Routine::setImageSize,
                                                    Routine::applyPalette}))
                        << "each copy made as a mirrored copy is made";
                    EXPECT_EQ(paletteOf(copies[0]), paletteOf(ownFirst)) << "first copy has its source's palette";
                    EXPECT_EQ(paletteOf(copies[1]), paletteOf(ownSecondImage)) << "second copy likewise";
                    EXPECT_TRUE(copies[0]->maskFlag == 0x21 && copies[1]->maskFlag == 0x21)
                        << "both copies carry Picture.maskFlag";
                    break;
                // The direction is added to or taken from the copies already there. The lookup is
                // the only call allowed, because a new image here would mean that the old copies
                // had been freed or lost.
                case Holds::sameCopies:
                    EXPECT_EQ(picture->image, copies[0]) << "the same first copy";
                    EXPECT_EQ(picture->secondaryImage, copies[1]) << "the same second copy";
                    EXPECT_EQ(routinesCalled(), std::vector<Routine>{Routine::findPicture})
                        << "turned in place: no image made or freed";
                    break;
                case Holds::ownImages:
                    EXPECT_EQ(picture->image, ownFirst) << "its very own first image again";
                    EXPECT_EQ(picture->secondaryImage, ownSecondImage) << "and second image";
                    // Both copies have to be freed when the own images return, or they would stay
                    // behind with nothing pointing to them. The addresses are compared as numbers,
                    // so the freed images are not touched.
                    EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{address(copies[0]), address(copies[1])}))
                        << "the two copies freed, first then second";
                    EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "nothing made";
                    break;
            }
            EXPECT_EQ(standIn::pixels(picture->image), step.first) << "first image shows";
            EXPECT_EQ(standIn::pixels(picture->secondaryImage), step.second) << "second image shows";
            // Checked after each step and not only at the end, so a step that wrote to the kept
            // images is caught at once, even if a later step would have turned the pixels back
            // again.
            EXPECT_EQ(standIn::pixels(ownFirst), own) << "the own first image is never written";
            EXPECT_EQ(standIn::pixels(ownSecondImage), ownSecond) << "nor the own second image";
            EXPECT_EQ(flippedPerHost(number), step.flipped) << "hvx_is_flipped";
            EXPECT_EQ(flippedVerticallyPerHost(number), step.flippedVertically) << "hvx_is_flipped_vertically";
        }
        EXPECT_EQ(standIn::pluginImageCount(), 0u) << c.context << ": no plugin image is left";
    }
}

// A flip entry is stale once the picture no longer shows the plugin's copies. The next command
// must then neither put the kept images back nor free what the picture shows: it frees the kept
// images, and a flip starts anew from the images now shown.
TEST_F(FlipTest, newImagesShownUnderAFlippedNumberAreTheGamesAndTheKeptOnesAreFreed) {
    // A 4 x 2 picture flipped left to right; then the game shows a 2 x 2
    // image (9,8), (7,6) with a 3 x 2 second image under the same number,
    // freeing the copies the picture held, and tells the plugin nothing.
    struct Case {
        const char* context;
        const char* action;  // a command, or "erase"
        bool ownSecondMissing;
        std::vector<uint8_t> first, second;  // what the picture shows afterwards
        bool flipped, flippedVertically;
    };
    const std::vector<uint8_t> shownFirst = {9, 8, 7, 6}, shownSecond = {1, 2, 3, 4, 5, 6};
    // The old flip does not count towards the new one. hvx_flip_picture ends with the flag set,
    // where undoing would have cleared it, and hvx_flip_picture_vertically ends with its own flag
    // alone. Mirroring (9,8), (7,6) gives 8, 9, 6, 7, and turning it upside down gives 7, 6, 9, 8.
    const Case cases[] = {
        {"then hvx_flip_picture", "hvx_flip_picture", false, {8, 9, 6, 7}, {3, 2, 1, 6, 5, 4}, true, false},
        {"then hvx_flip_picture_vertically", "hvx_flip_picture_vertically", false, {7, 6, 9, 8},
         {4, 5, 6, 1, 2, 3}, false, true},
        {"then the erase line", "erase", false, shownFirst, shownSecond, false, false},
        {"no own second image, then hvx_flip_picture", "hvx_flip_picture", true, {8, 9, 6, 7},
         {3, 2, 1, 6, 5, 4}, true, false},
        {"no own second image, then the erase line", "erase", true, shownFirst, shownSecond, false, false},
    };
    int32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        ++number;
        Picture* picture = fourByTwo(number, c.ownSecondMissing);
        // Read before the flip, because afterwards only the plugin knows these images. The second
        // one is null in the cases without an own second image.
        Image* const keptFirst = picture->image;
        Image* const keptSecond = picture->secondaryImage;
        flip(number);
        ASSERT_TRUE(standIn::madeByPlugin(picture->image)) << "set-up: flipped";
        // The new images are 2 x 2 and 3 x 2 where the copies were 4 x 2, so even the sizes differ
        // from what the plugin left. The second slot gets an image also where the picture had none
        // before.
        standIn::showNewImages(number, 2, 2, 3, 2);
        Image* const newFirst = picture->image;
        Image* const newSecond = picture->secondaryImage;
        standIn::setPixels(newFirst, shownFirst);
        standIn::setPixels(newSecond, shownSecond);
        // Cleared after the game's change, so that the images freed below are those the plugin
        // freed and not the copies the game had freed before.
        standIn::clearCalls();

        if (std::string(c.action) == "erase") {
            EXPECT_TRUE(eraseLine({number})) << "the erase line is the host's";
        } else {
            EXPECT_FALSE(comment(c.action, {double(number)})) << "the comment is the plugin's";
        }

        // A missing second image was kept as missing, so there is nothing to free for it and the
        // list has one address instead of two.
        std::vector<uint32_t> kept = {address(keptFirst)};
        if (keptSecond != nullptr) kept.push_back(address(keptSecond));
        EXPECT_EQ(destroyedImages(), kept) << "exactly the images kept at the first flip are freed";
        // An assertion, since the pixels of both images are read next and a freed image must not
        // be read.
        ASSERT_TRUE(standIn::isLiveImage(newFirst) && standIn::isLiveImage(newSecond)) << "the new images live on";
        EXPECT_EQ(standIn::pixels(newFirst), shownFirst) << "the new first image is not written";
        EXPECT_EQ(standIn::pixels(newSecond), shownSecond) << "nor the new second image";
        if (std::string(c.action) == "erase") {
            EXPECT_TRUE(picture->image == newFirst && picture->secondaryImage == newSecond)
                << "the erase line leaves the new images in the picture";
            EXPECT_EQ(standIn::callCount(Routine::constructImage), 0u) << "nothing made";
        } else {
            ASSERT_TRUE(standIn::madeByPlugin(picture->image) && standIn::madeByPlugin(picture->secondaryImage))
                << "a flip shows new copies of the new images";
            // Call 0 is the lookup, followed by one destroyImage per kept image. With two kept
            // images the first constructImage is call 3, with one it is call 2.
            EXPECT_TRUE(standIn::callsTo(Routine::destroyImage).size() == kept.size() &&
                        standIn::calls()[kept.size() + 1].routine == Routine::constructImage)
                << "the kept images go before the copies are made";
        }
        EXPECT_EQ(standIn::pixels(picture->image), c.first) << "first image shows";
        EXPECT_EQ(standIn::pixels(picture->secondaryImage), c.second) << "second image shows";
        EXPECT_EQ(flippedPerHost(number), c.flipped) << "hvx_is_flipped";
        EXPECT_EQ(flippedVerticallyPerHost(number), c.flippedVertically) << "hvx_is_flipped_vertically";

        // The second flip must have kept the new images, not the ones from before the change.
        // Sending the same command once more shows which images it kept: the game's return, and
        // the only images freed are the two copies of them.
        if (std::string(c.action) != "erase") {
            standIn::clearCalls();
            comment(c.action, {double(number)});
            EXPECT_TRUE(picture->image == newFirst && picture->secondaryImage == newSecond)
                << "flipping back gives the picture the new images, kept by the new flip";
            EXPECT_EQ(standIn::callCount(Routine::destroyImage), 2u) << "only the two new copies are freed";
        }
    }
}


// The game freeing the copies before it makes its new images: a real
// allocator hands the freed addresses straight back, so the new images sit at
// the copies' addresses, with the copies' pixel blocks. They are the game's
// all the same, whichever slots were shown anew.
TEST_F(FlipTest, newImagesAtTheCopiesAddressesAreTheGamesAndTheKeptOnesAreFreed) {
    // The three things that can happen after the change, and which slots the game has shown anew.
    // flipAgain repeats the direction already set, which would undo the flip if the entry were
    // still good. flipTheOtherWay would turn the images in place in that case, and so write to the
    // game's pixels.
    enum Action { flipAgain, flipTheOtherWay, erase };
    enum Replaced { bothSlots, firstSlot, secondSlot };
    struct Case {
        const char* context;
        Action action;
        Replaced replaced;
    };
    const Case cases[] = {
        {"both slots, then hvx_flip_picture", flipAgain, bothSlots},
        {"both slots, then hvx_flip_picture_vertically", flipTheOtherWay, bothSlots},
        {"both slots, then the erase line", erase, bothSlots},
        {"the first slot, then hvx_flip_picture", flipAgain, firstSlot},
        {"the first slot, then the erase line", erase, firstSlot},
        {"the second slot, then hvx_flip_picture", flipAgain, secondSlot},
        {"the second slot, then hvx_flip_picture_vertically", flipTheOtherWay, secondSlot},
        {"the second slot, then the erase line", erase, secondSlot},
    };
    // The new images have the copies' size and address, so neither tells them apart, but their
    // pixels do. The first copy shows 4, 3, 2, 1, 8, 7, 6, 5 after the flip, the new first image
    // 11 to 18.
    const std::vector<uint8_t> shownFirst = {11, 12, 13, 14, 15, 16, 17, 18};
    const std::vector<uint8_t> shownSecond = {21, 22, 23, 24, 25, 26, 27, 28};
    int32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        ++number;
        Picture* picture = fourByTwo(number);
        Image* const keptFirst = picture->image;
        Image* const keptSecond = picture->secondaryImage;
        flip(number);
        Image* const copies[] = {picture->image, picture->secondaryImage};
        // Freeing before making is what lets the new images land on the freed addresses. The
        // assertion after the set-up confirms that they did; otherwise this test would only repeat
        // the one with new images at new addresses.
        const auto order = standIn::Order::freedFirst;
        if (c.replaced == bothSlots) standIn::showNewImages(number, 4, 2, 4, 2, order);
        if (c.replaced == firstSlot) standIn::showNewImage(number, standIn::Slot::image, 4, 2, order);
        if (c.replaced == secondSlot) standIn::showNewImage(number, standIn::Slot::secondaryImage, 4, 2, order);
        // Pixels are set only in a slot that was shown anew. The other slot keeps the plugin's
        // copy exactly as the flip left it, which is the point of the cases with a single slot.
        if (c.replaced != secondSlot) standIn::setPixels(picture->image, shownFirst);
        if (c.replaced != firstSlot) standIn::setPixels(picture->secondaryImage, shownSecond);
        ASSERT_TRUE(picture->image == copies[0] && picture->secondaryImage == copies[1])
            << "set-up: the slots hold images at the copies' addresses";
        // What the picture holds right before the command, with its pixels. An image in a slot not
        // shown anew is still the copy from the first flip.
        Image* const held[] = {picture->image, picture->secondaryImage};
        const std::vector<uint8_t> before[] = {standIn::pixels(held[0]), standIn::pixels(held[1])};
        standIn::clearCalls();

        if (c.action == erase) {
            EXPECT_TRUE(eraseLine({number})) << "the erase line is the host's";
        } else {
            EXPECT_FALSE(comment(c.action == flipAgain ? "hvx_flip_picture" : "hvx_flip_picture_vertically",
                                 {double(number)}))
                << "the comment is the plugin's";
        }

        // One replaced slot is enough to make the whole entry stale: both kept images go, also the
        // one whose slot still shows its copy.
        EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{address(keptFirst), address(keptSecond)}))
            << "exactly the images kept at the first flip are freed";
        // Both slots are held to the same rule. Where only one was shown anew, the copy left in
        // the other slot is from now on treated as the picture's image: it is not freed, the erase
        // line leaves it in place, and a new flip makes a copy of it.
        for (int slot = 0; slot < 2; ++slot) {
            SCOPED_TRACE(slot == 0 ? "first slot" : "second slot");
            const bool lives = standIn::isLiveImage(held[slot]);
            EXPECT_TRUE(lives) << "what the picture held lives on";
            // The pixels are read only if the image is alive. A plain expectation is used above,
            // so the loop still gets to the second slot when the first one fails.
            if (lives) EXPECT_EQ(standIn::pixels(held[slot]), before[slot]) << "and is not written";
            Image* const now = slot == 0 ? picture->image : picture->secondaryImage;
            if (c.action == erase) {
                EXPECT_EQ(now, held[slot]) << "the erase line leaves the picture as it is";
                continue;
            }
            EXPECT_TRUE(standIn::madeByPlugin(now) && now != held[slot]) << "a new copy";
            // The expectation starts from what the picture held and not from the artwork before
            // the first flip. In a slot that still held a mirrored copy, flipping again mirrors it
            // once more, so 4, 3, 2, 1 becomes 1, 2, 3, 4, yet the flag says flipped.
            if (standIn::isLiveImage(now)) EXPECT_EQ(standIn::pixels(now),
                      c.action == flipAgain ? mirrored(before[slot], 4, 2) : upsideDown(before[slot], 4, 2))
                << "of what the picture held, flipped";
        }
        // After the erase line both comparisons are false, so neither flag may be set. After a
        // flip exactly the flag of the direction sent is set, and nothing is carried over from the
        // first flip.
        EXPECT_EQ(flippedPerHost(number), c.action == flipAgain) << "hvx_is_flipped";
        EXPECT_EQ(flippedVerticallyPerHost(number), c.action == flipTheOtherWay) << "hvx_is_flipped_vertically";
        EXPECT_TRUE(hostSawNothingYet());
    }
}

// One image in both slots, flipped, then the game shows new images: the
// image kept for both slots is freed once.
TEST_F(FlipTest, anImageKeptForBothSlotsIsFreedOnce) {
    // The order decides whether the new images can land on the copies' addresses. The last field
    // has the game show a single image in both slots as well, so the new flip also starts from a
    // shared image.
    struct Case {
        const char* context;
        const char* action;  // a command, or "erase"
        standIn::Order order;
        bool newImageShared;  // the game's new images are one image in both slots too
    };
    const Case cases[] = {
        {"made first, then hvx_flip_picture", "hvx_flip_picture", standIn::Order::madeFirst, false},
        {"freed first, then hvx_flip_picture_vertically", "hvx_flip_picture_vertically",
         standIn::Order::freedFirst, false},
        {"made first, then the erase line", "erase", standIn::Order::madeFirst, false},
        {"freed first, then the erase line", "erase", standIn::Order::freedFirst, false},
        {"a new shared image, then hvx_flip_picture", "hvx_flip_picture", standIn::Order::freedFirst, true},
    };
    int32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        ++number;
        standIn::addPicture(number, 4, 2, 4, 2);
        Picture* picture = standIn::shareFirstImage(number);
        Image* const shared = picture->image;
        flip(number);
        // One source image still gives two copies, one for each slot. The entry therefore holds
        // the same kept image twice but two different copies, and freeing has to take account of
        // that.
        ASSERT_TRUE(standIn::madeByPlugin(picture->image) && standIn::madeByPlugin(picture->secondaryImage) &&
                    picture->image != picture->secondaryImage)
            << "set-up: two copies";
        standIn::showNewImages(number, 3, 2, 3, 2, c.order);
        if (c.newImageShared) standIn::shareFirstImage(number);
        Image* const shown[] = {picture->image, picture->secondaryImage};
        standIn::clearCalls();

        if (std::string(c.action) == "erase") {
            eraseLine({number});
        } else {
            comment(c.action, {double(number)});
        }

        // Going through the two kept slots one by one would free the same image a second time. The
        // list must have one address, not the same address twice.
        EXPECT_EQ(destroyedImages(), std::vector<uint32_t>{address(shared)}) << "the kept image, freed once";
        EXPECT_TRUE(hostSawNothingYet());
        if (std::string(c.action) == "erase") {
            EXPECT_TRUE(picture->image == shown[0] && picture->secondaryImage == shown[1]) << "the game's images";
            // The erase line has ended the flip and the picture shows the game's images, so there
            // is nothing to undo.
            continue;
        }
        EXPECT_TRUE(standIn::madeByPlugin(picture->image) && standIn::madeByPlugin(picture->secondaryImage))
            << "copies of the game's images";
        // Undoing the new flip must free both of its copies and leave the game's images alone,
        // also where these are one image shown in both slots.
        standIn::clearCalls();
        comment(c.action, {double(number)});
        EXPECT_TRUE(picture->image == shown[0] && picture->secondaryImage == shown[1])
            << "undone, the picture holds the game's images again";
        EXPECT_EQ(standIn::callCount(Routine::destroyImage), 2u) << "the two copies are freed";
        EXPECT_TRUE(hostSawNothingYet());
        eraseLine({number});
    }
}

// The counterpart to freeing a shared image once: when the flip is undone in the normal way, the
// shared image is not freed at all. It goes back into both slots, and the two separate copies are
// the ones to be freed.
TEST_F(FlipTest, undoingTheFlipOfAnImageInBothSlotsGivesItBackToBoth) {
    for (const char* command : {"hvx_flip_picture", "hvx_flip_picture_vertically"}) {
        SCOPED_TRACE(command);
        // Both rounds use picture 1, so the second one must not meet entries or images from the
        // first.
        startAfresh();
        standIn::addPicture(1, 3, 2, 3, 2);
        Picture* picture = standIn::shareFirstImage(1);
        Image* const shared = picture->image;
        comment(command, {1});
        Image* const copies[] = {picture->image, picture->secondaryImage};
        ASSERT_NE(copies[0], copies[1]) << "set-up: a copy for each slot";
        standIn::clearCalls();

        comment(command, {1});

        EXPECT_TRUE(picture->image == shared && picture->secondaryImage == shared) << "the image in both slots";
        EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{address(copies[0]), address(copies[1])}))
            << "the two copies are freed, the image is not";
        EXPECT_TRUE(standIn::isLiveImage(shared)) << "alive";
        EXPECT_TRUE(hostSawNothingYet());
    }
}

// Where nothing the plugin can see tells the game's new images from the
// copies (the same sizes, palettes and pixels at the same addresses, as a
// left-right symmetric artwork shown again gives), the plugin takes them for
// its copies: the flip is undone and the images kept at the flip come back,
// showing the same pixels as the sound reading would.
TEST_F(FlipTest, newImagesNothingTellsFromTheCopiesAreTakenForThem) {
    // Each row reads the same from both ends, so its mirrored copy has the same pixels: 1, 2, 2, 1
    // and 3, 4, 4, 3. An upside-down flip would still swap the rows, which is why this test uses
    // the left-to-right one.
    const std::vector<uint8_t> symmetric = {1, 2, 2, 1, 3, 4, 4, 3};
    Picture* picture = standIn::addPicture(1, 4, 2, 4, 2);
    standIn::setPixels(picture->image, symmetric);
    standIn::setPixels(picture->secondaryImage, symmetric);
    fillPalette(picture->image, 40);
    fillPalette(picture->secondaryImage, 40);
    Image* const kept[] = {picture->image, picture->secondaryImage};
    flip(1);
    Image* const copies[] = {picture->image, picture->secondaryImage};
    // Same sizes and, by freeing first, the same addresses. The loop below then sets pixels,
    // palette and mask flag to those of the copies, because a difference in one of them could give
    // the new images away.
    standIn::showNewImages(1, 4, 2, 4, 2, standIn::Order::freedFirst);
    ASSERT_TRUE(picture->image == copies[0] && picture->secondaryImage == copies[1])
        << "set-up: at the copies' addresses";
    for (Image* image : {picture->image, picture->secondaryImage}) {
        standIn::setPixels(image, symmetric);
        fillPalette(image, 40);
        // The copies carry the picture's mask flag; so do these.
        image->maskFlag = picture->maskFlag;
    }
    standIn::clearCalls();

    flip(1);

    // The addresses are those of the old copies, but the images freed are the ones the game put
    // there. The next check shows that the picture is not left with freed images, since the kept
    // ones take their place.
    EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{address(copies[0]), address(copies[1])}))
        << "the images at the copies' addresses are freed as copies";
    EXPECT_TRUE(picture->image == kept[0] && picture->secondaryImage == kept[1]) << "the kept images are back";
    EXPECT_EQ(standIn::pixels(picture->image), symmetric) << "showing what the new images showed";
    EXPECT_FALSE(flippedPerHost(1)) << "not flipped";
}

// A sheet stepped on a flipped picture after the game has shown new images at
// the copies' addresses: the step draws into the game's image, and that write
// of the plugin's does not make the game's image pass for the copy, even
// where the other slot still holds its copy as the plugin left it.
TEST_F(FlipTest, aStepIntoTheGamesNewImageLeavesItTheGames) {
    // In the second round only the first slot is new and the second still holds the plugin's copy.
    for (const bool bothSlots : {true, false}) {
        SCOPED_TRACE(bothSlots ? "both slots shown anew" : "the first slot shown anew");
        startAfresh();
        Picture* picture = fourByTwo(1);
        Image* const kept[] = {picture->image, picture->secondaryImage};
        flip(1);
        // Making the sheet cuts the copies down to one 2 x 2 frame in place. The new images below
        // are made 2 x 2 for that reason, so they match the copies in size and, being made after
        // the copies are freed, in address.
        comment("hvx_create_sprite_sheet", {1, 2, 2});
        ASSERT_TRUE(standIn::messageBoxes().empty()) << "set-up: a sheet";
        Image* const copies[] = {picture->image, picture->secondaryImage};
        if (bothSlots) {
            standIn::showNewImages(1, 2, 2, 2, 2, standIn::Order::freedFirst);
        } else {
            standIn::showNewImage(1, standIn::Slot::image, 2, 2, standIn::Order::freedFirst);
        }
        ASSERT_TRUE(picture->image == copies[0] && picture->secondaryImage == copies[1])
            << "set-up: at the copies' addresses";
        // The step writes a frame into whatever image the picture shows, here the game's. If the
        // plugin then took the image's present content for its own copy, the flip below would
        // count as an undo and free the game's image.
        comment("hvx_next_frame", {1});
        Image* const shown[] = {picture->image, picture->secondaryImage};
        standIn::clearCalls();

        flip(1);

        // The freed images are the ones from before the first flip. Had the entry been taken for
        // good, the images at the copies' addresses would be in this list instead, and the kept
        // ones would be back in the picture.
        EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{address(kept[0]), address(kept[1])}))
            << "the images kept at the first flip are freed";
        EXPECT_TRUE(standIn::isLiveImage(shown[0]) && standIn::isLiveImage(shown[1])) << "what the picture held lives";
        EXPECT_TRUE(standIn::madeByPlugin(picture->image) && picture->image != shown[0]) << "and is copied";
        // An undo would have cleared the flag. It is set because the flip started anew from the
        // images the picture held.
        EXPECT_TRUE(flippedPerHost(1)) << "flipped anew";
        EXPECT_TRUE(hostSawNothingYet());
    }
}

// The plugin's own writes into its copies never make a flip entry stale: a
// flipped picture made into a sheet and stepped every way is still flipped,
// and flipping or erasing it does what it did before any step.
TEST_F(FlipTest, stepsOnAFlippedSheetKeepTheFlip) {
    struct Case {
        const char* context;
        std::vector<std::pair<const char*, std::vector<double>>> steps;
        const char* action;  // a command, or "erase"
    };
    // The first parameter is the picture number throughout. The steps run in this order on one
    // picture, so each starts from the frame the one before it has drawn, and a single step that
    // made the entry stale would change the outcome of the action at the end.
    const std::vector<std::pair<const char*, std::vector<double>>> everyStep = {
        {"hvx_next_frame", {1}},
        {"hvx_flip_sprite_sheet", {1}},
        {"hvx_next_frame_in_sheet", {1}},
        {"hvx_previous_frame_in_sheet", {1}},
        {"hvx_jump_to_frame", {1, 1, 0}},
        {"hvx_previous_frame", {1}},
    };
    const Case cases[] = {
        {"no step, then hvx_flip_picture", {}, "hvx_flip_picture"},
        {"every step, then hvx_flip_picture", everyStep, "hvx_flip_picture"},
        {"every step, then hvx_flip_picture_vertically", everyStep, "hvx_flip_picture_vertically"},
        {"every step, then the erase line", everyStep, "erase"},
        {"a mirrored step, then hvx_flip_picture", {{"hvx_flip_sprite_sheet", {1}}}, "hvx_flip_picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        startAfresh();
        Picture* picture = standIn::addPicture(1, 4, 2, 4, 2);
        standIn::setPixels(picture->image, {1, 2, 3, 4, 5, 6, 7, 8});
        Image* const kept[] = {picture->image, picture->secondaryImage};
        // Taken before the flip. The steps draw into the copies, so after the undo the kept image
        // must still have exactly these pixels.
        const std::vector<uint8_t> keptPixels = standIn::pixels(kept[0]);
        flip(1);
        comment("hvx_create_sprite_sheet", {1, 2, 2});
        ASSERT_TRUE(standIn::messageBoxes().empty()) << "set-up: a sheet";
        // The case with no step runs this loop zero times and serves as the standard the others
        // have to match.
        for (const auto& step : c.steps) comment(step.first, step.second);
        // A step on a picture without a sheet would show an error box and draw nothing, and the
        // case would then pass without having tested a step.
        ASSERT_TRUE(standIn::messageBoxes().empty()) << "set-up: every step has its sheet";
        EXPECT_TRUE(flippedPerHost(1)) << "still flipped";
        // The copies as the last step left them. The pixels are read now because the top-to-bottom
        // flip turns this last frame, not the image as it was when the picture was flipped.
        Image* const copies[] = {picture->image, picture->secondaryImage};
        const std::vector<uint8_t> copyPixels = standIn::pixels(copies[0]);
        // Fetched before the action because the erase line drops the sheet's entry. Afterwards
        // only the address is used.
        const Image* const sheetImage = sheetFor(1)->sheetImage;
        standIn::clearCalls();

        if (std::string(c.action) == "erase") {
            eraseLine({1});
        } else {
            comment(c.action, {1});
        }

        // The left-to-right flip is still in force, so the other direction is added in place. A
        // stale entry would show here as kept images being freed and new copies being made.
        if (std::string(c.action) == "hvx_flip_picture_vertically") {
            EXPECT_TRUE(picture->image == copies[0] && picture->secondaryImage == copies[1])
                << "the copies are turned in place";
            EXPECT_EQ(standIn::pixels(copies[0]), upsideDown(copyPixels, 2, 2)) << "upside down";
            EXPECT_TRUE(destroyedImages().empty()) << "nothing freed";
            EXPECT_TRUE(flippedPerHost(1) && flippedVerticallyPerHost(1)) << "flipped both ways";
        } else {
            EXPECT_TRUE(picture->image == kept[0] && picture->secondaryImage == kept[1]) << "the kept images back";
            EXPECT_EQ(standIn::pixels(kept[0]), keptPixels) << "as they were kept";
            std::vector<uint32_t> freed = {address(copies[0]), address(copies[1])};
            // The erase line also ends the sheet, whose image is freed after the two copies. An
            // undo by flipping leaves the sheet alone, so the list then stops at the copies.
            if (std::string(c.action) == "erase") freed.push_back(address(sheetImage));
            EXPECT_EQ(destroyedImages(), freed) << "the copies are freed (and an erased picture's sheet)";
            EXPECT_FALSE(flippedPerHost(1)) << "not flipped any more";
        }
        EXPECT_TRUE(hostSawNothingYet());
    }
}


// Follows the images through a flip and its undo by pointer, by content and by count. Equal pixels
// would not be enough: the host must get back the very images it had, and no copy may be left
// over.
TEST_F(FlipTest, flippingTwiceGivesBackTheSameImagesAndFreesTheCopies) {
    Picture* picture = standIn::addPicture(1, 3, 2, 2, 3);
    Image* first = picture->image;
    Image* second = picture->secondaryImage;
    const std::vector<uint8_t> firstPixels = standIn::pixels(first);
    const std::vector<uint8_t> secondPixels = standIn::pixels(second);
    // The whole record, with the image pointers included. The second flip has to restore all of
    // it, so no field is left out of the comparison, as it was in the test of a single flip.
    const std::vector<uint8_t> pictureBefore = bytesOf(picture);
    const size_t liveBefore = standIn::liveImageCount();
    standIn::clearCalls();

    flip(1);
    Image* firstCopy = picture->image;
    Image* secondCopy = picture->secondaryImage;
    // The own images stay alive next to the copies, so the count goes up by two and not by zero.
    EXPECT_EQ(standIn::liveImageCount(), liveBefore + 2) << "two copies while flipped";
    flip(1);

    EXPECT_EQ(picture->image, first) << "the very same first image is back";
    EXPECT_EQ(picture->secondaryImage, second) << "the very same second image is back";
    EXPECT_EQ(bytesOf(picture), pictureBefore) << "the picture record is as before the first flip";
    EXPECT_FALSE(standIn::isLiveImage(firstCopy)) << "first copy freed";
    EXPECT_FALSE(standIn::isLiveImage(secondCopy)) << "second copy freed";
    EXPECT_EQ(standIn::liveImageCount(), liveBefore) << "live images back to where they were";
    EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{address(firstCopy), address(secondCopy)}))
        << "exactly the two copies are freed, first then second";
    EXPECT_EQ(standIn::pixels(first), firstPixels) << "own first image unchanged";
    EXPECT_EQ(standIn::pixels(second), secondPixels) << "own second image unchanged";
    EXPECT_EQ(standIn::callCount(Routine::refreshPicture), 0u) << "neither flip refreshes";
    EXPECT_FALSE(flippedPerHost(1)) << "picture 1 is no longer flipped";
}

// Two pictures are flipped at the same time and one is erased, to show that the entries are kept
// apart by picture number.
TEST_F(FlipTest, eraseLineRestoresOnlyTheErasedPicture) {
    Picture* one = standIn::addPicture(1, 3, 2, 3, 2);
    Picture* two = standIn::addPicture(2, 3, 2, 3, 2);
    Image* oneFirst = one->image;
    Image* oneSecond = one->secondaryImage;
    flip(1);
    flip(2);
    Image* oneFirstCopy = one->image;
    Image* oneSecondCopy = one->secondaryImage;
    Image* twoFirstCopy = two->image;
    // Counted with both pictures flipped. Erasing picture 1 frees its two copies, so the count
    // must fall by exactly 2; a fall of 4 would mean that picture 2 had lost its copies too.
    const size_t liveFlipped = standIn::liveImageCount();
    standIn::clearCalls();

    EXPECT_TRUE(eraseLine({1})) << "the erase line is always the host's";

    EXPECT_EQ(one->image, oneFirst) << "picture 1 has its first image back";
    EXPECT_EQ(one->secondaryImage, oneSecond) << "picture 1 has its second image back";
    EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{address(oneFirstCopy), address(oneSecondCopy)}))
        << "picture 1's copies freed";
    EXPECT_EQ(standIn::liveImageCount(), liveFlipped - 2) << "live images";
    EXPECT_EQ(two->image, twoFirstCopy) << "picture 2 still shows its copy";
    EXPECT_FALSE(flippedPerHost(1)) << "picture 1 not flipped after its erase";
    EXPECT_TRUE(flippedPerHost(2)) << "picture 2 still flipped";
    EXPECT_EQ(standIn::callCount(Routine::refreshPicture), 0u) << "erase refreshes nothing";

    standIn::clearCalls();
    // The first erase has removed the entry. If it had stayed, this second erase would free the
    // same two copies again.
    eraseLine({1});
    EXPECT_EQ(standIn::callCount(Routine::destroyImage), 0u) << "a second erase has nothing to free";
    EXPECT_EQ(one->image, oneFirst) << "a second erase leaves picture 1 alone";
}

// A slot without an image has nothing to copy and must come back empty. Each row leaves out one or
// both images, flips, and then undoes the flip by the same command or by the erase line.
TEST_F(FlipTest, missingImageStaysMissingAndIsSavedAsMissing) {
    struct Row {
        const char* context;
        bool firstMissing;
        bool secondMissing;
        bool undoByErase;
        bool vertically;  // hvx_flip_picture_vertically, then the other direction in place and back
    };
    const Row rows[] = {
        {"first missing, undone by flipping", true, false, false, false},
        {"second missing, undone by flipping", false, true, false, false},
        {"both missing, undone by flipping", true, true, false, false},
        {"second missing, undone by erasing", false, true, true, false},
        {"first missing, undone by erasing", true, false, true, false},
        {"top to bottom, first missing, undone by flipping", true, false, false, true},
        {"top to bottom, second missing, undone by erasing", false, true, true, true},
        {"top to bottom, both missing, undone by flipping", true, true, false, true},
    };
    int32_t pictureNumber = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        ++pictureNumber;
        Picture* picture = standIn::addPicture(pictureNumber, 3, 2, 2, 2);
        // Only the picture's pointer is cleared. The image made by addPicture stays alive, so it
        // is part of the live count taken below and does not disturb the comparison at the end.
        if (row.firstMissing) picture->image = nullptr;
        if (row.secondMissing) picture->secondaryImage = nullptr;
        Image* first = picture->image;
        Image* second = picture->secondaryImage;
        const std::vector<uint8_t> firstPixels = first ? standIn::pixels(first) : std::vector<uint8_t>{};
        const std::vector<uint8_t> secondPixels = second ? standIn::pixels(second) : std::vector<uint8_t>{};
        // The number of copies to expect: 2, 1 or 0. With both images missing the flip makes none.
        const size_t present = (first ? 1u : 0u) + (second ? 1u : 0u);
        const size_t liveBefore = standIn::liveImageCount();
        standIn::clearCalls();

        // The comparison function and the command are chosen by the same field, so the expected
        // pixels belong to the direction that is sent.
        const auto turn = row.vertically ? upsideDown : mirrored;
        row.vertically ? flipVertically(pictureNumber) : flip(pictureNumber);

        if (first) {
            ASSERT_TRUE(standIn::madeByPlugin(picture->image)) << "first image mirrored";
            EXPECT_EQ(standIn::pixels(picture->image), turn(firstPixels, 3, 2)) << "first copy";
        } else {
            EXPECT_EQ(picture->image, nullptr) << "first image stays missing";
        }
        if (second) {
            ASSERT_TRUE(standIn::madeByPlugin(picture->secondaryImage)) << "second image mirrored";
            EXPECT_EQ(standIn::pixels(picture->secondaryImage), turn(secondPixels, 2, 2)) << "second copy";
        } else {
            EXPECT_EQ(picture->secondaryImage, nullptr) << "second image stays missing";
        }
        EXPECT_EQ(standIn::callCount(Routine::constructImage), present) << "one copy per image";
        // The entry is made even if both images are missing and nothing was copied. Without it the
        // next command would count as a first flip again instead of an undo.
        EXPECT_TRUE(row.vertically ? flippedVerticallyPerHost(pictureNumber) : flippedPerHost(pictureNumber))
            << "the flip entry is made";
        if (row.vertically) {
            // Left to right added in place and taken back: the missing image stays missing.
            Image* const firstCopy = picture->image;
            // Either pointer may be null here. Comparing them after two more flips shows that the
            // in-place turn passes over an empty slot and does not fill it.
            Image* const secondCopy = picture->secondaryImage;
            flip(pictureNumber);
            flip(pictureNumber);
            EXPECT_TRUE(picture->image == firstCopy && picture->secondaryImage == secondCopy)
                << "the same copies, a missing one still missing";
        }

        // Collected before the undo, since the slots hold the saved images afterwards. An empty
        // slot adds nothing, so with both images missing the list is empty and nothing may be
        // freed.
        std::vector<uint32_t> copies;
        if (picture->image) copies.push_back(address(picture->image));
        if (picture->secondaryImage) copies.push_back(address(picture->secondaryImage));
        standIn::clearCalls();
        if (row.undoByErase) {
            eraseLine({pictureNumber});
        } else {
            row.vertically ? flipVertically(pictureNumber) : flip(pictureNumber);
        }

        // For a missing image this compares with null: the slot was saved as empty and is given
        // back as empty.
        EXPECT_EQ(picture->image, first) << "first image as saved";
        EXPECT_EQ(picture->secondaryImage, second) << "second image as saved";
        EXPECT_EQ(destroyedImages(), copies) << "only the copies that exist are freed";
        EXPECT_EQ(standIn::liveImageCount(), liveBefore) << "live images";
        EXPECT_FALSE(flippedPerHost(pictureNumber)) << "no longer flipped";
        EXPECT_FALSE(flippedVerticallyPerHost(pictureNumber)) << "either way";
        EXPECT_TRUE(standIn::messageBoxes().empty()) << "no error box";
    }
}

TEST_F(FlipTest, nextFrameOfAFlippedSheetDrawsAnUnmirroredCellIntoTheCopy) {
    // A 4 x 2 artwork over a transparent second image: the sheet's top rows
    // are the artwork, cut into 2 x 2 frames.
    Picture* picture = standIn::addPicture(1, 4, 2, 4, 2);
    // The first 2 x 2 cell is 1, 2, 5, 6 and the second 3, 4, 7, 8. Mirrored, the first would be
    // 2, 1, 6, 5 and the second 4, 3, 8, 7, so each state of the picture can be told by its
    // pixels.
    const std::vector<uint8_t> artwork = {1, 2, 3, 4, 5, 6, 7, 8};
    standIn::setPixels(picture->image, artwork);
    standIn::setPixels(picture->secondaryImage, std::vector<uint8_t>(8, 0));
    comment("hvx_create_sprite_sheet", {1, 2, 2});
    ASSERT_TRUE(standIn::messageBoxes().empty()) << "the sheet is made without error";
    // Read after the sheet is made, so these are the images already cut down to one frame. They
    // are what the flip keeps and later gives back.
    Image* frame = picture->image;
    Image* secondFrame = picture->secondaryImage;
    const std::vector<uint8_t> framePixels = standIn::pixels(frame);
    ASSERT_EQ(framePixels, region(artwork, 4, 0, 0, 2, 2)) << "the sheet shows its first cell";

    flip(1);
    Image* copy = picture->image;
    Image* secondCopy = picture->secondaryImage;
    ASSERT_TRUE(standIn::madeByPlugin(copy)) << "the picture shows a copy";
    EXPECT_EQ(standIn::pixels(copy), mirrored(framePixels, 2, 2)) << "the copy mirrors the one-frame image";

    standIn::clearCalls();
    comment("hvx_next_frame", {1});

    EXPECT_TRUE(standIn::messageBoxes().empty()) << "the flipped picture still has its sheet";
    // The step draws into the image the picture shows and does not replace it. The picture must
    // still hold the copy, or undoing the flip could not find and free it.
    EXPECT_EQ(picture->image, copy) << "the next frame goes into the copy";
    // The flip mirrored the frame shown at that moment and does not carry over to later frames:
    // the copy now holds 3, 4, 7, 8 and not 4, 3, 8, 7, while the flag below still says flipped.
    EXPECT_EQ(standIn::pixels(copy), region(artwork, 4, 2, 0, 2, 2)) << "the second cell, not mirrored";
    EXPECT_EQ(standIn::pixels(frame), framePixels) << "the saved frame image is left alone";
    EXPECT_TRUE(flippedPerHost(1)) << "still flipped after the frame step";

    standIn::clearCalls();
    flip(1);
    // The frame image comes back with the first cell it held when the picture was flipped,
    // although the sheet has moved on to the second. Undoing a flip gives back images and does not
    // draw a frame.
    EXPECT_EQ(picture->image, frame) << "the frame image kept at the flip is back";
    EXPECT_EQ(picture->secondaryImage, secondFrame) << "the second frame image kept at the flip is back";
    EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{address(copy), address(secondCopy)}))
        << "only the copies are freed";
    EXPECT_EQ(sheetTable.count(1), 1u) << "the sheet stays";
}

// The reverse order of the test before: flipped first, then made into a sheet. The sheet is cut
// from the copies, so the kept images never take part in it and return at full size.
TEST_F(FlipTest, sheetOfAFlippedPictureSurvivesUndoingTheFlip) {
    Picture* picture = standIn::addPicture(1, 4, 2, 4, 2);
    Image* first = picture->image;
    Image* second = picture->secondaryImage;
    const std::vector<uint8_t> artwork = {1, 2, 3, 4, 5, 6, 7, 8};
    standIn::setPixels(first, artwork);
    standIn::setPixels(second, std::vector<uint8_t>(8, 0));
    flip(1);
    Image* copy = picture->image;
    Image* secondCopy = picture->secondaryImage;

    comment("hvx_create_sprite_sheet", {1, 2, 2});
    ASSERT_TRUE(standIn::messageBoxes().empty()) << "the sheet is made without error";
    ASSERT_EQ(sheetTable.count(1), 1u) << "sheet entry for picture 1";
    const Image* sheetImage = sheetTable.at(1).sheetImage;
    ASSERT_TRUE(standIn::madeByPlugin(sheetImage)) << "the sheet image is the plugin's";
    // The rectangle is read with the sheet image's own width as stride, since that image need not
    // be as wide as the artwork. Its top left 4 x 2 pixels must be 4, 3, 2, 1, 8, 7, 6, 5.
    EXPECT_EQ(region(standIn::pixels(sheetImage), sheetImage->width, 0, 0, 4, 2), mirrored(artwork, 4, 2))
        << "the sheet is built from the mirrored copies";
    // Making the sheet shrinks the copy but leaves the same image in the slot. That keeps the flip
    // entry good, so the flip below still counts as an undo.
    EXPECT_EQ(picture->image, copy) << "the copy was cut down to a frame in place";
    EXPECT_EQ(copy->width, 2) << "the copy is one frame wide";

    standIn::clearCalls();
    flip(1);

    EXPECT_EQ(picture->image, first) << "the full-size first image is back";
    EXPECT_EQ(picture->secondaryImage, second) << "the full-size second image is back";
    // The size is checked because the copy was cut to a width of 2. Had the cut reached the kept
    // image, the picture would come back as a single frame.
    EXPECT_EQ(first->width, 4) << "first image width";
    EXPECT_EQ(first->height, 2) << "first image height";
    EXPECT_EQ(standIn::pixels(first), artwork) << "first image unmirrored and unchanged";
    EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{address(copy), address(secondCopy)}))
        << "the frame-sized copies are freed, not the sheet image";
    // Flip and sheet have separate entries, and undoing the flip ends only the first. The sheet
    // keeps its mirrored artwork while the picture shows the unmirrored image at full size again.
    EXPECT_EQ(sheetTable.count(1), 1u) << "the sheet stays";
    EXPECT_TRUE(standIn::isLiveImage(sheetImage)) << "the sheet image stays";
    EXPECT_FALSE(flippedPerHost(1)) << "no longer flipped";
}

// The erase line has to end both a flip and a sheet on one picture. The flip goes first: its
// copies are freed and the frame images put back, and only then is the sheet dropped.
TEST_F(FlipTest, eraseOfAFlippedSheetRestoresImagesThenFreesTheSheet) {
    Picture* picture = standIn::addPicture(1, 4, 2, 4, 2);
    // Counted before the sheet is made. The sheet adds one image of its own and the flip two
    // copies, while the picture's images are resized in place, so after the erase the count must
    // be the same again.
    const size_t liveBefore = standIn::liveImageCount();
    comment("hvx_create_sprite_sheet", {1, 2, 2});
    ASSERT_EQ(sheetTable.count(1), 1u) << "sheet entry for picture 1";
    // Read while the entry exists, because the erase line removes it from the table. Later only
    // the address is compared, not the freed image.
    Image* sheetImage = sheetTable.at(1).sheetImage;
    Image* frame = picture->image;
    Image* secondFrame = picture->secondaryImage;
    flip(1);
    Image* copy = picture->image;
    Image* secondCopy = picture->secondaryImage;
    standIn::clearCalls();

    EXPECT_TRUE(eraseLine({1})) << "the erase line is always the host's";

    EXPECT_EQ(destroyedImages(),
              (std::vector<uint32_t>{address(copy), address(secondCopy), address(sheetImage)}))
        << "the copies are freed first, then the sheet image";
    // The frame-sized images return, not full-size ones, because the picture was already cut to a
    // frame when it was flipped.
    EXPECT_EQ(picture->image, frame) << "first image back";
    EXPECT_EQ(picture->secondaryImage, secondFrame) << "second image back";
    EXPECT_EQ(sheetTable.count(1), 0u) << "sheet dropped";
    EXPECT_EQ(standIn::liveImageCount(), liveBefore) << "only the host's images are left";
    EXPECT_FALSE(flippedPerHost(1)) << "no longer flipped";
}

}  // namespace
