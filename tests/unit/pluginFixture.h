// Every plugin test starts from a fresh stand-in host and a freshly loaded
// module, and ends by checking that the host saw nothing go wrong. Beside the
// fixture: the helpers that tests of more than one feature use.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "commandNames.h"
#include "common/hostObjects.h"
#include "effects/flipTable.h"
#include "errorTexts.h"
#include "plugin/exports.h"
#include "plugin/lifecycle.h"
#include "sheets/sheetTable.h"
#include "standInHost.h"

constexpr int32_t int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t int32Min = std::numeric_limits<int32_t>::min();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// What setVariables leaves in every variable.
inline int32_t variableFill() {
    int32_t value;
    std::memset(&value, standIn::arrayFill, sizeof value);
    return value;
}

// --- Records

// Every byte of a picture's record, to tell what a command changed.
inline std::vector<uint8_t> bytesOf(const Picture* picture) {
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(picture);
    return std::vector<uint8_t>(begin, begin + sizeof(Picture));
}

// A field of the Picture record as a byte range, from its name alone.
struct FieldRange {
    const char* name;
    size_t offset;
    size_t size;
};
#define pictureField(member) FieldRange{#member, offsetof(Picture, member), sizeof(Picture::member)}

// Offsets outside the allowed fields whose byte differs, as readable text;
// empty when only allowed fields changed.
inline std::string changedOutside(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                                  const std::vector<FieldRange>& allowed) {
    std::ostringstream changed;
    for (size_t i = 0; i < before.size(); ++i) {
        bool inAllowed = false;
        for (const FieldRange& range : allowed) {
            inAllowed = inAllowed || (i >= range.offset && i < range.offset + range.size);
        }
        if (!inAllowed && before[i] != after[i]) changed << " 0x" << std::hex << i;
    }
    return changed.str();
}

// --- Images and pixels

// An image's pixels, row after row, with its size.
struct Raster {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// What the image holds now; empty for a missing image.
inline Raster rasterOf(const Image* image) {
    if (image == nullptr) return {};
    return Raster{image->width, image->height, standIn::pixels(image)};
}

// A host-owned image holding the raster's pixels.
inline Image* hostImageOf(const Raster& raster) {
    Image* image = standIn::newHostImage(raster.width, raster.height);
    standIn::setPixels(image, raster.pixels);
    return image;
}

inline std::vector<uint8_t> paletteOf(const Image* image) {
    return std::vector<uint8_t>(image->palette, image->palette + sizeof image->palette);
}

// drawImage worked out for each destination pixel on its own: the rectangle
// of source from (sourceX, sourceY), width x height (-1 for the source's
// whole width or height), lands at (x, y); a pixel is drawn when both its
// places lie inside their images and it is not the transparent index. Rows
// and columns are visited in the plain loop's order and the source is read as
// it is at that moment, so it may be the destination itself.
inline void drawModel(Raster& destination, int32_t x, int32_t y, const Raster& source, int32_t sourceX,
                      int32_t sourceY, int32_t width, int32_t height, int32_t transparent) {
    if (width == -1) width = source.width;
    if (height == -1) height = source.height;
    for (int64_t toY = 0; toY < destination.height; ++toY) {
        for (int64_t toX = 0; toX < destination.width; ++toX) {
            const int64_t c = toX - x, r = toY - y;
            if (c < 0 || r < 0 || c >= width || r >= height) continue;
            const int64_t fromX = sourceX + c, fromY = sourceY + r;
            if (fromX < 0 || fromY < 0 || fromX >= source.width || fromY >= source.height) continue;
            const uint8_t value = source.pixels[fromY * source.width + fromX];
            if (value != transparent) destination.pixels[toY * destination.width + toX] = value;
        }
    }
}

// Row after row, each row read right to left.
inline std::vector<uint8_t> mirrored(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> result(pixels.size());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) result[y * width + x] = pixels[y * width + (width - 1 - x)];
    }
    return result;
}

