// The plugin without its host: a program image that is not the host's, where
// every export does nothing silently, and an erase line while the host holds
// no PictureManager.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "effects/flipTable.h"
#include "host/hostRoutines.h"
#include "pluginFixture.h"

namespace {

using standIn::Routine;

class HostPresenceTest : public PluginTest {};

// Where the stand-in's image header keeps what the image check reads.
constexpr uintptr_t peHeader = hostAddress::imageBase + 0x80;
constexpr uintptr_t optionalHeader = peHeader + 24;

TEST_F(HostPresenceTest, everyPartOfTheImageCheckTurnsAForeignProgramAway) {
    struct Case {
        const char* context;
        std::function<void()> spoilHeader;  // after an intact header has passed
    };
    const auto put = [](uintptr_t address, uint32_t value, size_t width) {
        return [=] { std::memcpy(reinterpret_cast<void*>(address), &value, width); };
    };
    const Case cases[] = {
        {"an image based elsewhere", [] { standIn::setLooksLikeHost(false); }},
        {"no MZ signature", put(hostAddress::imageBase, 0x0000, 2)},
        {"PE header offset inside the DOS header", put(hostAddress::imageBase + 0x3C, 0x20, 4)},
        {"PE header offset beyond the first page", put(hostAddress::imageBase + 0x3C, 0x2000, 4)},
        {"no PE signature", put(peHeader, 0x00004D5A, 4)},
        {"an x86-64 image", put(peHeader + 4, 0x8664, 2)},
        {"a PE32+ optional header", put(optionalHeader, 0x020B, 2)},
        {"an image too small to hold the cells", put(optionalHeader + 56, 0x1000, 4)},
        {"an image that ends a byte short of the highest fixed word's end",
         put(optionalHeader + 56, hostAddress::highestEnd - hostAddress::imageBase - 1, 4)},
    };
    // Every export, each command with parameters that would make it write,
    // grow or cut something in the host.
    struct Comment {
        const char* name;
        std::vector<double> numbers;
    };
    const Comment comments[] = {
        {"hvx_set_color", {1, 2, 2, 2, 2}},           {"hvx_get_color", {1, 2, 2, 2, 2}},
        {"hvx_get_position", {1, 3, 4}},              {"hvx_is_flipped", {1, 2, 2, 2, 2}},
        {"hvx_flip_picture", {1}},                    {"hvx_flip_picture", {1, 2, 2, 2, 2}},
        {"hvx_next_frame", {1, 2, 2, 2, 2}},          {"hvx_create_sprite_sheet", {1, 2, 2, 2, 2}},
        {"hvx_destroy_sprite_sheet", {1, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        startAfresh();
        ASSERT_NE(hostLocations.pictureManager, nullptr) << "the intact header passes";
        unloadModule();
        c.spoilHeader();
        loadModule();

        EXPECT_EQ(hostLocations.pictureManager, nullptr) << "no PictureManager location";
        EXPECT_EQ(hostLocations.stateStore, nullptr) << "no StateStore location";
        Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
        standIn::clearCalls();
        for (const Comment& each : comments) {
            EXPECT_FALSE(comment(each.name, each.numbers)) << each.name << " is still answered as the plugin's";
        }
        EXPECT_TRUE(eraseLine({1})) << "the erase line is answered true";
        onInitTitleScreen();
        EXPECT_TRUE(standIn::calls().empty()) << "no host routine is called";
        EXPECT_TRUE(standIn::messageBoxes().empty()) << "nothing is shown";
        EXPECT_TRUE(picture->image != nullptr && !standIn::madeByPlugin(picture->image))
            << "the picture keeps its own image";
        EXPECT_EQ(standIn::stateStore()->variableCount, 0) << "no variable grows";
        EXPECT_EQ(standIn::stateStore()->switchCount, 0) << "no switch grows";
        EXPECT_TRUE(hostSawNothingYet()) << "nothing went wrong in the host";
    }
    startAfresh();
}

// The image check holds the host to the span that the fixed words and
// routines need, not to the stand-in's page-rounded range.
TEST_F(HostPresenceTest, anImageThatEndsExactlyAtTheHighestFixedWordsEndIsTheHost) {
    unloadModule();
    const uint32_t size = hostAddress::highestEnd - hostAddress::imageBase;
    std::memcpy(reinterpret_cast<void*>(optionalHeader + 56), &size, sizeof size);
    loadModule();
    EXPECT_NE(hostLocations.pictureManager, nullptr) << "the PictureManager location is taken";
    EXPECT_NE(hostLocations.stateStore, nullptr) << "the StateStore location is taken";
    startAfresh();
}

// The saved images can only go back into the picture they came from: without
// a PictureManager the entry keeps them, and a later erase line restores.
TEST_F(HostPresenceTest, anEraseLineWithoutAPictureManagerKeepsTheFlipEntry) {
    Picture* picture = standIn::addPicture(5, 3, 2, 3, 2);
    Image* own = picture->image;
    Image* ownSecondary = picture->secondaryImage;
    comment("hvx_flip_picture", {5});
    Image* copy = picture->image;
    ASSERT_TRUE(standIn::madeByPlugin(copy)) << "the picture shows a mirrored copy";

    standIn::setPictureManagerPresent(false);
    standIn::clearCalls();
    EXPECT_TRUE(eraseLine({5})) << "the erase line is answered true";
    EXPECT_EQ(flipTable.count(5), 1u) << "the entry stays while the picture cannot be had";
    EXPECT_EQ(picture->image, copy) << "the picture keeps its copy";
    EXPECT_EQ(standIn::callCount(Routine::destroyImage), 0u) << "nothing is freed";
    EXPECT_EQ(standIn::callCount(Routine::findPicture), 0u) << "no lookup without a PictureManager";

    standIn::setPictureManagerPresent(true);
    EXPECT_TRUE(eraseLine({5})) << "answer";
    EXPECT_EQ(flipTable.count(5), 0u) << "the next erase line with a PictureManager drops the entry";
    EXPECT_TRUE(picture->image == own && picture->secondaryImage == ownSecondary) << "the own images are back";
    EXPECT_EQ(standIn::pluginImageCount(), 0u) << "both copies are freed";
}

}  // namespace
