// The row loops the SSE2 and SSSE3 kernels share, written once and handed
// the instruction set's byte reversal. Included only by the files of the fast
// kernels, each built for its own instruction set: everything here has
// internal linkage, so that each file keeps its own copy and the linker never
// puts an SSSE3 copy where the SSE2 kernels run.
#pragma once

#include <emmintrin.h>
#ifdef __SSSE3__
#include <tmmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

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

#ifdef __SSSE3__
// 16 bytes reversed in one instruction, for the files built for SSSE3 and up.
struct ReverseSsse3 {
    static __m128i sixteen(__m128i v) {
        return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
    }
};
#endif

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

// f(Index<k>{}) for k = 0 .. count - 1, each k known when compiled.
template <class F, int... k>
inline void eachIndexOf(F f, std::integer_sequence<int, k...>) {
    (f(Index<k>{}), ...);
}
template <int count, class F>
inline void eachIndex(F f) {
    eachIndexOf(f, std::make_integer_sequence<int, count>{});
}

// The vectors of SSE2, as the absorbing loops take them: their width, and
// how one is loaded, stored, zeroed and taken into a fingerprint's lanes.
struct Xmm {
    using Vector = __m128i;
    static constexpr int bytes = 16;
    static Vector load(const uint8_t* p) { return ::load<16>(p); }
    static void store(uint8_t* p, Vector v) { ::store<16>(p, v); }
    static Vector zero() { return _mm_setzero_si128(); }
    // The shift and the word's exclusive or side by side, then the multiply,
    // so that a chain's step waits on the step before for three operations.
    // The empty asm keeps GCC from joining the shift to the lane first, which
    // puts both exclusive ors on the chain.
    static Vector step(Vector lane, Vector words) {
        const Vector multiplier = _mm_set1_epi16(static_cast<int16_t>(fingerprintMultiplier));
        Vector withWords = _mm_xor_si128(lane, words);
        asm("" : "+x"(withWords));
        return _mm_mullo_epi16(_mm_xor_si128(withWords, _mm_srli_epi16(lane, fingerprintShift)), multiplier);
    }
};

// The fingerprint's lanes in registers while stripes of stripeBytes go in
// (see FingerprintLanes): one chain a vector of the stripe, side by side, so
// that none waits on the multiply of another. With SSE2 a narrow stripe is
// eight vectors, more than 32-bit code has registers for beside the step, so
// some chains live on the stack; AVX2 holds it in four, AVX-512 a wide one.
template <class V, size_t stripeBytes>
struct Absorber {
    static_assert(stripeBytes % V::bytes == 0, "a stripe is whole vectors");
    static constexpr int chains = int(stripeBytes / V::bytes);
    typename V::Vector chain[chains];
    const uint8_t* next;  // the first byte not absorbed yet

    Absorber(const FingerprintLanes& lanes, const uint8_t* first) : next(first) {
        const auto* from = reinterpret_cast<const uint8_t*>(lanes.lane);
        eachIndex<chains>([&](auto k) { chain[k.value] = V::load(from + V::bytes * k.value); });
    }

    // Every whole stripe that ends at or before end.
    void upTo(const uint8_t* end) {
        for (; end - next >= ptrdiff_t(stripeBytes); next += stripeBytes) {
            eachIndex<chains>(
                [&](auto k) { chain[k.value] = V::step(chain[k.value], V::load(next + V::bytes * k.value)); });
        }
    }

    void storeInto(FingerprintLanes& lanes) const {
        auto* to = reinterpret_cast<uint8_t*>(lanes.lane);
        eachIndex<chains>([&](auto k) { V::store(to + V::bytes * k.value, chain[k.value]); });
    }

    // One stripe whose vectors are Row::vector of the sources, each stored
    // where it belongs and absorbed from its register. source(Index<k>{}) is
    // where vector k of the stripe comes from.
    template <class Row, class Source>
    void storeAndAbsorb(uint8_t* to, Source source) {
        eachIndex<chains>([&](auto k) {
            const typename V::Vector v = Row::vector(source(k));
            V::store(to + V::bytes * k.value, v);
            chain[k.value] = V::step(chain[k.value], v);
        });
    }

    // A stripe of zeros.
    void storeZerosAndAbsorb(uint8_t* to) {
        const typename V::Vector zero = V::zero();
        eachIndex<chains>([&](auto k) {
            V::store(to + V::bytes * k.value, zero);
            chain[k.value] = V::step(chain[k.value], zero);
        });
    }
};

// Zero bytes as wide as any vector: the source of a vector outside the
// rectangle, where a stripe spans rows both in it and out of it.
alignas(32) const uint8_t zeroVector[32] = {};

