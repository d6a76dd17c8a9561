// The plugin without its host: a program image that is not the host's, and an
// erase line while the host holds no PictureManager.
#include <cstdint>
#include <cstring>

#include "effects/flipTable.h"
#include "host/hostRoutines.h"
#include "pluginFixture.h"

namespace {

using standIn::Routine;

class HostPresenceTest : public PluginTest {};

// Where the stand-in's image header keeps what the image check reads.
constexpr uintptr_t peHeader = hostAddress::imageBase + 0x80;
constexpr uintptr_t optionalHeader = peHeader + 24;

void put(uintptr_t address, uint32_t value, size_t width) {
    std::memcpy(reinterpret_cast<void*>(address), &value, width);
}

TEST_F(HostPresenceTest, everyPartOfTheImageCheckTurnsAForeignProgramAway) {
    struct Case {
        const char* context;
        uintptr_t address;
        uint32_t value;
        size_t width;
    };
    const Case cases[] = {
        {"no MZ signature", hostAddress::imageBase, 0x0000, 2},
        {"PE header offset inside the DOS header", hostAddress::imageBase + 0x3C, 0x20, 4},
        {"PE header offset beyond the first page", hostAddress::imageBase + 0x3C, 0x2000, 4},
        {"no PE signature", peHeader, 0x00004D5A, 4},
        {"an x86-64 image", peHeader + 4, 0x8664, 2},
        {"a PE32+ optional header", optionalHeader, 0x020B, 2},
        {"an image too small to hold the cells", optionalHeader + 56, 0x1000, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.context);
        unloadModule();
        standIn::install();  // an intact header first
        loadModule();
        ASSERT_NE(hostLocations.pictureManager, nullptr) << "the intact header passes";
        unloadModule();

        put(c.address, c.value, c.width);
        loadModule();
        EXPECT_EQ(hostLocations.pictureManager, nullptr) << "no PictureManager location";
        EXPECT_EQ(hostLocations.stateStore, nullptr) << "no StateStore location";
        Picture* picture = standIn::addPicture(1, 4, 4, 4, 4);
        standIn::clearCalls();
        EXPECT_FALSE(comment("hvx_flip_picture", {1})) << "still the plugin's command";
        EXPECT_FALSE(comment("hvx_get_position", {1, 3, 4})) << "still the plugin's command";
        EXPECT_TRUE(standIn::calls().empty()) << "no host routine is called";
        EXPECT_TRUE(picture->image != nullptr && !standIn::madeByPlugin(picture->image))
            << "the picture keeps its own image";
        EXPECT_EQ(standIn::stateStore()->variableCount, 0) << "no variable grows";
    }
    unloadModule();
    standIn::install();
    loadModule();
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
    EXPECT_TRUE(isFlipped(5)) << "the entry stays while the picture cannot be had";
    EXPECT_EQ(picture->image, copy) << "the picture keeps its copy";
    EXPECT_EQ(standIn::callCount(Routine::destroyImage), 0u) << "nothing is freed";
    EXPECT_EQ(standIn::callCount(Routine::findPicture), 0u) << "no lookup without a PictureManager";

    standIn::setPictureManagerPresent(true);
    EXPECT_TRUE(eraseLine({5})) << "answer";
    EXPECT_FALSE(isFlipped(5)) << "the next erase line with a PictureManager drops the entry";
    EXPECT_TRUE(picture->image == own && picture->secondaryImage == ownSecondary) << "the own images are back";
    EXPECT_EQ(standIn::pluginImageCount(), 0u) << "both copies are freed";
}

}  // namespace
