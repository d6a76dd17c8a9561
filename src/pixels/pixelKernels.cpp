#include "pixels/pixelKernels.h"

#include <cpuid.h>
#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstring>

// ---------------------------------------------------------------- plain
// One byte at a time, as the operations are defined. GCC is kept from
// vectorising these or turning them into library calls, so that they stay the
// per-byte baseline the benchmarks compare against.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("no-tree-vectorize", "no-tree-loop-distribute-patterns")
#endif

void blendRowsPlain(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride, int32_t width,
                    int32_t height, int32_t transparent) {
    for (int32_t r = 0; r < height; ++r, to += toStride, from += fromStride) {
        for (int32_t c = 0; c < width; ++c) {
            if (from[c] != transparent) to[c] = from[c];
        }
    }
}

void mirrorRowsPlain(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y, to += width, from += width) {
        for (int32_t x = 0; x < width; ++x) to[width - 1 - x] = from[x];
    }
}

void zeroBytesPlain(uint8_t* to, size_t count) {
    for (size_t i = 0; i < count; ++i) to[i] = 0;
}

void zeroAroundCopyPlain(uint8_t* to, int32_t width, int32_t height, const uint8_t* from, ptrdiff_t fromStride,
                         int32_t left, int32_t right, int32_t top, int32_t bottom) {
    if (width <= 0 || height <= 0) return;
    zeroBytesPlain(to, size_t(width) * size_t(height));
    blendRowsPlain(to + ptrdiff_t{top} * width + left, width, from, fromStride, right - left, bottom - top, 0);
}

void zeroAroundMirroredCopyPlain(uint8_t* to, int32_t width, int32_t height, const uint8_t* from,
                                 ptrdiff_t fromStride, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    if (width <= 0 || height <= 0) return;
    zeroBytesPlain(to, size_t(width) * size_t(height));
    const int32_t columns = right - left;
    for (int32_t r = top; r < bottom; ++r, from += fromStride) {
        uint8_t* row = to + ptrdiff_t{r} * width + left;
        for (int32_t c = 0; c < columns; ++c) {
            const uint8_t value = from[columns - 1 - c];
            if (value != 0) row[c] = value;
        }
    }
}

void reverseRowOrderPlain(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = from + ptrdiff_t{height - 1 - y} * width;
        for (int32_t x = 0; x < width; ++x) to[ptrdiff_t{y} * width + x] = source[x];
    }
}

void mirrorRowsInPlacePlain(uint8_t* pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    for (int32_t y = 0; y < height; ++y, pixels += width) {
        for (int32_t x = 0; x < width / 2; ++x) {
            const uint8_t left = pixels[x];
            pixels[x] = pixels[width - 1 - x];
            pixels[width - 1 - x] = left;
        }
    }
}

