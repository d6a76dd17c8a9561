// A picture's state that lasts: flips and sheets set to a value, saved into
// the game's own variables and brought back after the game showed the
// picture anew, with or without the title screen, or after nothing at all.
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "pluginFixture.h"

namespace {

using standIn::Order;
using standIn::Routine;
using standIn::Slot;

// Everything a player sees of a picture's two slots.
struct Shown {
    Raster first, second;
    std::vector<uint8_t> firstPalette, secondPalette;
    // The flag itself fits a byte, as Artwork's uint8_t members show, so -1 cannot be taken for a
    // real one: it marks a slot without an image. An empty slot therefore differs from an image
    // whose flag is 0.
    int firstMask = -1, secondMask = -1;

    // Raster has no comparison of its own, hence the test member by member. Contents count and
    // addresses do not, so a picture rebuilt in new images can equal its earlier self. A field
    // added to Shown has to be added here too, or a difference in it goes unnoticed.
    bool operator==(const Shown& other) const {
        return first.width == other.first.width && first.height == other.first.height &&
               first.pixels == other.first.pixels && second.width == other.second.width &&
               second.height == other.second.height && second.pixels == other.second.pixels &&
               firstPalette == other.firstPalette && secondPalette == other.secondPalette &&
               firstMask == other.firstMask && secondMask == other.secondMask;
    }
};

// Copies pixels, palettes and flags out, so the result stays as it was when later commands draw
// into the same images. A test can take it before a command and compare afterwards.
Shown shownBy(const Picture* picture) {
    Shown shown;
    shown.first = rasterOf(picture->image);
    shown.second = rasterOf(picture->secondaryImage);
    // rasterOf gives an empty raster for a null image, but paletteOf reads through the pointer, so
    // palette and flag need this check.
    if (picture->image != nullptr) {
        shown.firstPalette = paletteOf(picture->image);
        shown.firstMask = picture->image->maskFlag;
    }
    if (picture->secondaryImage != nullptr) {
        shown.secondPalette = paletteOf(picture->secondaryImage);
        shown.secondMask = picture->secondaryImage->maskFlag;
    }
    return shown;
}

// The game's artwork of a picture, to show it again as the engine does
// after a load: the same pixels, palettes and mask flags in new images.
struct Artwork {
    Raster first, second;
    std::vector<uint8_t> firstPalette, secondPalette;
    uint8_t firstMask, secondMask;
};

// Needs both images present: palettes and flags are read without a null check. Call it before any
// flip or sheet command, because showAnew paints this copy as the game's own artwork, and one
// taken after a flip would bring the mirrored pixels back.
Artwork artworkOf(const Picture* picture) {
    return {rasterOf(picture->image),       rasterOf(picture->secondaryImage), paletteOf(picture->image),
            paletteOf(picture->secondaryImage), picture->image->maskFlag,      picture->secondaryImage->maskFlag};
}

// The image must already have the raster's size, since setPixels is given the pixels alone and no
// width or height.
void paint(Image* image, const Raster& raster, const std::vector<uint8_t>& palette, uint8_t mask) {
    standIn::setPixels(image, raster.pixels);
    std::copy(palette.begin(), palette.end(), image->palette);
    image->maskFlag = mask;
}

// The engine showing the artwork anew under the number, the old images freed
// first (the new ones at their addresses) or made first.
Picture* showAnew(int32_t number, const Artwork& artwork, Order order) {
    // The sizes come from the copy and not from the picture on show, whose images may be down to
    // frame size by then, such as 32 x 32 for artwork of 128 x 64.
    Picture* picture = standIn::showNewImages(number, artwork.first.width, artwork.first.height,
                                              artwork.second.width, artwork.second.height, order);
    paint(picture->image, artwork.first, artwork.firstPalette, artwork.firstMask);
    paint(picture->secondaryImage, artwork.second, artwork.secondPalette, artwork.secondMask);
    return picture;
}

class PictureStateTest : public PluginTest {
protected:
    // Variables 1 to 5 from the save of picture n into variable 11.
    static std::vector<int32_t> saved(int32_t number, int32_t first = 11) {
        // first + 4 is the number of the last slot: for 11 the store gets 15 variables. They hold
        // the fill value again, so numbers left by an earlier save cannot pass for this one's.
        standIn::setVariables(first + 4);
        comment("hvx_save_state", {double(number), double(first)});
        const StateStore* store = standIn::stateStore();
        // Variable numbers start at 1 and the array at 0: variables 11 to 15 are elements 10 to
        // 14, and the end pointer stands one past them.
        return std::vector<int32_t>(store->variables + first - 1, store->variables + first + 4);
    }
};

// The five numbers are frame width, frame height, column, row and flags. The flags add up 1 for a
// mirrored sheet, 2 for a picture mirrored left to right and 4 for one turned upside down. Without
// a sheet the first four are 0, 0, -1, -1.
TEST_F(PictureStateTest, saveWritesTheFrameSizeTheCellAndTheFlags) {
    struct Row {
        const char* context;
        std::vector<std::vector<double>> commands;  // each: name index, then numbers after the picture
        std::vector<int32_t> expected;
    };
    const char* names[] = {"hvx_create_sprite_sheet", "hvx_jump_to_frame", "hvx_flip_sprite_sheet",
                           "hvx_flip_picture", "hvx_flip_picture_vertically"};
    // With 32 x 16 frames a jump to (1.5, 0.5) starts at pixel (48, 8), which lies in column 1,
    // row 0. A jump to column -0.5 starts at x -16 and gives -1, so the division rounds down and
    // not towards zero. The last row has all three flags: 1 + 2 + 4 = 7.
    const Row rows[] = {
        {"a plain picture", {}, {0, 0, -1, -1, 0}},
        {"a sheet, fresh", {{0, 32, 16}}, {32, 16, 0, 0, 0}},
        {"a mirrored sheet at (2, 1)", {{0, 32, 16}, {1, 2, 1}, {2}}, {32, 16, 2, 1, 1}},
        {"a cell between frames: where it starts", {{0, 32, 16}, {1, 1.5, 0.5}}, {32, 16, 1, 0, 0}},
        {"a cell left of the sheet", {{0, 32, 16}, {1, -0.5, 0}}, {32, 16, -1, 0, 0}},
        {"mirrored left to right", {{3}}, {0, 0, -1, -1, 2}},
        {"turned upside down", {{4}}, {0, 0, -1, -1, 4}},
        {"both, and a mirrored sheet made after", {{3}, {4}, {0, 64, 32}, {2}}, {64, 32, 0, 0, 7}},
    };
    // Each row gets a picture of its own, so no flip or sheet carries over. The eighth and last
    // row leaves picture 8 with a sheet and both flips, which the check after the loop builds on.
    int32_t number = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        standIn::addPicture(number, 128, 32, 128, 32);
        for (const std::vector<double>& command : row.commands) {
            // The picture number goes in front of the row's numbers: {1, 2, 1} for picture 3
            // becomes hvx_jump_to_frame with 3, 2, 1.
            std::vector<double> numbers{double(number)};
            numbers.insert(numbers.end(), command.begin() + 1, command.end());
            // comment answers false when the plugin took the comment as its own, so a misspelt
            // command stops the test here.
            ASSERT_FALSE(comment(names[int(command[0])], numbers));
        }
        standIn::clearCalls();
        EXPECT_EQ(saved(number), row.expected);
        // Counting the resizeBuffer calls on the expected side leaves exactly one other call for
        // the save, whether or not the store had to grow.
        EXPECT_EQ(standIn::calls().size(), 1u + standIn::callCount(Routine::resizeBuffer))
            << "one lookup, and the store grown";
        EXPECT_TRUE(standIn::messageBoxes().empty());
        ++number;
    }

