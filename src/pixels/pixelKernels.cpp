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

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

// ---------------------------------------------------------------- fast
// The DLL is built for SSE2 anyway; the unit-test build is not, so the
// kernels ask for it themselves.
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

// Copy with the same overlapping last vector. Rows narrower than a vector,
// and wide ones, where the call no longer matters, go to memcpy.
inline void copyRow(uint8_t* to, const uint8_t* from, size_t width) {
    if (width < 16 || width >= 256) {
        std::memcpy(to, from, width);
        return;
    }
    const size_t last = width - 16;
    const __m128i tail = load<16>(from + last);
    for (size_t i = 0; i < last; i += 16) store<16>(to + i, load<16>(from + i));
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

// Rows of width >= size bytes: the source block at i lands reversed at
// width - size - i. The last block overlaps; it rewrites the same values.
template <int size>
inline void mirrorAll(uint8_t* to, const uint8_t* from, size_t width, int32_t height) {
    const size_t last = width - size;
    for (int32_t y = 0; y < height; ++y, to += width, from += width) {
        for (size_t i = 0; i < last; i += size) store<size>(to + last - i, reversed<size>(load<size>(from + i)));
        store<size>(to, reversed<size>(load<size>(from + last)));
    }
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
    if (columns >= 16) {
        mirrorAll<16>(to, from, columns, height);
    } else if (columns >= 8) {
        mirrorAll<8>(to, from, columns, height);
    } else {
        for (int32_t y = 0; y < height; ++y, to += columns, from += columns) {
            for (size_t x = 0; x < columns; ++x) to[columns - 1 - x] = from[x];
        }
    }
}

void zeroAroundCopy(uint8_t* to, int32_t width, int32_t height, const uint8_t* from, ptrdiff_t fromStride,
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
            copyRow(to + start, from, columns);
            done = start + columns;
        }
    }
    if (total > done) std::memset(to + done, 0, total - done);
}

#if defined(__clang__)
#pragma clang attribute pop
#elif defined(__GNUC__)
#pragma GCC pop_options
#endif

// ---------------------------------------------------------------- SSSE3
// Only this function may use SSSE3, and only once the processor has said it
// has it: the rest of the DLL stays SSE2. One pshufb reverses 16 bytes, where
// SSE2 needs three shuffles and a byte swap. Outside the SSE2 region above so
// that its own target is the only one it carries.
__attribute__((target("ssse3"))) void mirrorRowsSsse3(uint8_t* to, const uint8_t* from, int32_t width,
                                                      int32_t height) {
    if (width < 16 || height <= 0) {
        mirrorRowsSse2(to, from, width, height);
        return;
    }
    const size_t columns = size_t(width);
    const size_t last = columns - 16;
    const __m128i reverse = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    for (int32_t y = 0; y < height; ++y, to += columns, from += columns) {
        for (size_t i = 0; i < last; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + last - i), _mm_shuffle_epi8(v, reverse));
        }
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + last));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(v, reverse));
    }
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

}  // namespace

void mirrorRows(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    if (mirrorChoice == 0) mirrorChoice = hasSsse3() ? 2 : 1;
    if (mirrorChoice == 2) {
        mirrorRowsSsse3(to, from, width, height);
    } else {
        mirrorRowsSse2(to, from, width, height);
    }
}
