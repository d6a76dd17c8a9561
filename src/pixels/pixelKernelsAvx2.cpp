// The AVX2 kernels: the fingerprint's loops, whose four registers of 32
// bytes hold a narrow stripe, four chains side by side (SSE2 needs eight,
// and 32-bit code has eight registers). The build compiles
// this file alone for AVX2; its functions run only once the processor and
// the system have said they have it, and the rest of the table is the
// SSSE3 kernels'.
#include <immintrin.h>

#include "pixels/pixelKernels.h"
#include "pixels/pixelRows.h"

namespace {

struct Ymm {
    using Vector = __m256i;
    static constexpr int bytes = 32;
    static Vector load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void store(uint8_t* p, Vector v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static Vector zero() { return _mm256_setzero_si256(); }
    // As Xmm::step, sixteen lanes at once.
    static Vector step(Vector lane, Vector words) {
        const Vector multiplier = _mm256_set1_epi16(static_cast<int16_t>(fingerprintMultiplier));
        Vector withWords = _mm256_xor_si256(lane, words);
        asm("" : "+x"(withWords));
        return _mm256_mullo_epi16(_mm256_xor_si256(withWords, _mm256_srli_epi16(lane, fingerprintShift)),
                                  multiplier);
    }
};

// 32 bytes reversed: each half's bytes, then the halves.
struct MirroredRowAvx2 {
    using Vectors = Ymm;
    static const uint8_t* first(const uint8_t* source, size_t width) { return source + width - 32; }
    static constexpr ptrdiff_t step = -32;
    static __m256i vector(const uint8_t* p) {
        const __m256i halves = _mm256_shuffle_epi8(
            Ymm::load(p), _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11,
                                           10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0));
        return _mm256_permute4x64_epi64(halves, _MM_SHUFFLE(1, 0, 3, 2));
    }
};

}  // namespace

void absorbStripesAvx2(FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes) {
    Absorber<Ymm, narrowStripeBytes> absorber(lanes, bytes);
    absorber.upTo(bytes + stripes * narrowStripeBytes);
    absorber.storeInto(lanes);
}

void zeroAroundCopyAbsorbingAvx2(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    zeroAroundRowsAbsorbing<copyRow, ForwardRow<Ymm>, narrowStripeBytes>(to, from, where, lanes);
}

void zeroAroundMirroredCopyAbsorbingAvx2(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    zeroAroundRowsAbsorbing<mirrorRow<ReverseSsse3>, MirroredRowAvx2, narrowStripeBytes>(to, from, where, lanes);
}

const PixelKernels kernelsAvx2 = {
    "AVX2",
    narrowStripeBytes,
    zeroBytesLibrary,
    blendRowsSse2,
    zeroAroundCopySse2,
    zeroAroundMirroredCopySsse3,
    mirrorRowsSsse3,
    upsideDownRowsSse2,
    mirrorInPlaceSsse3,
    upsideDownInPlaceSse2,
    absorbStripesAvx2,
    zeroAroundCopyAbsorbingAvx2,
    zeroAroundMirroredCopyAbsorbingAvx2,
};
