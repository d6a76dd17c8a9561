// Which number each command keys the sheet and flip tables with. Some take
// the picture's own Picture.number, some the number they are given; the host
// keeps the two equal, so only a picture whose numbers differ tells them apart.
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "pluginFixture.h"

namespace {

// Parameter 0 of every command: the number findPicture finds the picture by.
constexpr int32_t givenNumber = 4;
// The picture's own Picture.number, where it differs.
constexpr int32_t ownNumber = 9;

enum class Key { own, given };

// A comment with the numbers after the picture number, or the erase line.
struct Command {
    const char* name;
    std::vector<double> rest;
};
constexpr const char* erasePictureLine = "the erase-picture line";

// What puts an entry in place, run while the picture's two numbers agree.
using SetUp = std::vector<Command>;
const SetUp noEntry = {};
const SetUp sheet = {{"hvx_create_sprite_sheet", {4, 4}}};  // 8 x 8 of 4 x 4 frames
const SetUp flip = {{"hvx_flip_picture", {}}};
const SetUp mirroredSheet = {{"hvx_create_sprite_sheet", {4, 4}}, {"hvx_flip_sprite_sheet", {}}};
const SetUp verticalFlip = {{"hvx_flip_picture_vertically", {}}};

struct KeyCase {
    const char* context;
    Command command;
    Key key;
    SetUp setUp;
};

// Where the set-up's entry lies, for a picture found by givenNumber.
enum class World {
    numbersAgree,     // the picture's own number is givenNumber too
    entryUnderGiven,  // made while both were givenNumber; then the own number became ownNumber
    entryUnderOwn,    // made while both were ownNumber; then the picture was moved to givenNumber
};

std::string imageText(const Image* image) {
    if (image == nullptr) return "no image";
    const std::vector<uint8_t> pixels = standIn::pixels(image);
    uint32_t hash = 2166136261u;
    for (uint8_t pixel : pixels) hash = (hash ^ pixel) * 16777619u;
    std::ostringstream text;
    text << "#" << standIn::imageSerial(image) << " " << image->width << "x" << image->height << " pixels " << std::hex
         << hash;
    return text.str();
}

// Both tables' entries under one number, images by their serial: the same in
// every world that made the same images in the same order.
std::string entriesUnder(int32_t number) {
    std::ostringstream text;
    if (const SpriteSheet* entry = sheetFor(number)) {
        text << "sheet at (" << entry->cellX << "," << entry->cellY << ") of " << entry->frameWidth << "x"
             << entry->frameHeight << " frames, image #" << standIn::imageSerial(entry->sheetImage)
             << (entry->mirrored ? ", mirrored;" : ";");
    }
    const auto flipped = flipTable.find(number);
    if (flipped != flipTable.end()) {
        text << "flip keeping #" << standIn::imageSerial(flipped->second.savedImage) << " and #"
             << standIn::imageSerial(flipped->second.savedSecondaryImage) << ", directions "
             << int{flipped->second.directions} << ";";
    }
    return text.str();
}

// Everything a command can change, written without the numbers themselves:
// the entry's number and the other one are named by their part.
std::string outcome(int32_t entryNumber, int32_t otherNumber) {
    std::ostringstream text;
    text << "boxes:";
    for (const standIn::MessageBoxCall& box : standIn::messageBoxes()) text << " [" << box.text << "]";
    const StateStore* store = standIn::stateStore();
    text << "; variables:";
    for (int32_t k = 0; k < store->variableCount; ++k) text << " " << store->variables[k];
    text << "; switches:";
    for (int32_t k = 0; k < store->switchCount; ++k) text << " " << int{store->switches[k]};
    const Picture* picture = standIn::picture(givenNumber);
    text << "; the picture shows " << imageText(picture->image) << " over " << imageText(picture->secondaryImage);
    const auto listed = [](const std::string& entries) { return entries.empty() ? "nothing;" : entries; };
    text << "; under the entry's number: " << listed(entriesUnder(entryNumber)) << " under the other: "
         << listed(entriesUnder(otherNumber)) << " in all " << sheetTable.size() << " sheets, " << flipTable.size()
         << " flips; live images " << standIn::liveImageCount() << ", " << standIn::pluginImageCount()
         << " of them the plugin's";
    return text.str();
}

struct Observed {
    std::string entryBefore;  // under the number the set-up used
    std::string entryAfter;
    std::string outcome;
};

class TableKeysTest : public PluginTest {
protected:
    static void run(const Command& command, int32_t number) {
        if (std::string(command.name) == erasePictureLine) {
            eraseLine({number});
            return;
        }
        std::vector<double> numbers{double(number)};
        numbers.insert(numbers.end(), command.rest.begin(), command.rest.end());
        comment(command.name, numbers);
    }

