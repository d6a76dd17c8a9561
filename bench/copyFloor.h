// The SSE2 copy that the bench holds copies and frame steps to, shared by
// pixelBench.cpp and evidenceBench.cpp: unaligned vectors of 16 bytes as the
// kernels use, the row's last vector overlapping the one before it as in the
// kernels. GCC does not see it as a copy it could hand to the library: each
// vector is passed through an opaque register move first. Beside it, the
// read of a block that a check of it must at least make.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "pixels/pixelKernels.h"

namespace benchFloor {

inline __m128i load16(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i opaque(__m128i v) {
    asm("" : "+x"(v));
    return v;
}

// Rows of width >= 16 bytes copied forwards, four vectors a turn.
inline void copyRowsFloor(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride,
                          size_t width, int32_t height) {
    const size_t last = width - 16;
    for (int32_t r = 0; r < height; ++r, to += toStride, from += fromStride) {
        size_t i = 0;
        for (; i + 64 <= last; i += 64) {
            const __m128i a = opaque(load16(from + i)), b = opaque(load16(from + i + 16));
            const __m128i c = opaque(load16(from + i + 32)), d = opaque(load16(from + i + 48));
            store16(to + i, a);
            store16(to + i + 16, b);
            store16(to + i + 32, c);
            store16(to + i + 48, d);
        }
        for (; i < last; i += 16) store16(to + i, opaque(load16(from + i)));
        store16(to + last, opaque(load16(from + last)));
    }
}

// count >= 128 bytes read two vectors a turn, into two sums combined and
// kept from the optimiser at the end: the read a check of a block must at
// least make, with vectors of 16, 32 or 64 bytes (the last ones overlap the
// turn before).
inline void readSse2(const uint8_t* from, size_t count) {
    __m128i a = _mm_setzero_si128(), b = a;
    const size_t last = count - 32;
    for (size_t i = 0; i < last; i += 32) {
        a = _mm_or_si128(a, load16(from + i));
        b = _mm_or_si128(b, load16(from + i + 16));
    }
    const __m128i sum =
        _mm_or_si128(_mm_or_si128(a, load16(from + last)), _mm_or_si128(b, load16(from + last + 16)));
    asm volatile("" : : "x"(sum));
}

[[gnu::target("avx2")]] inline __m256i load32(const uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

[[gnu::target("avx2")]] inline void readAvx2(const uint8_t* from, size_t count) {
    __m256i a = _mm256_setzero_si256(), b = a;
    const size_t last = count - 64;
    for (size_t i = 0; i < last; i += 64) {
        a = _mm256_or_si256(a, load32(from + i));
        b = _mm256_or_si256(b, load32(from + i + 32));
    }
    const __m256i sum =
        _mm256_or_si256(_mm256_or_si256(a, load32(from + last)), _mm256_or_si256(b, load32(from + last + 32)));
    asm volatile("" : : "x"(sum));
}

[[gnu::target("avx512f")]] inline void readAvx512(const uint8_t* from, size_t count) {
    __m512i a = _mm512_setzero_si512(), b = a;
    const size_t last = count - 128;
    for (size_t i = 0; i < last; i += 128) {
        a = _mm512_or_si512(a, _mm512_loadu_si512(from + i));
        b = _mm512_or_si512(b, _mm512_loadu_si512(from + i + 64));
    }
    const __m512i sum = _mm512_or_si512(_mm512_or_si512(a, _mm512_loadu_si512(from + last)),
                                        _mm512_or_si512(b, _mm512_loadu_si512(from + last + 64)));
    asm volatile("" : : "v"(sum));
}

// count >= 128 bytes read with the widest vectors the plugin's fingerprint
// uses on this processor.
inline void readFloor(const uint8_t* from, size_t count) {
    static const int width = processorHasAvx512() ? 64 : processorHasAvx2() ? 32 : 16;
    if (width == 64) {
        readAvx512(from, count);
    } else if (width == 32) {
        readAvx2(from, count);
    } else {
        readSse2(from, count);
    }
}

}  // namespace benchFloor
