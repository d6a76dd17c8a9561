// The SSE2 kernels: every processor the host runs on has SSE2, and every
// build of the plugin's code is for it.
#include <emmintrin.h>

#include <cstring>

#include "pixels/pixelKernels.h"
#include "pixels/pixelRows.h"

namespace {

// Byte order of a whole vector reversed, in SSE2 (the one-instruction byte
// shuffle is SSSE3): shuffles reverse the dwords and then the words in each
// dword; the bytes in each word are swapped by multiplying by 256 and joining
// the low and the high halves of the products, which keeps the multiplier
// busy instead of the shuffle and shift units that the rest needs.
struct ReverseSse2 {
    static __m128i sixteen(__m128i v) {
        v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
        const __m128i byteSwap = _mm_set1_epi16(256);
        return _mm_or_si128(_mm_mullo_epi16(v, byteSwap), _mm_mulhi_epu16(v, byteSwap));
    }
};

// Source where it is not 0, destination where it is: one compare and two
// logic operations, the same cost whatever the data. Where the source is 0,
// or-ing it in changes nothing, so only the destination needs masking.
// The source is held in a register: without the empty asm GCC loads it a
// second time for the or rather than copy the register, a third load per
// vector where a loop of two loads and a store is what memory allows.
inline __m128i blend(__m128i source, __m128i destination) {
    asm("" : "+x"(source));
    const __m128i keep = _mm_cmpeq_epi8(source, _mm_setzero_si128());
    return _mm_or_si128(source, _mm_and_si128(keep, destination));
}

// One row of width >= size bytes in vectors of `size`. The last vector may
// overlap the one before it; it is worked out from the row as it was, before
// any store lands on it, so no load waits on a store and the overlapping bytes
// get the same value twice.
// The turn's two stores go out in address order: left to itself GCC stores
// the second vector first, and on AMD Zen 3 unaligned stores out of address
// order make the draw markedly slower than its floor, where in order (or
// aligned, or on Intel) they cost nothing more (docs/maintainers.md,
// Performance). The empty asm is a compiler barrier, no instruction.
template <int size>
inline void blendRow(uint8_t* to, const uint8_t* from, size_t width) {
    const size_t last = width - size;
    const __m128i tail = blend(load<size>(from + last), load<size>(to + last));
    size_t i = 0;
    for (; i + size < last; i += 2 * size) {
        const __m128i a = blend(load<size>(from + i), load<size>(to + i));
        const __m128i b = blend(load<size>(from + i + size), load<size>(to + i + size));
        store<size>(to + i, a);
        asm volatile("" ::: "memory");
        store<size>(to + i + size, b);
    }
    if (i < last) store<size>(to + i, blend(load<size>(from + i), load<size>(to + i)));
    store<size>(to + last, tail);
}

// Two rows of width >= size bytes exchanged. The last block may overlap the
// one before it; it is read before any store, as in blendRow.
template <int size>
inline void swapRowBlocks(uint8_t* a, uint8_t* b, size_t width) {
    const size_t last = width - size;
    const __m128i tailA = load<size>(a + last), tailB = load<size>(b + last);
    for (size_t i = 0; i < last; i += size) {
        const __m128i fromA = load<size>(a + i), fromB = load<size>(b + i);
        store<size>(a + i, fromB);
        store<size>(b + i, fromA);
    }
    store<size>(a + last, tailB);
    store<size>(b + last, tailA);
}

inline void swapRows(uint8_t* a, uint8_t* b, size_t width) {
    if (width >= 16) {
        swapRowBlocks<16>(a, b, width);
    } else if (width >= 8) {
        swapRowBlocks<8>(a, b, width);
    } else if (width >= 4) {
        swapRowBlocks<4>(a, b, width);
    } else {
        for (size_t x = 0; x < width; ++x) {
            const uint8_t value = a[x];
            a[x] = b[x];
            b[x] = value;
        }
    }
}

}  // namespace

void blendRowsSse2(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride, int32_t width,
                   int32_t height) {
    if (width <= 0 || height <= 0) return;
    const size_t columns = size_t(width);
    for (int32_t r = 0; r < height; ++r, to += toStride, from += fromStride) {
        if (columns >= 16) {
            blendRow<16>(to, from, columns);
        } else if (columns >= 8) {
            blendRow<8>(to, from, columns);
        } else if (columns >= 4) {
            blendRow<4>(to, from, columns);
        } else {
            for (size_t c = 0; c < columns; ++c) to[c] = from[c] == 0 ? to[c] : from[c];
        }
    }
}

void zeroAroundCopySse2(PixelBlock to, SourceRows from, Rectangle where) {
    zeroAroundRows<copyRow>(to, from, where);
}

void zeroAroundMirroredCopySse2(PixelBlock to, SourceRows from, Rectangle where) {
    zeroAroundRows<mirrorRow<ReverseSse2>>(to, from, where);
}

void absorbStripesSse2(FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes) {
    Absorber<Xmm, narrowStripeBytes> absorber(lanes, bytes);
    absorber.upTo(bytes + stripes * narrowStripeBytes);
    absorber.storeInto(lanes);
}

void zeroAroundCopyAbsorbingSse2(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    zeroAroundRowsAbsorbing<copyRow, ForwardRow<Xmm>, narrowStripeBytes>(to, from, where, lanes);
}

void zeroAroundMirroredCopyAbsorbingSse2(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    zeroAroundRowsAbsorbing<mirrorRow<ReverseSse2>, MirroredRow<ReverseSse2>, narrowStripeBytes>(to, from, where,
                                                                                           lanes);
}

void mirrorRowsSse2(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    eachRowPair<mirrorRow<ReverseSse2>>(to, from, width, height);
}

void upsideDownRowsSse2(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const size_t columns = size_t(width);
    from += size_t(height - 1) * columns;
    for (int32_t y = 0; y < height; ++y, to += columns, from -= columns) copyRow(to, from, columns);
}

void mirrorInPlaceSse2(uint8_t* pixels, int32_t width, int32_t height) {
    eachRow<mirrorRowInPlace<ReverseSse2>>(pixels, width, height);
}

void upsideDownInPlaceSse2(uint8_t* pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const size_t columns = size_t(width);
    uint8_t* upper = pixels;
    uint8_t* lower = pixels + size_t(height - 1) * columns;
    for (; upper < lower; upper += columns, lower -= columns) swapRows(upper, lower, columns);
}

void zeroBytesLibrary(uint8_t* to, size_t count) {
    std::memset(to, 0, count);
}

const PixelKernels kernelsSse2 = {
    "SSE2",
    narrowStripeBytes,
    zeroBytesLibrary,
    blendRowsSse2,
    zeroAroundCopySse2,
    zeroAroundMirroredCopySse2,
    mirrorRowsSse2,
    upsideDownRowsSse2,
    mirrorInPlaceSse2,
    upsideDownInPlaceSse2,
    absorbStripesSse2,
    zeroAroundCopyAbsorbingSse2,
    zeroAroundMirroredCopyAbsorbingSse2,
};
