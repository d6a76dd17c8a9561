#include "common/imageEvidence.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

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
// the table stays small and a lookup is a few comparisons. A plain array,
// not a std::vector: the vector's length errors would link the C++
// runtime's string and formatting code into the DLL (about 95 KB) for a
// table that only ever grows through reserveTracking.
static_assert(std::is_trivially_copyable<Tracked>::value, "entries move with memmove");
Tracked* tracked = nullptr;
size_t trackedCapacity = 0;

Tracked* trackedEnd() {
    return tracked + imageEvidence::trackedCount;
}

// Where the image's entry is or would go; std::less orders any two pointers.
Tracked* placeOf(const Image* image) {
    return std::lower_bound(tracked, trackedEnd(), image, [](const Tracked& entry, const Image* key) {
        return std::less<const Image*>()(entry.image, key);
    });
}

Tracked* find(const Image* image) {
    Tracked* at = placeOf(image);
    return at != trackedEnd() && at->image == image ? at : nullptr;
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

// The fingerprint: sixteen 32-bit lanes in four SSE2 registers, each lane
// taking every sixteenth word of a 64-byte stripe, so that four chains run
// side by side without waiting on each other; the rest of the bytes go in
// zero-padded as one more stripe. Each step (exclusive or, rotate, multiply
// by an odd number) is a one-to-one map of the lane for a given word and of
// the word for a given lane, so a change in any one word always changes its
// lane. Two different mixes of the lanes give the two halves.
constexpr uint32_t prime1 = 2654435761u;
constexpr uint32_t prime2 = 2246822519u;
constexpr uint32_t prime3 = 3266489917u;
constexpr uint32_t prime4 = 668265263u;
constexpr uint32_t prime5 = 374761393u;

constexpr int laneCount = 16;
constexpr size_t stripeBytes = laneCount * sizeof(uint32_t);

inline uint32_t rotateLeft(uint32_t value, int by) {
    return (value << by) | (value >> (32 - by));
}

// Each 32-bit element times the multiplier, modulo 2^32: SSE2 multiplies
// the even elements only, so the odd ones are moved down and back.
inline __m128i times(__m128i value, __m128i multiplier) {
    const __m128i even = _mm_mul_epu32(value, multiplier);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(value, 32), multiplier);
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

inline __m128i mixedIn(__m128i lanes, const uint8_t* words, __m128i multiplier) {
    const __m128i mixed = _mm_xor_si128(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(words)));
    return times(_mm_or_si128(_mm_slli_epi32(mixed, 13), _mm_srli_epi32(mixed, 19)), multiplier);
}

struct Lanes {
    uint32_t lane[laneCount];
};

void absorb(Lanes& lanes, const uint8_t* bytes, size_t count) {
    const __m128i multiplier = _mm_set1_epi32(static_cast<int>(prime1));
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.lane));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.lane + 4));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.lane + 8));
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.lane + 12));
    const auto stripe = [&](const uint8_t* at) {
        a = mixedIn(a, at, multiplier);
        b = mixedIn(b, at + 16, multiplier);
        c = mixedIn(c, at + 32, multiplier);
        d = mixedIn(d, at + 48, multiplier);
    };
    const uint8_t* const end = bytes + count / stripeBytes * stripeBytes;
    for (; bytes != end; bytes += stripeBytes) stripe(bytes);
    if (count % stripeBytes != 0) {
        uint8_t rest[stripeBytes] = {};
        std::memcpy(rest, end, count % stripeBytes);
        stripe(rest);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.lane), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.lane + 4), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.lane + 8), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes.lane + 12), d);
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
    Lanes lanes;
    for (int k = 0; k < laneCount; ++k) lanes.lane[k] = prime4 + static_cast<uint32_t>(k) * prime2;
    lanes.lane[0] += width;
    lanes.lane[1] += height;
    absorb(lanes, image->palette, sizeof image->palette);
    if (image->width > 0 && image->height > 0) {
        absorb(lanes, image->pixels, static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    }
    uint32_t low = width * prime5;
    uint32_t high = height * prime4;
    for (int k = 0; k < laneCount; ++k) {
        low += rotateLeft(lanes.lane[k], k + 1);
        high = (high ^ lanes.lane[k]) * prime3 + prime5;
    }
    return uint64_t{avalanche(high)} << 32 | avalanche(low);
}

void reserveTracking(int32_t count) {
    const size_t wanted = imageEvidence::trackedCount + static_cast<size_t>(count);
    if (trackedCapacity >= wanted) return;
    const size_t capacity = std::max(wanted, 2 * trackedCapacity);
    // Throws std::bad_alloc before anything has changed.
    auto* grown = static_cast<Tracked*>(::operator new(capacity * sizeof(Tracked)));
    if (tracked != nullptr) std::memcpy(grown, tracked, imageEvidence::trackedCount * sizeof(Tracked));
    ::operator delete(tracked);
    tracked = grown;
    trackedCapacity = capacity;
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
    // Callers make room first; should one not have, the room is made here.
    reserveTracking(1);
    Tracked* at = placeOf(image);
    std::memmove(at + 1, at, static_cast<size_t>(trackedEnd() - at) * sizeof(Tracked));
    *at = Tracked{image, nullptr, 0, 0, 0, 1, false};
    ++imageEvidence::trackedCount;
    retake(*at);
}

void untrackImage(const Image* image) {
    Tracked* entry = find(image);
    if (entry == nullptr || --entry->holders > 0) return;
    std::memmove(entry, entry + 1, static_cast<size_t>(trackedEnd() - entry - 1) * sizeof(Tracked));
    --imageEvidence::trackedCount;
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
    ::operator delete(tracked);
    tracked = nullptr;
    trackedCapacity = 0;
    imageEvidence::trackedCount = 0;
}
