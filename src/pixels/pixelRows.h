// The row loops the SSE2 and SSSE3 kernels share, written once and handed
// the instruction set's byte reversal. Included only by the files of the fast
// kernels, each built for its own instruction set: everything here has
// internal linkage, so that each file keeps its own copy and the linker never
// puts an SSSE3 copy where the SSE2 kernels run.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pixels/pixelKernels.h"

namespace {

// Vectors of 16, 8 and 4 bytes, all unaligned: rows start anywhere.
template <int size>
inline __m128i load(const uint8_t* p) {
    if constexpr (size == 16) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    } else if constexpr (size == 8) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    } else {
        int32_t word;
        std::memcpy(&word, p, 4);
        return _mm_cvtsi32_si128(word);
    }
}

template <int size>
inline void store(uint8_t* p, __m128i v) {
    if constexpr (size == 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
    } else if constexpr (size == 8) {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    } else {
        const int32_t word = _mm_cvtsi128_si32(v);
        std::memcpy(p, &word, 4);
    }
}

// The low 8 bytes reversed; the same cost on both instruction sets, since a
// row has at most one such block.
inline __m128i reversed8(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

// A row of width bytes copied: vectors four a turn, the last one overlapping
// the one before it, and rows under a vector in two overlapping halves. No
// library call: its speed would depend on the library the host's process
// has, and on a row of a few hundred bytes the call is a good part of it.
inline void copyRow(uint8_t* to, const uint8_t* from, size_t width) {
    if (width >= 16) {
        const size_t last = width - 16;
        const __m128i tail = load<16>(from + last);
        size_t i = 0;
        for (; i + 64 <= last; i += 64) {
            const __m128i a = load<16>(from + i), b = load<16>(from + i + 16);
            const __m128i c = load<16>(from + i + 32), d = load<16>(from + i + 48);
            store<16>(to + i, a);
            store<16>(to + i + 16, b);
            store<16>(to + i + 32, c);
            store<16>(to + i + 48, d);
        }
        for (; i < last; i += 16) store<16>(to + i, load<16>(from + i));
        store<16>(to + last, tail);
    } else if (width >= 8) {
        const __m128i head = load<8>(from), tail = load<8>(from + width - 8);
        store<8>(to, head);
        store<8>(to + width - 8, tail);
    } else if (width >= 4) {
        const __m128i head = load<4>(from), tail = load<4>(from + width - 4);
        store<4>(to, head);
        store<4>(to + width - 4, tail);
    } else {
        for (size_t x = 0; x < width; ++x) to[x] = from[x];
    }
}

// A row mirrored into another in one pass, the copy written forwards and the
// source read backwards: block i of the copy gets the source's block at
// width - 16 - i, reversed. Writing forwards keeps the stores streaming as a
// copy's do (writing backwards, or from both ends, is markedly slower; the
// bench holds this to a forward copy), and the loads and stores meet at the
// same offset into a 4 KiB page only in the middle of a row, also where both
// images start at the same offset. The copy's last block, which overlaps the one before it, comes from
// the source's first, read before any store.
template <class Reverse>
inline void mirrorRow(uint8_t* to, const uint8_t* from, size_t width) {
    if (width >= 16) {
        const size_t last = width - 16;
        const __m128i tail = Reverse::sixteen(load<16>(from));
        const uint8_t* const back = from + last;
        size_t i = 0;
        for (; i + 64 <= last; i += 64) {
            const __m128i a = load<16>(back - i), b = load<16>(back - i - 16);
            const __m128i c = load<16>(back - i - 32), d = load<16>(back - i - 48);
            store<16>(to + i, Reverse::sixteen(a));
            store<16>(to + i + 16, Reverse::sixteen(b));
            store<16>(to + i + 32, Reverse::sixteen(c));
            store<16>(to + i + 48, Reverse::sixteen(d));
        }
        for (; i < last; i += 16) store<16>(to + i, Reverse::sixteen(load<16>(back - i)));
        store<16>(to + last, tail);
    } else if (width >= 8) {
        const __m128i head = reversed8(load<8>(from + width - 8)), tail = reversed8(load<8>(from));
        store<8>(to, head);
        store<8>(to + width - 8, tail);
    } else {
        for (size_t x = 0; x < width; ++x) to[width - 1 - x] = from[x];
    }
}

// A row mirrored in place, 16 bytes from each end at a time; what is left
// in the middle, under 32 bytes, by one overlapping pair of blocks read
// before either is written, so that where they overlap both write the same.
template <class Reverse>
inline void mirrorRowInPlace(uint8_t* row, size_t width) {
    size_t i = 0, j = width;
    for (; j - i >= 32; i += 16, j -= 16) {
        const __m128i front = load<16>(row + i), back = load<16>(row + j - 16);
        store<16>(row + i, Reverse::sixteen(back));
        store<16>(row + j - 16, Reverse::sixteen(front));
    }
    const size_t middle = j - i;
    if (middle >= 16) {
        const __m128i front = load<16>(row + i), back = load<16>(row + j - 16);
        store<16>(row + i, Reverse::sixteen(back));
        store<16>(row + j - 16, Reverse::sixteen(front));
    } else if (middle >= 8) {
        const __m128i front = load<8>(row + i), back = load<8>(row + j - 8);
        store<8>(row + i, reversed8(back));
        store<8>(row + j - 8, reversed8(front));
    } else {
        for (; i + 1 < j; ++i, --j) {
            const uint8_t value = row[i];
            row[i] = row[j - 1];
            row[j - 1] = value;
        }
    }
}

// The rectangle of zeroAroundCopy, each of its rows written by `row`, every
// other byte zeroed, each byte once.
template <void (*row)(uint8_t*, const uint8_t*, size_t)>
inline void zeroAroundRows(PixelBlock to, SourceRows from, Rectangle where) {
    if (to.width <= 0 || to.height <= 0) return;
    const size_t stride = size_t(to.width);
    const size_t total = stride * size_t(to.height);
    size_t done = 0;  // bytes before this are final
    if (where.left < where.right) {
        const size_t columns = size_t(where.right - where.left);
        const uint8_t* source = from.first;
        for (int32_t r = where.top; r < where.bottom; ++r, source += from.stride) {
            // Everything between the previous row's copy and this one is zero:
            // the right of that row and the left of this one in one stretch.
            const size_t start = size_t(r) * stride + size_t(where.left);
            if (start > done) std::memset(to.pixels + done, 0, start - done);
            row(to.pixels + start, source, columns);
            done = start + columns;
        }
    }
    if (total > done) std::memset(to.pixels + done, 0, total - done);
}

// The fingerprint's lanes in four registers while stripes go in (see
// FingerprintLanes): four chains side by side, so that none waits on the
// multiply of another.
struct Absorber {
    __m128i a, b, c, d;
    const uint8_t* next;  // the first byte not absorbed yet

    Absorber(const FingerprintLanes& lanes, const uint8_t* first)
        : a(load<16>(reinterpret_cast<const uint8_t*>(lanes.lane))),
          b(load<16>(reinterpret_cast<const uint8_t*>(lanes.lane + 8))),
          c(load<16>(reinterpret_cast<const uint8_t*>(lanes.lane + 16))),
          d(load<16>(reinterpret_cast<const uint8_t*>(lanes.lane + 24))),
          next(first) {}

    static __m128i step(__m128i lane, __m128i first, __m128i second) {
        const __m128i multiplier = _mm_set1_epi16(static_cast<int16_t>(fingerprintMultiplier));
        return _mm_add_epi16(_mm_mullo_epi16(_mm_xor_si128(lane, first), multiplier), second);
    }

    // Every whole stripe that ends at or before end.
    void upTo(const uint8_t* end) {
        for (; end - next >= ptrdiff_t(fingerprintStripeBytes); next += fingerprintStripeBytes) {
            a = step(a, load<16>(next), load<16>(next + 64));
            b = step(b, load<16>(next + 16), load<16>(next + 80));
            c = step(c, load<16>(next + 32), load<16>(next + 96));
            d = step(d, load<16>(next + 48), load<16>(next + 112));
        }
    }

    void storeInto(FingerprintLanes& lanes) const {
        store<16>(reinterpret_cast<uint8_t*>(lanes.lane), a);
        store<16>(reinterpret_cast<uint8_t*>(lanes.lane + 8), b);
        store<16>(reinterpret_cast<uint8_t*>(lanes.lane + 16), c);
        store<16>(reinterpret_cast<uint8_t*>(lanes.lane + 24), d);
    }


    // One stripe whose eight vectors come from next(), each stored where it
    // belongs and absorbed from its register.
    template <class Next>
    void storeAndAbsorb(uint8_t* to, Next& next) {
        const __m128i multiplier = _mm_set1_epi16(static_cast<int16_t>(fingerprintMultiplier));
        __m128i v = next();
        store<16>(to, v);
        a = _mm_mullo_epi16(_mm_xor_si128(a, v), multiplier);
        v = next();
        store<16>(to + 16, v);
        b = _mm_mullo_epi16(_mm_xor_si128(b, v), multiplier);
        v = next();
        store<16>(to + 32, v);
        c = _mm_mullo_epi16(_mm_xor_si128(c, v), multiplier);
        v = next();
        store<16>(to + 48, v);
        d = _mm_mullo_epi16(_mm_xor_si128(d, v), multiplier);
        v = next();
        store<16>(to + 64, v);
        a = _mm_add_epi16(a, v);
        v = next();
        store<16>(to + 80, v);
        b = _mm_add_epi16(b, v);
        v = next();
        store<16>(to + 96, v);
        c = _mm_add_epi16(c, v);
        v = next();
        store<16>(to + 112, v);
        d = _mm_add_epi16(d, v);
    }
};

// Where the rectangle spans whole rows of a block whose rows are a whole
// number of vectors wide, the block is written in stripe order, each vector
// absorbed from the register it is stored from: nothing is read back. The
// vectors of a row come from `Row`: Row::at(source, column, width) is the
// vector for that column of a row of the rectangle.
template <class Row>
struct BlockVectors {
    const uint8_t* source;  // the source row of the block's row
    ptrdiff_t stride;
    size_t width, column;
    int32_t row, top, bottom;

    __m128i operator()() {
        const bool inside = row >= top && row < bottom;
        const __m128i v = inside ? Row::at(source, column, width) : _mm_setzero_si128();
        column += 16;
        if (column == width) {
            column = 0;
            ++row;
            if (inside) source += stride;
        }
        return v;
    }
};

struct ForwardRow {
    static __m128i at(const uint8_t* source, size_t column, size_t) { return load<16>(source + column); }
};

template <class Reverse>
struct MirroredRow {
    static __m128i at(const uint8_t* source, size_t column, size_t width) {
        return Reverse::sixteen(load<16>(source + width - 16 - column));
    }
};

// The vectors of a stripe that lies in one row: from the source row, or
// zeros outside the rectangle.
template <class Row>
struct StripeInRow {
    const uint8_t* source;
    size_t column, width;
    __m128i operator()() {
        const __m128i v = Row::at(source, column, width);
        column += 16;
        return v;
    }
};

struct ZeroStripe {
    __m128i operator()() const { return _mm_setzero_si128(); }
};

template <class Row>
inline void wholeRowsAbsorbing(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    const size_t width = size_t(to.width);
    const size_t total = width * size_t(to.height);
    Absorber absorber(lanes, to.pixels);
    BlockVectors<Row> next{from.first, from.stride, width, 0, 0, where.top, where.bottom};
    size_t at = 0;
    for (; total - at >= fingerprintStripeBytes; at += fingerprintStripeBytes) {
        if (next.column + fingerprintStripeBytes > width) {
            // Across rows: vector by vector.
            absorber.storeAndAbsorb(to.pixels + at, next);
            continue;
        }
        // Within one row, the common case for rows of 128 bytes or more.
        const bool inside = next.row >= next.top && next.row < next.bottom;
        if (inside) {
            StripeInRow<Row> vectors{next.source, next.column, width};
            absorber.storeAndAbsorb(to.pixels + at, vectors);
        } else {
            ZeroStripe zeros;
            absorber.storeAndAbsorb(to.pixels + at, zeros);
        }
        next.column += fingerprintStripeBytes;
        if (next.column == width) {
            next.column = 0;
            ++next.row;
            if (inside) next.source += next.stride;
        }
    }
    for (; at < total; at += 16) store<16>(to.pixels + at, next());
    absorber.storeInto(lanes);
}

// zeroAroundRows that absorbs each stretch of the block into the lanes as
// soon as it is final: after each row of the rectangle, and after the last
// zeroed stretch; or, for a rectangle of whole rows a whole number of
// vectors wide, as wholeRowsAbsorbing writes it.
template <void (*row)(uint8_t*, const uint8_t*, size_t), class Row>
inline void zeroAroundRowsAbsorbing(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    if (to.width <= 0 || to.height <= 0) return;
    if (where.left == 0 && where.right == to.width && to.width % 16 == 0) {
        wholeRowsAbsorbing<Row>(to, from, where, lanes);
        return;
    }
    const size_t stride = size_t(to.width);
    const size_t total = stride * size_t(to.height);
    Absorber absorber(lanes, to.pixels);
    size_t done = 0;  // bytes before this are final
    if (where.left < where.right) {
        const size_t columns = size_t(where.right - where.left);
        const uint8_t* source = from.first;
        for (int32_t r = where.top; r < where.bottom; ++r, source += from.stride) {
            const size_t start = size_t(r) * stride + size_t(where.left);
            if (start > done) std::memset(to.pixels + done, 0, start - done);
            row(to.pixels + start, source, columns);
            done = start + columns;
            absorber.upTo(to.pixels + done);
        }
    }
    if (total > done) std::memset(to.pixels + done, 0, total - done);
    absorber.upTo(to.pixels + total);
    absorber.storeInto(lanes);
}

template <void (*row)(uint8_t*, const uint8_t*, size_t)>
inline void eachRowPair(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const size_t columns = size_t(width);
    for (int32_t y = 0; y < height; ++y, to += columns, from += columns) row(to, from, columns);
}

template <void (*row)(uint8_t*, size_t)>
inline void eachRow(uint8_t* pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const size_t columns = size_t(width);
    for (int32_t y = 0; y < height; ++y, pixels += columns) row(pixels, columns);
}

}  // namespace
