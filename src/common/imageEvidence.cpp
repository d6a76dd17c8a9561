#include "common/imageEvidence.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace {

struct Tracked {
    const Image* image;
    // The evidence, as the plugin last left the image.
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
    uint64_t fingerprint;
    int32_t holders;
    // Found not as left before a write of the plugin's: the image is the
    // game's now, and a write of the plugin's into it must not make it look
    // like the plugin's again.
    bool lost;
};

// Sorted by image address: a flip keeps at most two images per picture, so
// the table stays small and a lookup is a few comparisons.
std::vector<Tracked> tracked;

// Where the image's entry is or would go; std::less orders any two pointers.
std::vector<Tracked>::iterator placeOf(const Image* image) {
    return std::lower_bound(tracked.begin(), tracked.end(), image, [](const Tracked& entry, const Image* key) {
        return std::less<const Image*>()(entry.image, key);
    });
}

Tracked* find(const Image* image) {
    const auto at = placeOf(image);
    return at != tracked.end() && at->image == image ? &*at : nullptr;
}

void retake(Tracked& entry) {
    entry.pixels = entry.image->pixels;
    entry.width = entry.image->width;
    entry.height = entry.image->height;
    entry.fingerprint = imageFingerprint(entry.image);
}

// The cheap parts first: most images the game shows differ in them.
bool matches(const Tracked& entry) {
    const Image* image = entry.image;
    return image->pixels == entry.pixels && image->width == entry.width && image->height == entry.height &&
           imageFingerprint(image) == entry.fingerprint;
}

// The fingerprint: four 32-bit lanes, each taking every fourth word of a
// 16-byte stripe (multiply, rotate, multiply), so that the lanes run side by
// side; the rest of the bytes go in zero-padded as one more stripe. Two
// different mixes of the lanes give the two halves.
constexpr uint32_t prime1 = 2654435761u;
constexpr uint32_t prime2 = 2246822519u;
constexpr uint32_t prime3 = 3266489917u;
constexpr uint32_t prime4 = 668265263u;
constexpr uint32_t prime5 = 374761393u;

inline uint32_t rotateLeft(uint32_t value, int by) {
    return (value << by) | (value >> (32 - by));
}

inline uint32_t mixIn(uint32_t lane, uint32_t word) {
    return rotateLeft(lane + word * prime2, 13) * prime1;
}

inline uint32_t wordAt(const uint8_t* bytes) {
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

struct Lanes {
    uint32_t lane[4];
};

void absorb(Lanes& lanes, const uint8_t* bytes, size_t count) {
    const uint8_t* const end = bytes + count / 16 * 16;
    uint32_t a = lanes.lane[0], b = lanes.lane[1], c = lanes.lane[2], d = lanes.lane[3];
    for (; bytes != end; bytes += 16) {
        a = mixIn(a, wordAt(bytes));
        b = mixIn(b, wordAt(bytes + 4));
        c = mixIn(c, wordAt(bytes + 8));
        d = mixIn(d, wordAt(bytes + 12));
    }
    if (count % 16 != 0) {
        uint8_t stripe[16] = {};
        std::memcpy(stripe, end, count % 16);
        a = mixIn(a, wordAt(stripe));
        b = mixIn(b, wordAt(stripe + 4));
        c = mixIn(c, wordAt(stripe + 8));
        d = mixIn(d, wordAt(stripe + 12));
    }
    lanes = Lanes{{a, b, c, d}};
}

uint32_t avalanche(uint32_t value) {
    value ^= value >> 15;
    value *= prime2;
    value ^= value >> 13;
    value *= prime3;
    value ^= value >> 16;
    return value;
}

}  // namespace

uint64_t imageFingerprint(const Image* image) {
    const auto width = static_cast<uint32_t>(image->width);
    const auto height = static_cast<uint32_t>(image->height);
    Lanes lanes{{prime1 + prime2 + width, prime2 + height, prime3, prime4 - prime1}};
    absorb(lanes, image->palette, sizeof image->palette);
    if (image->width > 0 && image->height > 0) {
        absorb(lanes, image->pixels, static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    }
    const uint32_t* lane = lanes.lane;
    const uint32_t low = avalanche(rotateLeft(lane[0], 1) + rotateLeft(lane[1], 7) + rotateLeft(lane[2], 12) +
                                   rotateLeft(lane[3], 18) + width * prime5);
    const uint32_t high = avalanche((lane[0] ^ rotateLeft(lane[1], 18)) + (lane[2] ^ rotateLeft(lane[3], 7)) * prime5 +
                                    height * prime4);
    return uint64_t{high} << 32 | low;
}

void reserveTracking(int32_t count) {
    const size_t wanted = tracked.size() + static_cast<size_t>(count);
    if (tracked.capacity() < wanted) tracked.reserve(std::max(wanted, 2 * tracked.capacity()));
}

void trackImage(const Image* image) {
    if (image == nullptr) return;
    if (Tracked* entry = find(image)) {
        // A stale entry still names this address; the image there now is a
        // new one of the plugin's.
        ++entry->holders;
        entry->lost = false;
        retake(*entry);
        return;
    }
    Tracked& entry = *tracked.insert(placeOf(image), Tracked{image, nullptr, 0, 0, 0, 1, false});
    imageEvidence::trackedCount = tracked.size();
    retake(entry);
}

void untrackImage(const Image* image) {
    Tracked* entry = find(image);
    if (entry == nullptr || --entry->holders > 0) return;
    tracked.erase(tracked.begin() + (entry - tracked.data()));
    imageEvidence::trackedCount = tracked.size();
}

bool isAsLeft(const Image* image) {
    const Tracked* entry = find(image);
    return entry != nullptr && !entry->lost && matches(*entry);
}

namespace imageEvidence {

size_t trackedCount = 0;

void aboutToWriteTracked(const Image* image) {
    Tracked* entry = find(image);
    if (entry != nullptr && !entry->lost && !matches(*entry)) entry->lost = true;
}

void noteWriteTracked(const Image* image) {
    Tracked* entry = find(image);
    if (entry != nullptr && !entry->lost) retake(*entry);
}

}  // namespace imageEvidence

void forgetTrackedImages() {
    std::vector<Tracked>().swap(tracked);
    imageEvidence::trackedCount = 0;
}