// Where the rectangle spans whole rows of a block whose rows are a whole
// number of vectors wide, the block is written in stripe order, each vector
// absorbed from the register it is stored from: nothing is read back. Row
// says which vectors (Vectors), where in a source row the vector for a
// column of the block starts (first, for the row's first column; step, from
// one vector to the next), and how it is loaded (vector).
template <class V>
struct ForwardRow {
    using Vectors = V;
    static const uint8_t* first(const uint8_t* source, size_t) { return source; }
    static constexpr ptrdiff_t step = V::bytes;
    static typename V::Vector vector(const uint8_t* p) { return V::load(p); }
};

template <class Reverse>
struct MirroredRow {
    using Vectors = Xmm;
    static const uint8_t* first(const uint8_t* source, size_t width) { return source + width - 16; }
    static constexpr ptrdiff_t step = -16;
    static __m128i vector(const uint8_t* p) { return Reverse::sixteen(load<16>(p)); }
};

template <class Row, size_t stripeBytes>
inline void wholeRowsAbsorbing(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    using V = typename Row::Vectors;
    constexpr int chains = Absorber<V, stripeBytes>::chains;
    const size_t width = size_t(to.width);
    const size_t total = width * size_t(to.height);
    Absorber<V, stripeBytes> absorber(lanes, to.pixels);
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
    for (; total - at >= stripeBytes; at += stripeBytes) {
        if (column + stripeBytes <= width) {
            // Within one row, the common case for rows of a stripe or more.
            if (inside()) {
                const uint8_t* p = Row::first(source, width) + Row::step * ptrdiff_t(column / V::bytes);
                absorber.template storeAndAbsorb<Row>(to.pixels + at,
                                                      [p](auto k) { return p + Row::step * k.value; });
            } else {
                absorber.storeZerosAndAbsorb(to.pixels + at);
            }
            column += stripeBytes;
            if (column == width) nextRow();
            continue;
        }
        const size_t rowsPerStripe = stripeBytes / width;
        if (column == 0 && rowsPerStripe * width == stripeBytes) {
            // Whole rows of a stripe's divisor wide, all in the rectangle or
            // all out of it: row by row.
            const int32_t rows = int32_t(rowsPerStripe);
            if (row >= where.bottom || row + rows <= where.top) {
                absorber.storeZerosAndAbsorb(to.pixels + at);
                row += rows;
                continue;
            }
            if (row >= where.top && row + rows <= where.bottom) {
                // Vector k is vector k % perRow of row k / perRow, for the
                // one count of vectors a row that is this width.
                eachIndex<chains>([&](auto index) {
                    constexpr int perRow = decltype(index)::value + 1;
                    if constexpr (perRow < chains && chains % perRow == 0) {
                        if (width != size_t(perRow * V::bytes)) return;
                        const ptrdiff_t stride = from.stride;
                        const uint8_t* first = source;
                        absorber.template storeAndAbsorb<Row>(to.pixels + at, [first, stride, width](auto k) {
                            return Row::first(first + stride * (k.value / perRow), width) +
                                   Row::step * (k.value % perRow);
                        });
                    }
                });
                source += from.stride * rows;
                row += rows;
                continue;
            }
        }
        // Across rows at the rectangle's edge: vector by vector.
        const uint8_t* sources[chains];
        for (const uint8_t*& vectorSource : sources) {
            vectorSource =
                inside() ? Row::first(source, width) + Row::step * ptrdiff_t(column / V::bytes) : zeroVector;
            column += V::bytes;
            if (column == width) nextRow();
        }
        absorber.template storeAndAbsorb<Row>(to.pixels + at, [&sources](auto k) { return sources[k.value]; });
    }
    for (; at < total; at += V::bytes) {
        V::store(to.pixels + at, inside() ? Row::vector(Row::first(source, width) +
                                                        Row::step * ptrdiff_t(column / V::bytes))
                                          : V::zero());
        column += V::bytes;
        if (column == width) nextRow();
    }
    absorber.storeInto(lanes);
}

// zeroAroundRows that absorbs each stretch of the block into the lanes as
// soon as it is final: after each row of the rectangle, and after the last
// zeroed stretch; or, for a rectangle of whole rows a whole number of
// vectors wide, as wholeRowsAbsorbing writes it.
template <void (*row)(uint8_t*, const uint8_t*, size_t), class Row, size_t stripeBytes>
inline void zeroAroundRowsAbsorbing(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    using V = typename Row::Vectors;
    if (to.width <= 0 || to.height <= 0) return;
    if (where.left == 0 && where.right == to.width && to.width % V::bytes == 0) {
        wholeRowsAbsorbing<Row, stripeBytes>(to, from, where, lanes);
        return;
    }
    const size_t stride = size_t(to.width);
    const size_t total = stride * size_t(to.height);
    Absorber<V, stripeBytes> absorber(lanes, to.pixels);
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
