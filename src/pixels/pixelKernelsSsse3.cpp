// The SSSE3 kernels: the mirrors, where one pshufb reverses 16 bytes that
// SSE2 needs three shuffles and a byte swap for. The build compiles this file
// alone for SSSE3; its functions run only once the processor has said it has
// it, and the rest of the table is the SSE2 kernels'.
#include <tmmintrin.h>

#include "pixels/pixelKernels.h"
#include "pixels/pixelRows.h"

void zeroAroundMirroredCopySsse3(PixelBlock to, SourceRows from, Rectangle where) {
    zeroAroundRows<mirrorRow<ReverseSsse3>>(to, from, where);
}

void zeroAroundMirroredCopyAbsorbingSsse3(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    zeroAroundRowsAbsorbing<mirrorRow<ReverseSsse3>, MirroredRow<ReverseSsse3>, narrowStripeBytes>(to, from, where,
                                                                                             lanes);
}

void mirrorRowsSsse3(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    eachRowPair<mirrorRow<ReverseSsse3>>(to, from, width, height);
}

void mirrorInPlaceSsse3(uint8_t* pixels, int32_t width, int32_t height) {
    eachRow<mirrorRowInPlace<ReverseSsse3>>(pixels, width, height);
}

const PixelKernels kernelsSsse3 = {
    "SSSE3",
    narrowStripeBytes,
    zeroBytesLibrary,
    blendRowsSse2,
    zeroAroundCopySse2,
    zeroAroundMirroredCopySsse3,
    mirrorRowsSsse3,
    upsideDownRowsSse2,
    mirrorInPlaceSsse3,
    upsideDownInPlaceSse2,
    absorbStripesSse2,
    zeroAroundCopyAbsorbingSse2,
    zeroAroundMirroredCopyAbsorbingSsse3,
};