    SCOPED_TRACE("shown anew by the game: no sheet, no flip");
    // Picture 8 saved 64, 32, 0, 0, 7 a moment ago. The new images take the old ones' addresses,
    // so state judged by address alone would still seem to hold.
    standIn::showNewImages(8, 16, 16, 16, 16, Order::freedFirst);
    EXPECT_EQ(saved(8), (std::vector<int32_t>{0, 0, -1, -1, 0}));
}

// Save and restore name one variable and use five in a row from it. The numbers past the ceiling,
// below 1 and beyond the count are tried in turn, and last a picture number that has no picture.
TEST_F(PictureStateTest, theFiveSlotsFollowTheReadersRules) {
    Picture* picture = standIn::addPicture(1, 64, 32, 64, 32);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32}));
    ASSERT_FALSE(comment("hvx_jump_to_frame", {1, 1, 0}));
    const Shown before = shownBy(picture);
    const int32_t ceiling = standIn::stateNumberCeiling;
    struct Row {
        const char* context;
        double first;
        std::string box;  // empty: none
    };
    // From ceiling - 3 the first four slots are allowed and the fifth is ceiling + 1, which the
    // box names. From ceiling + 1 all five are too large and the box names the first. 1e10 becomes
    // the largest int32 before it is named.
    const Row rows[] = {
        {"all five at the ceiling or below", double(ceiling - 4), ""},
        {"the last one past it", double(ceiling - 3), standIn::variableTooLargeText(ceiling + 1)},
        {"the first one past it", double(ceiling + 1), standIn::variableTooLargeText(ceiling + 1)},
        {"1e10", 1e10, standIn::variableTooLargeText(int32Max)},
    };
    // Where restore shows no box, its slots lie beyond the three variables and read as 0. A frame
    // size of 0 leaves the sheet and its cell alone, and flags of 0 match a picture that is not
    // flipped, so nothing changes.
    for (const char* command : {"hvx_save_state", "hvx_restore_state"}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(command) + ": " + row.context);
            standIn::setVariables(3);
            // Boxes pile up until cleared, and expectOneErrorBox would count those of the rows
            // before.
            standIn::messageBoxes().clear();
            comment(command, {1, row.first});
            if (row.box.empty()) {
                EXPECT_TRUE(standIn::messageBoxes().empty());
            } else {
                expectOneErrorBox(row.box);
                // One slot past the ceiling keeps the allowed ones from being written too, so the
                // numbers are checked before the first write.
                EXPECT_EQ(standIn::stateStore()->variableCount, 3) << "nothing written, nothing grown";
            }
            EXPECT_TRUE(shownBy(picture) == before) << "the picture unchanged";
        }
    }

    SCOPED_TRACE("slots at 0 and below are not written");
    standIn::setVariables(4);
    StateStore* store = standIn::stateStore();
    comment("hvx_save_state", {1, -1});  // -1 .. 3: the frame size goes nowhere
    EXPECT_EQ(store->variables[0], 1) << "variable 1: the column";
    EXPECT_EQ(store->variables[1], 0) << "variable 2: the row";
    EXPECT_EQ(store->variables[2], 0) << "variable 3: the flags";
    EXPECT_EQ(store->variables[3], variableFill()) << "variable 4 untouched";
    EXPECT_EQ(store->variableCount, 4);

    SCOPED_TRACE("restore beyond the count reads 0 and grows nothing");
    // The frame height is variable 3, beyond the count, and so reads 0. That keeps restore from
    // building a sheet out of whatever width variable 2 holds.
    standIn::setVariables(2);
    standIn::clearCalls();
    comment("hvx_restore_state", {1, 2});  // 2 .. 6: the frame width is variable 2, the rest 0
    EXPECT_EQ(store->variableCount, 2) << "nothing grown";
    EXPECT_EQ(standIn::callCount(Routine::resizeBuffer), 0u);

    SCOPED_TRACE("a number without a picture: nothing at all");
    standIn::setVariables(20);
    standIn::messageBoxes().clear();
    comment("hvx_save_state", {42, 11});
    // The number is past the ceiling on purpose: with no box expected, the missing picture has to
    // be noticed before the number is judged.
    comment("hvx_restore_state", {42, double(ceiling + 1)});
    EXPECT_EQ(std::vector<int32_t>(store->variables, store->variables + 20), std::vector<int32_t>(20, variableFill()))
        << "no variable written";
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "no box without a picture";
}

