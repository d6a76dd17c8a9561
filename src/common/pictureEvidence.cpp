#include "common/pictureEvidence.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// One slot as the plugin last left it; a null image is an empty slot.
struct SlotEvidence {
    const Image* image;
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
    uint8_t maskFlag;
    uint64_t pixelPrint;
    uint64_t palettePrint;
};

struct Record {
    const Picture* picture;
    EvidenceStamp stamp;
    int32_t holders;
    SlotEvidence slots[2];
};

// A plain array, not a std::vector: the vector's length errors would link
// the C++ runtime's string and formatting code into the DLL (about 95 KB).
// It holds one record per picture with entries, so a look through it is a
// few comparisons.
static_assert(std::is_trivially_copyable<Record>::value, "records move with memcpy");
Record* records = nullptr;
size_t recordCount = 0;
size_t recordCapacity = 0;
// Never reused: a stamp once forgotten names nothing for good.
EvidenceStamp lastStamp = noEvidence;

Record* recordOf(const Picture* picture) {
    for (size_t k = 0; k < recordCount; ++k) {
        if (records[k].picture == picture) return &records[k];
    }
    return nullptr;
}

Record* recordStamped(EvidenceStamp stamp) {
    if (stamp == noEvidence) return nullptr;
    for (size_t k = 0; k < recordCount; ++k) {
        if (records[k].stamp == stamp) return &records[k];
    }
    return nullptr;
}

void forget(Record* record) {
    *record = records[--recordCount];
}

Image* const* slotsOf(const Picture* picture) {
    return &picture->image;
}

SlotEvidence evidenceOf(const Image* image) {
    if (image == nullptr) return SlotEvidence{};
    return SlotEvidence{image,         image->pixels,           image->width,
                        image->height, image->maskFlag,         pixelFingerprint(image),
                        paletteFingerprint(image)};
}

// The cheap parts first: most images the game shows differ in them.
bool matches(const SlotEvidence& left, const Image* image) {
    if (image != left.image) return false;
    if (image == nullptr) return true;
    return image->pixels == left.pixels && image->width == left.width && image->height == left.height &&
           image->maskFlag == left.maskFlag && paletteFingerprint(image) == left.palettePrint &&
           pixelFingerprint(image) == left.pixelPrint;
}

bool slotsMatch(const Record& record, const Picture* picture) {
    if (!matches(record.slots[0], picture->image)) return false;
    // One image in both slots, as left: nothing more to hash.
    if (picture->secondaryImage == picture->image && record.slots[1].image == record.slots[0].image) return true;
    return matches(record.slots[1], picture->secondaryImage);
}

// The fingerprint: sixteen 32-bit lanes in four SSE2 registers, each lane
// taking every sixteenth word of a 64-byte stripe, so that four chains run
// side by side without waiting on each other; the rest of the bytes go in
// zero-padded as one more stripe. Each step (exclusive or, rotate, multiply
// by an odd number) is a one-to-one map of the lane for a given word and of
// the word for a given lane, so a change in any one word always changes its
// lane; and a chain takes its words in order, so words that change places
// change it too. Two different mixes of the lanes give the two halves.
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

Lanes seededLanes(uint32_t first, uint32_t second) {
    Lanes lanes;
    for (int k = 0; k < laneCount; ++k) lanes.lane[k] = prime4 + static_cast<uint32_t>(k) * prime2;
    lanes.lane[0] += first;
    lanes.lane[1] += second;
    return lanes;
}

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

uint64_t digest(const Lanes& lanes, uint32_t first, uint32_t second) {
    uint32_t low = first * prime5;
    uint32_t high = second * prime4;
    for (int k = 0; k < laneCount; ++k) {
        low += rotateLeft(lanes.lane[k], k + 1);
        high = (high ^ lanes.lane[k]) * prime3 + prime5;
    }
    return uint64_t{avalanche(high)} << 32 | avalanche(low);
}

}  // namespace

uint64_t pixelFingerprint(const Image* image) {
    const auto width = static_cast<uint32_t>(image->width);
    const auto height = static_cast<uint32_t>(image->height);
    Lanes lanes = seededLanes(width, height);
    if (image->width > 0 && image->height > 0) {
        absorb(lanes, image->pixels, static_cast<size_t>(image->width) * static_cast<size_t>(image->height));
    }
    return digest(lanes, width, height);
}

uint64_t paletteFingerprint(const Image* image) {
    Lanes lanes = seededLanes(0, 0);
    absorb(lanes, image->palette, sizeof image->palette);
    return digest(lanes, 0, 0);
}

EvidenceStamp judgePicture(const Picture* picture) {
    Record* record = recordOf(picture);
    if (record == nullptr) return noEvidence;
    if (slotsMatch(*record, picture)) return record->stamp;
    forget(record);
    return noEvidence;
}

void reserveEvidence() {
    if (recordCapacity > recordCount) return;
    const size_t capacity = recordCapacity == 0 ? 8 : 2 * recordCapacity;
    // Throws std::bad_alloc before anything has changed.
    auto* grown = static_cast<Record*>(::operator new(capacity * sizeof(Record)));
    if (records != nullptr) std::memcpy(grown, records, recordCount * sizeof(Record));
    ::operator delete(records);
    records = grown;
    recordCapacity = capacity;
}

EvidenceStamp holdEvidence(const Picture* picture) {
    if (judgePicture(picture) != noEvidence) {
        Record* record = recordOf(picture);
        ++record->holders;
        return record->stamp;
    }
    // Callers make room first; should one not have, the room is made here.
    reserveEvidence();
    Record& record = records[recordCount++];
    record = Record{picture, ++lastStamp, 1, {}};
    Image* const* slots = slotsOf(picture);
    for (int k = 0; k < 2; ++k) record.slots[k] = evidenceOf(slots[k]);
    return record.stamp;
}

void releaseEvidence(EvidenceStamp stamp) {
    Record* record = recordStamped(stamp);
    if (record != nullptr && --record->holders == 0) forget(record);
}

void retakeEvidence(const Picture* picture, EvidenceStamp stamp) {
    Record* record = recordStamped(stamp);
    if (record == nullptr) return;
    Image* const* slots = slotsOf(picture);
    record->slots[0] = evidenceOf(slots[0]);
    record->slots[1] = slots[1] == slots[0] ? record->slots[0] : evidenceOf(slots[1]);
}

void retakeFirstPixels(const Picture* picture, EvidenceStamp stamp) {
    Record* record = recordStamped(stamp);
    if (record == nullptr || picture->image == nullptr) return;
    record->slots[0].pixelPrint = pixelFingerprint(picture->image);
    if (picture->secondaryImage == picture->image) record->slots[1].pixelPrint = record->slots[0].pixelPrint;
}

void forgetEvidence() {
    ::operator delete(records);
    records = nullptr;
    recordCount = 0;
    recordCapacity = 0;
}