// The rows in the opposite order.
inline std::vector<uint8_t> upsideDown(const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> result(pixels.size());
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) result[y * width + x] = pixels[(height - 1 - y) * width + x];
    }
    return result;
}

// Whether two images' pixels (rows width apart) are the same; on a difference,
// how many differ and where the first one is.
inline ::testing::AssertionResult samePixels(const std::vector<uint8_t>& actual,
                                             const std::vector<uint8_t>& expected, int32_t width) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << actual.size() << " pixels, expected " << expected.size();
    }
    size_t differing = 0, first = 0;
    for (size_t k = 0; k < actual.size(); ++k) {
        if (actual[k] != expected[k] && differing++ == 0) first = k;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ, the first at (" << first % width << "," << first / width << "): "
           << int{actual[first]} << " instead of " << int{expected[first]};
}

// --- What the plugin holds and what the host saw

// The picture's sheet entry; null when it has none.
inline const SpriteSheet* sheetFor(int32_t pictureNumber) {
    const auto entry = sheetTable.find(pictureNumber);
    return entry == sheetTable.end() ? nullptr : &entry->second;
}

// The images handed to destroyImage since the log was last cleared, in order.
inline std::vector<uint32_t> destroyedImages() {
    std::vector<uint32_t> result;
    for (const standIn::Call& call : standIn::callsTo(standIn::Routine::destroyImage)) {
        result.push_back(call.arguments[0]);
    }
    return result;
}

// The one error box a command showed: its text, and the title and style of
// every box the plugin shows.
inline void expectOneErrorBox(const std::string& text) {
    const auto& boxes = standIn::messageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << "exactly one error box";
    EXPECT_EQ(boxes[0].text, text) << "the box's text, as it stands";
    EXPECT_EQ(boxes[0].title, standIn::errorBoxTitle) << "the box's title";
    EXPECT_EQ(boxes[0].style, standIn::errorBoxStyle) << "OK button with the stop icon";
}

// Whether the stand-in has seen nothing go wrong so far, guards checked now;
// otherwise the first thing it saw. The fixture checks the same at the end;
// asking within a loop names the row or round that did it.
inline ::testing::AssertionResult hostSawNothingYet() {
    standIn::checkGuards();
    if (standIn::violations().empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the stand-in saw " << standIn::violations().front();
}

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        standIn::install();
        loadModule();
    }

    void TearDown() override {
        standIn::checkGuards();
        for (const std::string& violation : standIn::violations()) {
            ADD_FAILURE() << "stand-in host saw: " << violation;
        }
        unloadModule();
        standIn::reset();
    }

    // Starts over within a test, as SetUp does: the module unloaded, a fresh
    // stand-in host, the module loaded again. What the host saw until now is
    // forgotten, so a row that does this checks hostSawNothingYet first.
    static void startAfresh() {
        unloadModule();
        standIn::install();
        loadModule();
    }

    // Hands a comment to the plugin as the host would and gives its answer.
    static bool comment(const std::string& name, const std::vector<double>& numbers = {}) {
        return onComment(nullptr, standIn::makeComment(name, numbers));
    }

    static bool eraseLine(const std::vector<int32_t>& parameters) {
        return onEventCommand(standIn::makeScriptLine(standIn::erasePictureCode, parameters));
    }

    // What hvx_is_flipped (or another reader of a switch) writes for the
    // picture, asked into switch 1 (which is made if the store has no switch
    // yet).
    static bool flippedPerHost(int32_t pictureNumber, const char* reader = "hvx_is_flipped") {
        StateStore* store = standIn::stateStore();
        if (store->switchCount < 1) standIn::setSwitches(1);
        store->switches[0] = standIn::arrayFill;
        comment(reader, {static_cast<double>(pictureNumber), 1});
        return store->switches[0] == 1;
    }
};