// The scenes the state must survive: after each, restore brings back
// exactly what the picture showed when it was saved, and a save then writes
// the same five numbers.
enum class After { nothing, titleScreenAndShownAnew, shownAnewFreedFirst, shownAnewMadeFirst };

struct Scene {
    const char* context;
    std::vector<std::vector<double>> setUp;  // comments on picture 1: name index, then the numbers after it
};

// The first number of each setUp entry is an index into this list, so the order of the names is
// part of the scenes' data.
const char* const sceneCommands[] = {"hvx_create_sprite_sheet", "hvx_jump_to_frame", "hvx_flip_sprite_sheet",
                                     "hvx_flip_picture", "hvx_flip_picture_vertically"};

// Each of the twelve rounds, three scenes by four events, starts afresh, keeps the artwork, sets
// the scene up, saves, lets the event happen and restores. Nothing between save and restore may
// call setVariables, which would overwrite the saved numbers.
TEST_F(PictureStateTest, restoreAfterAnyLoadShowsWhatWasSaved) {
    // Flips stand before the sheet, the order in which restore rebuilds. A flip made after the
    // sheet would mirror the frame on show alone, and restore would not bring back the same
    // pixels.
    const Scene scenes[] = {
        {"a mirrored sheet at (2, 1)", {{0, 32, 32}, {1, 2, 1}, {2}}},
        {"a picture upside down and mirrored, no sheet", {{4}, {3}}},
        {"a mirrored picture's mirrored sheet at (1, 1)", {{3}, {0, 32, 32}, {1, 1, 1}, {2}}},
    };
    const struct {
        const char* context;
        After after;
    } afters[] = {
        {"nothing", After::nothing},
        {"the title screen, then shown anew", After::titleScreenAndShownAnew},
        {"a load without the title screen, old images freed first", After::shownAnewFreedFirst},
        {"a load without the title screen, new images made first", After::shownAnewMadeFirst},
    };
    for (const Scene& scene : scenes) {
        for (const auto& after : afters) {
            SCOPED_TRACE(std::string(scene.context) + ", after " + after.context);
            startAfresh();
            Picture* picture = standIn::addPicture(1, 128, 64, 128, 64);
            // Has to come before the set-up commands, which change the pixels in these images.
            const Artwork artwork = artworkOf(picture);
            for (const std::vector<double>& command : scene.setUp) {
                // Braces around 1 make a list of one element, the picture number; parentheses
                // would make one element of value 0.
                std::vector<double> numbers{1};
                numbers.insert(numbers.end(), command.begin() + 1, command.end());
                ASSERT_FALSE(comment(sceneCommands[int(command[0])], numbers));
            }
            const Shown shown = shownBy(picture);
            const std::vector<int32_t> state = saved(1);

            switch (after.after) {
                case After::nothing: break;
                case After::titleScreenAndShownAnew:
                    onInitTitleScreen();
                    picture = showAnew(1, artwork, Order::madeFirst);
                    break;
                case After::shownAnewFreedFirst: picture = showAnew(1, artwork, Order::freedFirst); break;
                case After::shownAnewMadeFirst: picture = showAnew(1, artwork, Order::madeFirst); break;
            }
            // Collected before restore runs, so the check below holds the game's images by address
            // whatever the slots point at afterwards.
            const std::set<const Image*> gameImages{picture->image, picture->secondaryImage};
            standIn::clearCalls();
            standIn::messageBoxes().clear();

            comment("hvx_restore_state", {1, 11});

            EXPECT_TRUE(shownBy(picture) == shown) << "the picture shows what it showed when saved";
            EXPECT_TRUE(standIn::messageBoxes().empty()) << "no box";
            for (const Image* image : gameImages) {
                EXPECT_TRUE(standIn::isLiveImage(image)) << "no image of the game's is freed";
            }
            // Restore compares with the present state first: a sheet rebuilt to the same look
            // would pass the comparison above but add host calls here.
            if (after.after == After::nothing) {
                EXPECT_EQ(standIn::calls().size(), 1u) << "nothing changed: one lookup and no other host call";
            }
            EXPECT_EQ(saved(1), state) << "a save writes the same five numbers";
            // The next round's startAfresh forgets what the host saw, so it has to be asked now.
            EXPECT_TRUE(hostSawNothingYet());
        }
    }
}

