// The AVX-512 kernels (F and BW): the fingerprint's loops, whose four
// registers of 64 bytes hold a wide stripe, four chains side by side, with
// room left for the step in 32-bit code's eight registers. The build
// compiles this file alone for AVX-512; its functions run only once the
// processor and the system have said they have it, and the rest of the
// table is the AVX2 table's.
//
// GCC 12's AVX-512 intrinsics hand their builtins a vector they leave
// undefined as the unused merge source, which it then warns of as maybe
// uninitialized wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include "pixels/pixelKernels.h"
#include "pixels/pixelRows.h"

namespace {

struct Zmm {
    using Vector = __m512i;
    static constexpr int bytes = 64;
    static Vector load(const uint8_t* p) { return _mm512_loadu_si512(p); }
    static void store(uint8_t* p, Vector v) { _mm512_storeu_si512(p, v); }
    static Vector zero() { return _mm512_setzero_si512(); }
    // As Xmm::step, thirty-two lanes at once.
    static Vector step(Vector lane, Vector words) {
        const Vector multiplier = _mm512_set1_epi16(static_cast<int16_t>(fingerprintMultiplier));
        Vector withWords = _mm512_xor_si512(lane, words);
        asm("" : "+v"(withWords));
        return _mm512_mullo_epi16(_mm512_xor_si512(withWords, _mm512_srli_epi16(lane, fingerprintShift)),
                                  multiplier);
    }
};

// 64 bytes reversed: each quarter's bytes, then the quarters.
struct MirroredRowAvx512 {
    using Vectors = Zmm;
    static const uint8_t* first(const uint8_t* source, size_t width) { return source + width - 64; }
    static constexpr ptrdiff_t step = -64;
    static __m512i vector(const uint8_t* p) {
        // Bytes 15 down to 0 in each quarter, as four 32-bit words from the
        // lowest up.
        const __m512i reverse = _mm512_set4_epi32(0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F);
        const __m512i quarters = _mm512_shuffle_epi8(Zmm::load(p), reverse);
        return _mm512_shuffle_i64x2(quarters, quarters, _MM_SHUFFLE(0, 1, 2, 3));
    }
};

}  // namespace

void absorbStripesAvx512(FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes) {
    Absorber<Zmm, wideStripeBytes> absorber(lanes, bytes);
    absorber.upTo(bytes + stripes * wideStripeBytes);
    absorber.storeInto(lanes);
}

void zeroAroundCopyAbsorbingAvx512(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    zeroAroundRowsAbsorbing<copyRow, ForwardRow<Zmm>, wideStripeBytes>(to, from, where, lanes);
}

void zeroAroundMirroredCopyAbsorbingAvx512(PixelBlock to, SourceRows from, Rectangle where,
                                           FingerprintLanes& lanes) {
    zeroAroundRowsAbsorbing<mirrorRow<ReverseSsse3>, MirroredRowAvx512, wideStripeBytes>(to, from, where, lanes);
}

const PixelKernels kernelsAvx512 = {
    "AVX-512",
    wideStripeBytes,
    zeroBytesLibrary,
    blendRowsSse2,
    zeroAroundCopySse2,
    zeroAroundMirroredCopySsse3,
    mirrorRowsSsse3,
    upsideDownRowsSse2,
    mirrorInPlaceSsse3,
    upsideDownInPlaceSse2,
    absorbStripesAvx512,
    zeroAroundCopyAbsorbingAvx512,
    zeroAroundMirroredCopyAbsorbingAvx512,
};
