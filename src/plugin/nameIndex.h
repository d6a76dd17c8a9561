// Finds a text among a fixed set of names at the same small cost whatever
// the name's place in the set and however many names there are: a perfect
// hash, built while compiling, picks the one name the text can be, and one
// comparison of the whole text decides. Nothing is allocated. Its own header
// so that a test can index a set of names the plugin does not have yet.
#pragma once

#include <emmintrin.h>

#include <array>
#include <cstddef>
#include <cstdint>

// Why a set of names cannot be indexed; `none` when it can.
enum class NameIndexFault : uint8_t {
    none,
    nameTooShort,           // under two bytes: too few to hash
    nameTooLong,            // longer than the window less its terminator
    sameNameTwice,
    noDistinguishingBytes,  // no two byte positions that, with the length, tell every name apart
    noPerfectHash,          // no multiplier tried spreads the names over the slots without a collision
};

constexpr size_t lengthOf(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

template <size_t count>
constexpr size_t longestOf(const std::array<const char*, count>& names) {
    size_t longest = 0;
    for (const char* name : names) {
        if (lengthOf(name) > longest) longest = lengthOf(name);
    }
    return longest;
}

// `window` is how many bytes of a text are read, wherever its terminator is:
// the longest name and one byte for its terminator. They are read as two
// 16-byte vectors, the first at the text's start, the second ending at the
// window's end, so the window is 16 to 31 bytes (bit `window` of a 32-bit
// mask stands for "no terminator in the window").
template <size_t count, size_t window>
struct NameIndex {
    static_assert(window >= 16 && window <= 31, "the longest name must be 15 to 30 bytes long");
    static_assert(count < 255, "a slot holds a name's position in one byte");

    // At least four slots per name, so that a multiplier without collisions
    // is found within a few tries.
    static constexpr unsigned slotBits = [] {
        unsigned bits = 4;
        while ((size_t(1) << bits) < 4 * count) ++bits;
        return bits;
    }();
    static constexpr uint8_t emptySlot = 0xFF;

    NameIndexFault fault = NameIndexFault::none;
    // Byte positions hashed with the length; below the shortest name's
    // length, so a name's hash depends on nothing behind its terminator.
    uint8_t firstByte = 0, secondByte = 0;
    uint32_t multiplier = 0;
    uint8_t slots[size_t(1) << slotBits] = {};  // the position of a name in the set, or emptySlot
    alignas(32) char spellings[count][32] = {};  // each name, padded with zeros, in one cache line
};

// The hash of a text of the given length whose bytes at the two positions
// are a and b.
constexpr uint32_t nameKey(size_t length, unsigned char a, unsigned char b) {
    return uint32_t(length) | uint32_t(a) << 8 | uint32_t(b) << 16;
}
constexpr uint32_t slotOf(uint32_t key, uint32_t multiplier, unsigned slotBits) {
    return uint32_t(key * multiplier) >> (32 - slotBits);
}

// The index of the names, each as given; `fault` says whether it could be built.
template <size_t window, size_t count>
constexpr NameIndex<count, window> makeNameIndex(const std::array<const char*, count>& names) {
    using Index = NameIndex<count, window>;
    Index index{};
    size_t shortest = window;
    for (size_t k = 0; k < count; ++k) {
        const size_t length = lengthOf(names[k]);
        if (length >= window) {
            index.fault = NameIndexFault::nameTooLong;
            return index;
        }
        if (length < shortest) shortest = length;
        for (size_t i = 0; i < length; ++i) index.spellings[k][i] = names[k][i];
    }
    if (shortest < 2) {
        index.fault = NameIndexFault::nameTooShort;
        return index;
    }
    for (size_t k = 0; k < count; ++k) {
        for (size_t l = k + 1; l < count; ++l) {
            bool same = true;
            for (size_t i = 0; i < window && same; ++i) same = index.spellings[k][i] == index.spellings[l][i];
            if (same) {
                index.fault = NameIndexFault::sameNameTwice;
                return index;
            }
        }
    }
    auto keyOf = [&](size_t k) {
        return nameKey(lengthOf(names[k]), static_cast<unsigned char>(names[k][index.firstByte]),
                       static_cast<unsigned char>(names[k][index.secondByte]));
    };
    auto keysDistinct = [&] {
        for (size_t k = 0; k < count; ++k) {
            for (size_t l = k + 1; l < count; ++l) {
                if (keyOf(k) == keyOf(l)) return false;
            }
        }
        return true;
    };

    bool distinguished = false;
    for (size_t first = 0; first < shortest && !distinguished; ++first) {
        for (size_t second = first + 1; second < shortest && !distinguished; ++second) {
            index.firstByte = static_cast<uint8_t>(first);
            index.secondByte = static_cast<uint8_t>(second);
            distinguished = keysDistinct();
        }
    }
    if (!distinguished) {
        index.fault = NameIndexFault::noDistinguishingBytes;
        return index;
    }

    // Multipliers from a fixed sequence, the first that puts every name in a
    // slot of its own.
    uint32_t candidate = 0x9E3779B9u;
    for (int attempt = 0; attempt < 1024; ++attempt, candidate = candidate * 1664525u + 1013904223u) {
        index.multiplier = candidate | 1u;
        for (uint8_t& slot : index.slots) slot = Index::emptySlot;
        bool collided = false;
        for (size_t k = 0; k < count && !collided; ++k) {
            uint8_t& slot = index.slots[slotOf(keyOf(k), index.multiplier, Index::slotBits)];
            collided = slot != Index::emptySlot;
            slot = static_cast<uint8_t>(k);
        }
        if (!collided) return index;
    }
    index.fault = NameIndexFault::noPerfectHash;
    return index;
}

// The position in the set of the name the text spells exactly (the same bytes,
// then a terminator), or -1. Reads the first `window` bytes of the text,
// whatever they hold, and no more.
template <size_t count, size_t window>
int findName(const NameIndex<count, window>& index, const char* text) {
    constexpr size_t tailStart = window - 16;
    auto load = [](const char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // One bit per byte of the window, head and tail overlapping.
    auto windowMask = [](__m128i headBytes, __m128i tailBytes) {
        return uint32_t(_mm_movemask_epi8(headBytes)) | uint32_t(_mm_movemask_epi8(tailBytes)) << tailStart;
    };
    const __m128i head = load(text), tail = load(text + tailStart);
    const __m128i zero = _mm_setzero_si128();
    const uint32_t terminators = windowMask(_mm_cmpeq_epi8(head, zero), _mm_cmpeq_epi8(tail, zero));
    const uint32_t length = uint32_t(__builtin_ctz(terminators | 1u << window));
    if (length == window) return -1;  // longer than every name

    const uint32_t key = nameKey(length, static_cast<unsigned char>(text[index.firstByte]),
                                 static_cast<unsigned char>(text[index.secondByte]));
    const uint8_t slot = index.slots[slotOf(key, index.multiplier, index.slotBits)];
    if (slot == index.emptySlot) return -1;
    // The text is that name when every byte up to its terminator is the
    // name's, the name's padding zero standing against the terminator.
    const char* spelling = index.spellings[slot];
    const uint32_t same =
        windowMask(_mm_cmpeq_epi8(head, load(spelling)), _mm_cmpeq_epi8(tail, load(spelling + tailStart)));
    const uint32_t upToTerminator = (2u << length) - 1;
    return (same & upToTerminator) == upToTerminator ? slot : -1;
}