// Restore applies the picture's flips, then makes the sheet, then sets its cell and mirroring. The
// three parts show this order by the pixels, by what is left when the sheet fails, and by what is
// skipped when no sheet is asked for.
TEST_F(PictureStateTest, restoreRebuildsInOneOrderAndStopsAtTheBox) {
    SCOPED_TRACE("flip before the sheet is the order restore uses, whatever order made it");
    Picture* picture = standIn::addPicture(1, 128, 64, 128, 64);
    const Artwork artwork = artworkOf(picture);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 32}));
    ASSERT_FALSE(comment("hvx_flip_picture", {1}));  // mirrors only the frame on show
    const std::vector<int32_t> state = saved(1);
    // The five numbers say that the picture is mirrored and not when it was done, so a flip made
    // after the sheet is restored as one made before it.
    EXPECT_EQ(state, (std::vector<int32_t>{32, 32, 0, 0, 2}));
    picture = showAnew(1, artwork, Order::freedFirst);
    comment("hvx_restore_state", {1, 11});
    ASSERT_NE(sheetFor(1), nullptr) << "a sheet made of the mirrored artwork";
    const Raster sheet = rasterOf(sheetFor(1)->sheetImage);
    // The sheet has the second image on top, so its first 128 pixels come from artwork.second.
    // Mirroring them over the full 128 tells a flip of the whole artwork from a flip of each
    // 32-pixel frame.
    EXPECT_EQ(std::vector<uint8_t>(sheet.pixels.begin(), sheet.pixels.begin() + 128),
              mirrored(std::vector<uint8_t>(artwork.second.pixels.begin(), artwork.second.pixels.begin() + 128),
                       128, 1))
        << "its top row is the mirrored artwork's (the second image over the first)";

    SCOPED_TRACE("a frame size the artwork cannot take: the box, and restore stops there");
    // The two images make 100 x 60 pixels together, and neither number divides by 32.
    standIn::addPicture(2, 100, 30, 100, 30);
    StateStore* store = standIn::stateStore();
    standIn::setVariables(20);
    const int32_t values[] = {32, 32, 1, 0, 1 | 2};
    for (int k = 0; k < 5; ++k) store->variables[10 + k] = values[k];
    standIn::messageBoxes().clear();
    comment("hvx_restore_state", {2, 11});
    expectOneErrorBox(standIn::badResolutionText);
    EXPECT_EQ(sheetFor(2), nullptr) << "no sheet";
    // Flag 2 is applied although the sheet then fails; the cell and flag 1 would need the sheet.
    EXPECT_TRUE(flippedPerHost(2)) << "the picture's flip came first and stays";

    SCOPED_TRACE("frame sizes below 1 make no sheet, drop none, read nothing more");
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {1, 32, 16}));  // of its 32 x 32 frame-sized images
    ASSERT_NE(sheetFor(1), nullptr) << "set-up";
    const Shown shown = shownBy(picture);
    // Width 0 asks for no sheet, so cell (5, 5) and flag 1 have to go unread. Flag 2 is read, but
    // the first restore left picture 1 mirrored already.
    for (int k = 0; k < 5; ++k) store->variables[10 + k] = std::vector<int32_t>{0, 32, 5, 5, 1 | 2}[k];
    standIn::clearCalls();
    comment("hvx_restore_state", {1, 11});
    ASSERT_NE(sheetFor(1), nullptr) << "the sheet stays";
    EXPECT_EQ(sheetFor(1)->frameWidth, 32);
    EXPECT_TRUE(shownBy(picture) == shown) << "its cell and mirroring unchanged";
    EXPECT_EQ(standIn::calls().size(), 1u) << "the picture mirrored as asked already: nothing changed";
}

