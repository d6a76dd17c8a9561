#include "common/pictureEvidence.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>

#include "pixels/pixelKernels.h"

namespace {

// One slot as the plugin last left it; a null image is an empty slot.
struct SlotEvidence {
    const Image* image;
    const uint8_t* pixels;
    int32_t width;
    int32_t height;
    uint8_t maskFlag;
    uint64_t pixelPrint;
    uint8_t palette[sizeof(Image::palette)];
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
    SlotEvidence evidence{};
    if (image == nullptr) return evidence;
    evidence = SlotEvidence{image,           image->pixels,           image->width, image->height,
                            image->maskFlag, pixelFingerprint(image), {}};
    std::memcpy(evidence.palette, image->palette, sizeof evidence.palette);
    return evidence;
}

// The cheap parts first: most images the game shows differ in them.
bool sameRecord(const SlotEvidence& left, const Image* image) {
    if (image != left.image) return false;
    return image == nullptr || (image->pixels == left.pixels && image->width == left.width &&
                                image->height == left.height && image->maskFlag == left.maskFlag);
}

bool samePrints(const SlotEvidence& left, const Image* image) {
    return image == nullptr ||
           (std::memcmp(image->palette, left.palette, sizeof left.palette) == 0 &&
            pixelFingerprint(image) == left.pixelPrint);
}

bool slotsMatch(const Record& record, const Picture* picture) {
    if (!sameRecord(record.slots[0], picture->image) || !sameRecord(record.slots[1], picture->secondaryImage)) {
        return false;
    }
    // One image in both slots, as left: one to hash. Otherwise the second
    // slot first, so that the first slot's pixels, which a frame step writes
    // next, are the ones the cache holds.
    const bool shared = picture->secondaryImage == picture->image;
    if (!shared && !samePrints(record.slots[1], picture->secondaryImage)) return false;
    return samePrints(record.slots[0], picture->image);
}

// The fingerprint: the bytes go through the table's lanes of
// FingerprintLanes (pixels/pixelKernels.h, 64 or 128), one multiply per lane
// for each stripe, and the
// rest of the bytes after the last whole stripe go in zero-padded as one
// more stripe. Every step there is one-to-one in the lane for a given word
// and in the word for a given lane, so a change in any one 32-bit word (one
// or two 16-bit words, of one or two lanes) leaves its lanes different at the
// end; the lanes, read as 32-bit words, then enter the low half of the
// digest each through a one-to-one map of its own (a rotation) added to the
// others, and the avalanche is one-to-one too, so the
// fingerprint differs. A lane takes its words in order, through a multiply between each
// two, so words that change places change it as well, as do rows swapped or
// an image turned upside down. The high half weighs the lanes another way.
constexpr uint32_t prime2 = 2246822519u;
constexpr uint32_t prime3 = 3266489917u;
constexpr uint32_t prime4 = 668265263u;
constexpr uint32_t prime5 = 374761393u;

constexpr int wordCount = int(fingerprintLaneCapacity) / 2;

inline uint32_t rotateLeft(uint32_t value, int by) {
    return (value << by) | (value >> (32 - by));
}

struct Words {
    uint32_t word[wordCount];
};
static_assert(sizeof(Words) == sizeof(FingerprintLanes), "the lanes read as 32-bit words");

constexpr Words seeds = [] {
    Words words{};
    for (int k = 0; k < wordCount; ++k) words.word[k] = prime4 + static_cast<uint32_t>(k) * prime2;
    return words;
}();

FingerprintLanes seededLanes(uint32_t first, uint32_t second) {
    Words words = seeds;
    words.word[0] += first;
    words.word[1] += second;
    FingerprintLanes lanes;
    std::memcpy(&lanes, &words, sizeof lanes);
    return lanes;
}

// The bytes after the whole stripes, zero-padded.
void absorbRest(FingerprintLanes& lanes, const uint8_t* bytes, size_t count) {
    const size_t rest = count % pixelKernels().fingerprintStripeBytes;
    if (rest == 0) return;
    uint8_t stripe[wideStripeBytes] = {};
    std::memcpy(stripe, bytes + (count - rest), rest);
    pixelKernels().absorbStripes(lanes, stripe, 1);
}

uint32_t avalanche(uint32_t value) {
    value ^= value >> 15;
    value *= prime2;
    value ^= value >> 13;
    value *= prime3;
    value ^= value >> 16;
    return value;
}

// The weights of the digest's high half, odd numbers of 16 bits, one a lane.
struct Weights {
    uint16_t lane[fingerprintLaneCapacity];
};
constexpr Weights highWeights = [] {
    Weights weights{};
    for (size_t k = 0; k < fingerprintLaneCapacity; ++k) {
        weights.lane[k] = static_cast<uint16_t>((prime2 + static_cast<uint32_t>(k) * prime4) >> 16 | 1);
    }
    return weights;
}();

// The lanes read as 32-bit words, vectors of four (eight vectors for 64
// lanes, sixteen for 128). Each word enters the low half through a rotation
// (vector i, word k: i + 8k + 1 bits, modulo 32: each amount once for 64
// lanes, twice for 128, so that words differing in the same bit seldom
// cancel) added to the others' terms; the high half weighs each lane by an
// odd number of its own instead, modulo 2^16, which is one-to-one in the
// lane too. Sums, not a chain, and in SSE2, which every build is for, so
// that the digest costs little beside a small image (a step at 64x64 takes
// three).
template <int vectors>
uint64_t digestOf(const FingerprintLanes& lanes, uint32_t first, uint32_t second) {
    __m128i lowSum = _mm_setzero_si128(), highSum = _mm_setzero_si128();
#pragma GCC unroll 16
    for (int i = 0; i < vectors; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes.lane + 8 * i));
        const __m128i weight = _mm_loadu_si128(reinterpret_cast<const __m128i*>(highWeights.lane + 8 * i));
        lowSum = _mm_add_epi32(lowSum, _mm_or_si128(_mm_slli_epi32(v, i), _mm_srli_epi32(v, 32 - i)));
        highSum = _mm_add_epi32(highSum, _mm_mullo_epi16(v, weight));
    }
    uint32_t lows[4], highs[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lows), lowSum);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(highs), highSum);
    uint32_t low = first * prime5;
    uint32_t high = second * prime4;
    for (int k = 0; k < 4; ++k) {
        low += rotateLeft(lows[k], 8 * k + 1);
        high += highs[k] * (prime3 + 2 * static_cast<uint32_t>(k) * prime5);
    }
    return uint64_t{avalanche(high ^ rotateLeft(low, 16))} << 32 | avalanche(low);
}