    // A fresh host with a picture found by givenNumber, the row's entry in
    // place as the world says, and the row's command run with givenNumber.
    static Observed runIn(World world, const KeyCase& row) {
        startAfresh();
        standIn::setVariables(2);
        standIn::setSwitches(1);
        const int32_t entryNumber = world == World::entryUnderOwn ? ownNumber : givenNumber;
        const int32_t otherNumber = entryNumber == givenNumber ? ownNumber : givenNumber;
        standIn::addPicture(entryNumber, 8, 4, 8, 4);
        for (const Command& step : row.setUp) run(step, entryNumber);
        if (world == World::entryUnderGiven) standIn::picture(givenNumber)->number = ownNumber;
        if (world == World::entryUnderOwn) standIn::movePicture(ownNumber, givenNumber);
        EXPECT_EQ(standIn::picture(givenNumber)->number, world == World::numbersAgree ? givenNumber : ownNumber)
            << "the picture's own number";
        EXPECT_EQ(entriesUnder(entryNumber).empty(), row.setUp.empty()) << "the set-up's entry";
        standIn::messageBoxes().clear();

        Observed result;
        result.entryBefore = entriesUnder(entryNumber);
        run(row.command, givenNumber);
        result.entryAfter = entriesUnder(entryNumber);
        result.outcome = outcome(entryNumber, otherNumber);
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
        return result;
    }
};

TEST_F(TableKeysTest, eachCommandFindsItsEntryUnderItsKeyAndLeavesTheOtherNumbersAlone) {
    // A row per command and entry it finds: what runs, its key, and the set-up
    // that gives it an entry to find (none where the command makes the entry).
    // Each row runs in all three worlds: with the entry under its key the
    // command must do exactly what it does when the numbers agree; with the
    // entry under the other number it must neither touch it nor act as if it
    // had found it.
    const KeyCase cases[] = {
        {"a first sheet is entered under the picture's own number", {"hvx_create_sprite_sheet", {4, 4}}, Key::own, noEntry},
        {"re-creation replaces the sheet under the picture's own number", {"hvx_create_sprite_sheet", {4, 4}}, Key::own, sheet},
        {"next frame steps the sheet under the picture's own number", {"hvx_next_frame", {}}, Key::own, sheet},
        {"jump to frame moves the sheet under the picture's own number", {"hvx_jump_to_frame", {1, 1}}, Key::own, sheet},
        {"a first grid is entered under the picture's own number", {"hvx_create_sprite_sheet_grid", {2, 1}}, Key::own, noEntry},
        {"a grid replaces the sheet under the picture's own number", {"hvx_create_sprite_sheet_grid", {1, 1}}, Key::own, sheet},
        {"previous frame steps the sheet under the picture's own number", {"hvx_previous_frame", {}}, Key::own, sheet},
        {"next frame in sheet steps the sheet under the picture's own number", {"hvx_next_frame_in_sheet", {}}, Key::own, sheet},
        {"previous frame in sheet steps the sheet under the picture's own number", {"hvx_previous_frame_in_sheet", {}}, Key::own, sheet},
        {"get frame reads the sheet under the picture's own number", {"hvx_get_frame", {1, 2}}, Key::own, sheet},
        {"get sheet size reads the sheet under the picture's own number", {"hvx_get_sheet_size", {1, 2}}, Key::own, sheet},
        {"destroy drops the sheet under the number it is given", {"hvx_destroy_sprite_sheet", {}}, Key::given, sheet},
        {"the erase line drops the sheet under its number", {erasePictureLine, {}}, Key::given, sheet},
        {"the erase line undoes the flip under its number", {erasePictureLine, {}}, Key::given, flip},
        {"a flip is entered under the number it is given", {"hvx_flip_picture", {}}, Key::given, noEntry},
        {"flipping again undoes the flip under the number it is given", {"hvx_flip_picture", {}}, Key::given, flip},
        {"is flipped reads the flip under the number it is given", {"hvx_is_flipped", {1}}, Key::given, flip},
        {"flip sprite sheet mirrors the sheet under the picture's own number", {"hvx_flip_sprite_sheet", {}}, Key::own, sheet},
        {"flip sprite sheet again unmirrors the sheet under the picture's own number", {"hvx_flip_sprite_sheet", {}}, Key::own, mirroredSheet},
        {"is sprite sheet flipped reads the sheet under the picture's own number", {"hvx_is_sprite_sheet_flipped", {1}}, Key::own, mirroredSheet},
        {"a vertical flip is entered under the number it is given", {"hvx_flip_picture_vertically", {}}, Key::given, noEntry},
        {"flipping vertically again undoes the flip under the number it is given", {"hvx_flip_picture_vertically", {}}, Key::given, verticalFlip},
        {"flipping vertically adds to the flip under the number it is given", {"hvx_flip_picture_vertically", {}}, Key::given, flip},
        {"is flipped vertically reads the flip under the number it is given", {"hvx_is_flipped_vertically", {1}}, Key::given, verticalFlip},
        {"get frame index reads the sheet under the picture's own number", {"hvx_get_frame_index", {1}}, Key::own, sheet},
        {"jump to frame index moves the sheet under the picture's own number", {"hvx_jump_to_frame_index", {3}}, Key::own, sheet},
        {"jump to frame from variable moves the sheet under the picture's own number", {"hvx_jump_to_frame_from_variable", {1}}, Key::own, sheet},
        {"play frames steps the sheet under the picture's own number", {"hvx_play_frames", {0, 3, 0, 1}}, Key::own, sheet},
    };
    for (const KeyCase& row : cases) {
        SCOPED_TRACE(row.context);
        const bool byGiven = row.key == Key::given;
        const Observed agreeing = runIn(World::numbersAgree, row);
        const Observed underKey = runIn(byGiven ? World::entryUnderGiven : World::entryUnderOwn, row);
        const Observed underOther = runIn(byGiven ? World::entryUnderOwn : World::entryUnderGiven, row);

        EXPECT_EQ(underKey.outcome, agreeing.outcome)
            << "with the entry under its key, the command does what it does when the numbers agree";
        EXPECT_EQ(underOther.entryAfter, underOther.entryBefore) << "an entry under the other number is left alone";
        EXPECT_NE(underOther.outcome, agreeing.outcome) << "and the command does not act as if it had found it";
    }
}

TEST_F(TableKeysTest, reCreationDropsTheSheetUnderTheGivenNumberAndTheOneItReplaces) {
    // A sheet under each number: the picture's own number, and the number it
    // is found by (made on a picture the host has erased since).
    standIn::addPicture(givenNumber, 8, 4, 8, 4);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {double(givenNumber), 4, 4})) << "sheet under the given number";
    standIn::addPicture(ownNumber, 8, 4, 8, 4);
    ASSERT_FALSE(comment("hvx_create_sprite_sheet", {double(ownNumber), 4, 4})) << "sheet under the own number";
    ASSERT_TRUE(sheetFor(givenNumber) && sheetFor(ownNumber)) << "set-up: two sheets";
    Image* const underGiven = sheetFor(givenNumber)->sheetImage;
    Image* const underOwn = sheetFor(ownNumber)->sheetImage;
    standIn::movePicture(ownNumber, givenNumber);
    standIn::clearCalls();

    EXPECT_FALSE(comment("hvx_create_sprite_sheet", {double(givenNumber), 2, 2})) << "answer";

    EXPECT_TRUE(standIn::messageBoxes().empty()) << "2 x 2 frames cut the 4 x 8 sheet";
    EXPECT_EQ(sheetFor(givenNumber), nullptr) << "the sheet under the given number is dropped, as destroying drops it";
    ASSERT_NE(sheetFor(ownNumber), nullptr) << "the new sheet is under the picture's own number";
    EXPECT_EQ(sheetFor(ownNumber)->frameWidth, 2) << "with the new frames";
    EXPECT_EQ(destroyedImages(), (std::vector<uint32_t>{standIn::address(underGiven), standIn::address(underOwn)}))
        << "both old sheet images are freed, the given number's first; none is left to leak";
    EXPECT_EQ(standIn::pluginImageCount(), 1u) << "only the new sheet image lives";
}

}  // namespace