// The value forms do what their toggles do where the value differs, and
// nothing at all where it does not.
TEST_F(PictureStateTest, theSettersDoWhatTheToggleDoesOnlyWhereTheValueDiffers) {
    struct Row {
        const char* context;
        const char* setter;
        const char* toggle;
        // "sheet" is no command but a word of this table: the loop below turns it into a 32 x 32
        // sheet moved on by one frame.
        std::vector<const char*> before;  // commands on both pictures first
        double on;
        bool changes;
    };
    // The value is cut to a whole number and anything but 0 means on: -3 leaves a mirrored picture
    // as it is, while 0.9 becomes 0 and mirrors it back.
    const Row rows[] = {
        {"mirror a plain picture", "hvx_set_flipped", "hvx_flip_picture", {}, 1, true},
        {"unmirror a plain picture", "hvx_set_flipped", "hvx_flip_picture", {}, 0, false},
        {"mirror a mirrored one", "hvx_set_flipped", "hvx_flip_picture", {"hvx_flip_picture"}, -3, false},
        {"unmirror a mirrored one", "hvx_set_flipped", "hvx_flip_picture", {"hvx_flip_picture"}, 0, true},
        {"0.9 is 0", "hvx_set_flipped", "hvx_flip_picture", {"hvx_flip_picture"}, 0.9, true},
        {"mirror one upside down", "hvx_set_flipped", "hvx_flip_picture", {"hvx_flip_picture_vertically"}, 1, true},
        {"turn a plain picture", "hvx_set_flipped_vertically", "hvx_flip_picture_vertically", {}, 1, true},
        {"turn a turned one", "hvx_set_flipped_vertically", "hvx_flip_picture_vertically",
         {"hvx_flip_picture_vertically"}, 1, false},
        {"turn back a mirrored and turned one", "hvx_set_flipped_vertically", "hvx_flip_picture_vertically",
         {"hvx_flip_picture", "hvx_flip_picture_vertically"}, 0, true},
        {"mirror a sheet", "hvx_set_sprite_sheet_flipped", "hvx_flip_sprite_sheet", {"sheet"}, 1, true},
        {"mirror a mirrored sheet", "hvx_set_sprite_sheet_flipped", "hvx_flip_sprite_sheet",
         {"sheet", "hvx_flip_sprite_sheet"}, 1, false},
        {"unmirror a mirrored sheet", "hvx_set_sprite_sheet_flipped", "hvx_flip_sprite_sheet",
         {"sheet", "hvx_flip_sprite_sheet"}, 0, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.context);
        startAfresh();
        Picture* set = standIn::addPicture(1, 64, 32, 64, 32);
        Picture* toggled = standIn::addPicture(2, 64, 32, 64, 32);
        // The two pictures get the same pixels and palettes, so that what they show can be
        // compared after one is set and the other toggled.
        standIn::setPixels(toggled->image, standIn::pixels(set->image));
        standIn::setPixels(toggled->secondaryImage, standIn::pixels(set->secondaryImage));
        std::copy(set->image->palette, set->image->palette + 1024, toggled->image->palette);
        std::copy(set->secondaryImage->palette, set->secondaryImage->palette + 1024, toggled->secondaryImage->palette);
        for (const char* command : row.before) {
            for (const double number : {1.0, 2.0}) {
                if (std::string(command) == "sheet") {
                    comment("hvx_create_sprite_sheet", {number, 32, 32});
                    comment("hvx_next_frame", {number});
                } else {
                    comment(command, {number});
                }
            }
        }
        const Shown before = shownBy(set);
        standIn::clearCalls();

        comment(row.setter, {1, row.on});
        // A copy, because the log is cleared before the toggle runs.
        const std::vector<standIn::Call> setCalls = standIn::calls();
        // The toggle changes the picture on each use, so it has no counterpart for a setter that
        // does nothing.
        if (!row.changes) {
            EXPECT_TRUE(shownBy(set) == before) << "nothing changed";
            EXPECT_EQ(setCalls.size(), 1u) << "no host call but the lookup";
            continue;
        }
        standIn::clearCalls();
        comment(row.toggle, {2});
        EXPECT_TRUE(shownBy(set) == shownBy(toggled)) << "the setter's picture shows what the toggle's does";
        EXPECT_EQ(setCalls.size(), standIn::calls().size()) << "with as many host calls";
        // These readers make lookups of their own, so they run after the two call counts are
        // compared.
        EXPECT_EQ(flippedPerHost(1), flippedPerHost(2));
        EXPECT_EQ(flippedPerHost(1, "hvx_is_flipped_vertically"), flippedPerHost(2, "hvx_is_flipped_vertically"));
        EXPECT_EQ(flippedPerHost(1, "hvx_is_sprite_sheet_flipped"),
                  flippedPerHost(2, "hvx_is_sprite_sheet_flipped"));
    }

    SCOPED_TRACE("a stale flip counts as not mirrored: set flipped mirrors the new artwork");
    startAfresh();
    Picture* picture = standIn::addPicture(3, 4, 2, 4, 2);
    comment("hvx_flip_picture", {3});
    // The new images stand at the addresses of the flipped ones. If the old flip still counted,
    // setting to 1 would find nothing to do and leave the new artwork unmirrored.
    standIn::showNewImages(3, 4, 2, 4, 2, Order::freedFirst);
    const Raster artwork = rasterOf(picture->image);
    comment("hvx_set_flipped", {3, 1});
    EXPECT_EQ(standIn::pixels(picture->image), mirrored(artwork.pixels, 4, 2)) << "the new artwork mirrored";
    EXPECT_TRUE(flippedPerHost(3));

    SCOPED_TRACE("no sheet: the box of hvx_flip_sprite_sheet");
    standIn::messageBoxes().clear();
    comment("hvx_set_sprite_sheet_flipped", {3, 1});
    expectOneErrorBox(standIn::flipFramesWithoutSheetText);
}

}  // namespace
