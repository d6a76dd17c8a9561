// The SSE2 copy that the bench holds copies and frame steps to, shared by
// pixelBench.cpp and evidenceBench.cpp: unaligned vectors of 16 bytes as the
// kernels use, the row's last vector overlapping the one before it as in the
// kernels. GCC does not see it as a copy it could hand to the library: each
// vector is passed through an opaque register move first.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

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

}  // namespace benchFloor