// The table's lanes, eight to a vector.
uint64_t digest(const FingerprintLanes& lanes, uint32_t first, uint32_t second) {
    return pixelKernels().fingerprintStripeBytes == wideStripeBytes ? digestOf<16>(lanes, first, second)
                                                                   : digestOf<8>(lanes, first, second);
}

size_t pixelBytes(const Image* image) {
    if (image->width <= 0 || image->height <= 0) return 0;
    return static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
}

}  // namespace

FingerprintLanes pixelLanesFor(const Image* image) {
    return seededLanes(static_cast<uint32_t>(image->width), static_cast<uint32_t>(image->height));
}

uint64_t pixelFingerprintFrom(const Image* image, FingerprintLanes lanes) {
    absorbRest(lanes, image->pixels, pixelBytes(image));
    return digest(lanes, static_cast<uint32_t>(image->width), static_cast<uint32_t>(image->height));
}

uint64_t pixelFingerprint(const Image* image) {
    FingerprintLanes lanes = pixelLanesFor(image);
    const size_t count = pixelBytes(image);
    pixelKernels().absorbStripes(lanes, image->pixels, count / pixelKernels().fingerprintStripeBytes);
    return pixelFingerprintFrom(image, lanes);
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

void retakeFirstPixels(const Picture* picture, EvidenceStamp stamp, uint64_t firstPixelPrint) {
    Record* record = recordStamped(stamp);
    if (record == nullptr || picture->image == nullptr) return;
    record->slots[0].pixelPrint = firstPixelPrint;
    if (picture->secondaryImage == picture->image) record->slots[1].pixelPrint = firstPixelPrint;
}

void forgetEvidence() {
    ::operator delete(records);
    records = nullptr;
    recordCount = 0;
    recordCapacity = 0;
}