void reverseRowOrderInPlacePlain(uint8_t* pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    for (int32_t y = 0; y < height / 2; ++y) {
        uint8_t* upper = pixels + ptrdiff_t{y} * width;
        uint8_t* lower = pixels + ptrdiff_t{height - 1 - y} * width;
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t value = upper[x];
            upper[x] = lower[x];
            lower[x] = value;
        }
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

// ---------------------------------------------------------------- fast
// Every build is for SSE2 (the host's processors); the kernels also ask for
// it themselves, so that their intrinsics do not depend on a build's flags.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse2"))), apply_to = function)
#elif defined(__GNUC__)
#pragma GCC push_options
#pragma GCC target("sse2")
#endif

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

// Source where it differs from the key, destination where it equals it: one
// compare and three logic operations, the same cost whatever the data.
inline __m128i blend(__m128i source, __m128i destination, __m128i key) {
    const __m128i keep = _mm_cmpeq_epi8(source, key);
    return _mm_or_si128(_mm_and_si128(keep, destination), _mm_andnot_si128(keep, source));
}

// One row of width >= size bytes in vectors of `size`. The last vector may
// overlap the one before it; it is worked out from the row as it was, before
// any store lands on it, so no load waits on a store and the overlapping bytes
// get the same value twice.
template <int size>
inline void blendRow(uint8_t* to, const uint8_t* from, size_t width, __m128i key) {
    const size_t last = width - size;
    const __m128i tail = blend(load<size>(from + last), load<size>(to + last), key);
    size_t i = 0;
    for (; i + size < last; i += 2 * size) {
        const __m128i a = blend(load<size>(from + i), load<size>(to + i), key);
        const __m128i b = blend(load<size>(from + i + size), load<size>(to + i + size), key);
        store<size>(to + i, a);
        store<size>(to + i + size, b);
    }
    if (i < last) store<size>(to + i, blend(load<size>(from + i), load<size>(to + i), key));
    store<size>(to + last, tail);
}

// Copy with the same overlapping last vector, four vectors a turn. Rows
// narrower than a vector, and wide ones, where the call no longer matters, go
// to memcpy. Where "wide" begins depends on what lies between the rows: a
// cell's rows among cleared bytes take memcpy from 256 bytes on; rows copied
// one after another with nothing in between, where the copying is all the
// work, from 1 KiB (measured at 640 x 480: a memcpy call per row cost a third
// more than the loop there; at 2048 x 2048 the call is the faster).
template <size_t memcpyFrom>
inline void copyRow(uint8_t* to, const uint8_t* from, size_t width) {
    if (width < 16 || width >= memcpyFrom) {
        std::memcpy(to, from, width);
        return;
    }
    const size_t last = width - 16;
    const __m128i tail = load<16>(from + last);
    size_t i = 0;
    for (; i + 48 < last; i += 64) {
        const __m128i a = load<16>(from + i), b = load<16>(from + i + 16);
        const __m128i c = load<16>(from + i + 32), d = load<16>(from + i + 48);
        store<16>(to + i, a);
        store<16>(to + i + 16, b);
        store<16>(to + i + 32, c);
        store<16>(to + i + 48, d);
    }
    for (; i < last; i += 16) store<16>(to + i, load<16>(from + i));
    store<16>(to + last, tail);
}

// Byte order of a whole vector reversed, in SSE2 (the one-instruction byte
// shuffle is SSSE3): shuffles reverse the dwords and then the words in each
// dword; the bytes in each word are swapped by multiplying by 256 and joining
// the low and the high halves of the products, which keeps the multiplier
// busy instead of the shuffle and shift units that the rest needs (measured
// about a fifth faster than a shift pair).
inline __m128i reversed16(__m128i v) {
    v = _mm_shuffle_epi32(v, _MM_SHUFFLE(0, 1, 2, 3));
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128i byteSwap = _mm_set1_epi16(256);
    return _mm_or_si128(_mm_mullo_epi16(v, byteSwap), _mm_mulhi_epu16(v, byteSwap));
}

// The low 8 bytes reversed.
inline __m128i reversed8(__m128i v) {
    v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
}

template <int size>
inline __m128i reversed(__m128i v) {
    if constexpr (size == 16) {
        return reversed16(v);
    } else {
        return reversed8(v);
    }
}

// A row of width >= size bytes, a block from each end at a time: the source
// block at i lands reversed at width - size - i. Going from both ends keeps
// each store away from the loads that follow it, also where source and copy
// lie the same distance into a 4 KiB page (measured: one pass from the left
// there took twice as long). What is left in the middle, under two blocks,
// is done by one pair that overlaps what is done and rewrites its values.
template <int size>
inline void mirrorRowBlocks(uint8_t* to, const uint8_t* from, size_t width) {
    size_t i = 0, j = width;
    for (; j - i >= 2 * size; i += size, j -= size) {
        const __m128i front = load<size>(from + i), back = load<size>(from + j - size);
        store<size>(to + i, reversed<size>(back));
        store<size>(to + j - size, reversed<size>(front));
    }
    if (j > i) {
        const __m128i front = load<size>(from + i), back = load<size>(from + j - size);
        store<size>(to + i, reversed<size>(back));
        store<size>(to + j - size, reversed<size>(front));
    }
}

inline void mirrorRow(uint8_t* to, const uint8_t* from, size_t width) {
    if (width >= 16) {
        mirrorRowBlocks<16>(to, from, width);
    } else if (width >= 8) {
        mirrorRowBlocks<8>(to, from, width);
    } else {
        for (size_t x = 0; x < width; ++x) to[width - 1 - x] = from[x];
    }
}

// Reverses a row of size to 2 * size bytes in place: a block from each end,
// both read before either is written, so that where the two overlap both
// write the same values.
template <int size>
inline void reverseEnds(uint8_t* row, size_t width) {
    const __m128i front = load<size>(row), back = load<size>(row + width - size);
    store<size>(row, reversed<size>(back));
    store<size>(row + width - size, reversed<size>(front));
}

// What is left in the middle of a row reversed from both ends: under 32 bytes.
inline void reverseMiddle(uint8_t* row, size_t width) {
    if (width >= 16) {
        reverseEnds<16>(row, width);
    } else if (width >= 8) {
        reverseEnds<8>(row, width);
    } else {
        for (size_t i = 0, j = width; i + 1 < j; ++i, --j) {
            const uint8_t value = row[i];
            row[i] = row[j - 1];
            row[j - 1] = value;
        }
    }
}

// A row reversed in place, 16 bytes from each end at a time.
inline void reverseRow(uint8_t* row, size_t width) {
    size_t i = 0, j = width;
    for (; j - i >= 32; i += 16, j -= 16) {
        const __m128i front = load<16>(row + i), back = load<16>(row + j - 16);
        store<16>(row + i, reversed16(back));
        store<16>(row + j - 16, reversed16(front));
    }
    reverseMiddle(row + i, j - i);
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

// The rectangle of zeroAroundCopy, each of its rows written by `row`, every
// other byte zeroed, each byte once.
template <void (*row)(uint8_t*, const uint8_t*, size_t)>
inline void zeroAroundRows(uint8_t* to, int32_t width, int32_t height, const uint8_t* from, ptrdiff_t fromStride,
                           int32_t left, int32_t right, int32_t top, int32_t bottom) {
    if (width <= 0 || height <= 0) return;
    const size_t stride = size_t(width);
    const size_t total = stride * size_t(height);
    size_t done = 0;  // bytes before this are final
    if (left < right) {
        const size_t columns = size_t(right - left);
        for (int32_t r = top; r < bottom; ++r, from += fromStride) {
            // Everything between the previous row's copy and this one is zero:
            // the right of that row and the left of this one in one stretch.
            const size_t start = size_t(r) * stride + size_t(left);
            if (start > done) std::memset(to + done, 0, start - done);
            row(to + start, from, columns);
            done = start + columns;
        }
    }
    if (total > done) std::memset(to + done, 0, total - done);
}

template <void (*row)(uint8_t*, size_t)>
inline void eachRow(uint8_t* pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    for (int32_t y = 0; y < height; ++y, pixels += width) row(pixels, size_t(width));
}

}  // namespace

void blendRows(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride, int32_t width,
               int32_t height, int32_t transparent) {
    if (width <= 0 || height <= 0) return;
    const size_t columns = size_t(width);
    if (transparent < 0 || transparent > 255) {
        for (int32_t r = 0; r < height; ++r, to += toStride, from += fromStride) std::memcpy(to, from, columns);
        return;
    }
    const __m128i key = _mm_set1_epi8(static_cast<char>(transparent));
    const uint8_t skip = static_cast<uint8_t>(transparent);
    for (int32_t r = 0; r < height; ++r, to += toStride, from += fromStride) {
        if (columns >= 16) {
            blendRow<16>(to, from, columns, key);
        } else if (columns >= 8) {
            blendRow<8>(to, from, columns, key);
        } else if (columns >= 4) {
            blendRow<4>(to, from, columns, key);
        } else {
            for (size_t c = 0; c < columns; ++c) to[c] = from[c] == skip ? to[c] : from[c];
        }
    }
}

void mirrorRowsSse2(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const size_t columns = size_t(width);
    for (int32_t y = 0; y < height; ++y, to += columns, from += columns) mirrorRow(to, from, columns);
}

void zeroAroundCopy(uint8_t* to, int32_t width, int32_t height, const uint8_t* from, ptrdiff_t fromStride,
                    int32_t left, int32_t right, int32_t top, int32_t bottom) {
    zeroAroundRows<copyRow<256>>(to, width, height, from, fromStride, left, right, top, bottom);
}

void zeroAroundMirroredCopySse2(uint8_t* to, int32_t width, int32_t height, const uint8_t* from,
                                ptrdiff_t fromStride, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    zeroAroundRows<mirrorRow>(to, width, height, from, fromStride, left, right, top, bottom);
}

void reverseRowOrder(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const size_t columns = size_t(width);
    from += size_t(height - 1) * columns;
    for (int32_t y = 0; y < height; ++y, to += columns, from -= columns) copyRow<1024>(to, from, columns);
}

void mirrorRowsInPlaceSse2(uint8_t* pixels, int32_t width, int32_t height) {
    eachRow<reverseRow>(pixels, width, height);
}

void reverseRowOrderInPlace(uint8_t* pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    const size_t columns = size_t(width);
    uint8_t* upper = pixels;
    uint8_t* lower = pixels + size_t(height - 1) * columns;
    for (; upper < lower; upper += columns, lower -= columns) swapRows(upper, lower, columns);
}

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

// ---------------------------------------------------------------- SSSE3
// Only these functions may use SSSE3, and only once the processor has said it
// has it: the rest of the DLL stays SSE2. One pshufb reverses 16 bytes, where
// SSE2 needs three shuffles and a byte swap. Outside the SSE2 region above so
// that their own target is the only one they carry.
namespace {

__attribute__((target("ssse3"))) inline __m128i reversedSsse3(__m128i v) {
    return _mm_shuffle_epi8(v, _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
}

// The row loops of mirrorRowBlocks<16> and reverseRow with the one shuffle
// in place of reversed16. Written out again rather than shared: a loop of the
// SSE2 part handed the SSSE3 shuffle would not inline it unless flattened
// into its caller, and measured slower so (the mirrored copy of 640 x 480 at
// 1.27 times memcpy against 1.09). Rows under 16 bytes, and the middle of a
// row reversed in place, go to the SSE2 versions: a block or two per row,
// where the shuffles do not count.
__attribute__((target("ssse3"))) void mirrorRowSsse3(uint8_t* to, const uint8_t* from, size_t width) {
    if (width < 16) {
        mirrorRow(to, from, width);
        return;
    }
    // From both ends, as mirrorRowBlocks.
    size_t i = 0, j = width;
    for (; j - i >= 32; i += 16, j -= 16) {
        const __m128i front = load<16>(from + i), back = load<16>(from + j - 16);
        store<16>(to + i, reversedSsse3(back));
        store<16>(to + j - 16, reversedSsse3(front));
    }
    if (j > i) {
        const __m128i front = load<16>(from + i), back = load<16>(from + j - 16);
        store<16>(to + i, reversedSsse3(back));
        store<16>(to + j - 16, reversedSsse3(front));
    }
}

__attribute__((target("ssse3"))) void reverseRowSsse3(uint8_t* row, size_t width) {
    size_t i = 0, j = width;
    for (; j - i >= 32; i += 16, j -= 16) {
        const __m128i front = load<16>(row + i), back = load<16>(row + j - 16);
        store<16>(row + i, reversedSsse3(back));
        store<16>(row + j - 16, reversedSsse3(front));
    }
    reverseMiddle(row + i, j - i);
}

}  // namespace

__attribute__((target("ssse3"))) void mirrorRowsSsse3(uint8_t* to, const uint8_t* from, int32_t width,
                                                      int32_t height) {
    if (width <= 0 || height <= 0) return;
    const size_t columns = size_t(width);
    for (int32_t y = 0; y < height; ++y, to += columns, from += columns) mirrorRowSsse3(to, from, columns);
}

__attribute__((target("ssse3"), flatten)) void zeroAroundMirroredCopySsse3(uint8_t* to, int32_t width, int32_t height,
                                                                  const uint8_t* from, ptrdiff_t fromStride,
                                                                  int32_t left, int32_t right, int32_t top,
                                                                  int32_t bottom) {
    zeroAroundRows<mirrorRowSsse3>(to, width, height, from, fromStride, left, right, top, bottom);
}

__attribute__((target("ssse3"), flatten)) void mirrorRowsInPlaceSsse3(uint8_t* pixels, int32_t width, int32_t height) {
    eachRow<reverseRowSsse3>(pixels, width, height);
}

// ---------------------------------------------------------------- choice
namespace {

// CPUID leaf 1, ECX bit 9. Asked directly rather than through the compiler's
// CPU model, which its runtime fills in from a constructor of its own.
bool hasSsse3() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

// 0 until the first mirror asks, then 1 for SSE2 or 2 for SSSE3. A plain
// zero-initialised flag: no constructor, no guard (the host calls from one
// thread).
int mirrorChoice = 0;

bool ssse3Chosen() {
    if (mirrorChoice == 0) mirrorChoice = hasSsse3() ? 2 : 1;
    return mirrorChoice == 2;
}

}  // namespace

void mirrorRows(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    if (ssse3Chosen()) {
        mirrorRowsSsse3(to, from, width, height);
    } else {
        mirrorRowsSse2(to, from, width, height);
    }
}

void zeroAroundMirroredCopy(uint8_t* to, int32_t width, int32_t height, const uint8_t* from,
                            ptrdiff_t fromStride, int32_t left, int32_t right, int32_t top, int32_t bottom) {
    if (ssse3Chosen()) {
        zeroAroundMirroredCopySsse3(to, width, height, from, fromStride, left, right, top, bottom);
    } else {
        zeroAroundMirroredCopySse2(to, width, height, from, fromStride, left, right, top, bottom);
    }
}

void mirrorRowsInPlace(uint8_t* pixels, int32_t width, int32_t height) {
    if (ssse3Chosen()) {
        mirrorRowsInPlaceSsse3(pixels, width, height);
    } else {
        mirrorRowsInPlaceSse2(pixels, width, height);
    }
}
