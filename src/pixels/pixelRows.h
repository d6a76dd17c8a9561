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

// A number as a type (a stripe's vector, the vectors of a row), so that
// where each vector of a stripe comes from is known when the code is
// compiled.
template <int k>
struct Index {
    static constexpr int value = k;
};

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

    // The shift and the word's exclusive or side by side, then the multiply,
    // so that a chain's step waits on the step before for three operations.
    static __m128i step(__m128i lane, __m128i words) {
        const __m128i multiplier = _mm_set1_epi16(static_cast<int16_t>(fingerprintMultiplier));
        const __m128i mixed = _mm_xor_si128(_mm_xor_si128(lane, words), _mm_srli_epi16(lane, fingerprintShift));
        return _mm_mullo_epi16(mixed, multiplier);
    }

    // Every whole stripe that ends at or before end.
    void upTo(const uint8_t* end) {
        for (; end - next >= ptrdiff_t(fingerprintStripeBytes); next += fingerprintStripeBytes) {
            a = step(a, load<16>(next));
            b = step(b, load<16>(next + 16));
            c = step(c, load<16>(next + 32));
            d = step(d, load<16>(next + 48));
        }
    }

    void storeInto(FingerprintLanes& lanes) const {
        store<16>(reinterpret_cast<uint8_t*>(lanes.lane), a);
        store<16>(reinterpret_cast<uint8_t*>(lanes.lane + 8), b);
        store<16>(reinterpret_cast<uint8_t*>(lanes.lane + 16), c);
        store<16>(reinterpret_cast<uint8_t*>(lanes.lane + 24), d);
    }

    // One stripe whose four vectors are Row::vector of the four sources,
    // each stored where it belongs and absorbed from its register.
    // source(Index<k>{}) is where vector k of the stripe comes from.
    template <class Row, class Source>
    void storeAndAbsorb(uint8_t* to, Source source) {
        a = stored<Row>(a, to, source(Index<0>{}));
        b = stored<Row>(b, to + 16, source(Index<1>{}));
        c = stored<Row>(c, to + 32, source(Index<2>{}));
        d = stored<Row>(d, to + 48, source(Index<3>{}));
    }

    template <class Row>
    static __m128i stored(__m128i lane, uint8_t* to, const uint8_t* from) {
        const __m128i v = Row::vector(from);
        store<16>(to, v);
        return step(lane, v);
    }

    // A stripe of zeros.
    void storeZerosAndAbsorb(uint8_t* to) {
        const __m128i zero = _mm_setzero_si128();
        for (int k = 0; k < 4; ++k) store<16>(to + 16 * k, zero);
        a = step(a, zero);
        b = step(b, zero);
        c = step(c, zero);
        d = step(d, zero);
    }
};

// Sixteen zero bytes: the source of a vector outside the rectangle, where a
// stripe spans rows both in it and out of it.
alignas(16) const uint8_t zeroVector[16] = {};

// Where the rectangle spans whole rows of a block whose rows are a whole
// number of vectors wide, the block is written in stripe order, each vector
// absorbed from the register it is stored from: nothing is read back. Row
// says where in a source row the vector for a column of the block starts
// (first, for the row's first column; step, from one vector to the next),
// and how it is loaded (vector).
struct ForwardRow {
    static const uint8_t* first(const uint8_t* source, size_t) { return source; }
    static constexpr ptrdiff_t step = 16;
    static __m128i vector(const uint8_t* p) { return load<16>(p); }
};

template <class Reverse>
struct MirroredRow {
    static const uint8_t* first(const uint8_t* source, size_t width) { return source + width - 16; }
    static constexpr ptrdiff_t step = -16;
    static __m128i vector(const uint8_t* p) { return Reverse::sixteen(load<16>(p)); }
};

template <class Row>
inline void wholeRowsAbsorbing(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    const size_t width = size_t(to.width);
    const size_t total = width * size_t(to.height);
    Absorber absorber(lanes, to.pixels);
    // Where the next vector of the block comes from: the row of the block,
    // its column, and the source row (the rectangle's first until it starts).
    const uint8_t* source = from.first;
    size_t column = 0;
    int32_t row = 0;
    const auto inside = [&] { return row >= where.top && row < where.bottom; };
    const auto nextRow = [&] {
        if (inside()) source += from.stride;
        column = 0;
        ++row;
    };
    size_t at = 0;
    for (; total - at >= fingerprintStripeBytes; at += fingerprintStripeBytes) {
        if (column + fingerprintStripeBytes <= width) {
            // Within one row, the common case for rows of 64 bytes or more.
            if (inside()) {
                const uint8_t* p = Row::first(source, width) + Row::step * ptrdiff_t(column / 16);
                absorber.storeAndAbsorb<Row>(to.pixels + at, [p](auto k) { return p + Row::step * k.value; });
            } else {
                absorber.storeZerosAndAbsorb(to.pixels + at);
            }
            column += fingerprintStripeBytes;
            if (column == width) nextRow();
            continue;
        }
        const size_t rowsPerStripe = fingerprintStripeBytes / width;
        if (column == 0 && rowsPerStripe * width == fingerprintStripeBytes) {
            // Whole rows of 16 or 32 bytes, all in the rectangle or all out
            // of it: row by row.
            const int32_t rows = int32_t(rowsPerStripe);
            if (row >= where.bottom || row + rows <= where.top) {
                absorber.storeZerosAndAbsorb(to.pixels + at);
                row += rows;
                continue;
            }
            if (row >= where.top && row + rows <= where.bottom) {
                // Vector k is vector k % perRow of row k / perRow.
                const auto rowGroup = [&](auto perRow) {
                    const ptrdiff_t stride = from.stride;
                    const uint8_t* first = source;
                    absorber.storeAndAbsorb<Row>(to.pixels + at, [first, stride, width](auto k) {
                        constexpr int perRowCount = decltype(perRow)::value;
                        return Row::first(first + stride * (k.value / perRowCount), width) +
                               Row::step * (k.value % perRowCount);
                    });
                };
                if (width == 16) {
                    rowGroup(Index<1>{});
                } else {
                    rowGroup(Index<2>{});  // 32
                }
                source += from.stride * rows;
                row += rows;
                continue;
            }
        }
        // Across rows at the rectangle's edge: vector by vector.
        const uint8_t* sources[4];
        for (const uint8_t*& vectorSource : sources) {
            vectorSource = inside() ? Row::first(source, width) + Row::step * ptrdiff_t(column / 16) : zeroVector;
            column += 16;
            if (column == width) nextRow();
        }
        absorber.storeAndAbsorb<Row>(to.pixels + at, [&sources](auto k) { return sources[k.value]; });
    }
    for (; at < total; at += 16) {
        store<16>(to.pixels + at, inside() ? Row::vector(Row::first(source, width) + Row::step * ptrdiff_t(column / 16))
                                           : _mm_setzero_si128());
        column += 16;
        if (column == width) nextRow();
    }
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
