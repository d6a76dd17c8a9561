// The plain references, one byte at a time, as the operations are defined.
// The build compiles this file without auto-vectorisation or loops turned
// into library calls, so that they stay the per-byte baseline the benchmarks
// compare against.
#include "pixels/pixelKernels.h"

// A source byte of 0 is transparent: 0 5 0 blended over 7 7 7 leaves 7 5 7. The strides are signed
// and counted in bytes, separately from the width, so either image may be a window into wider
// rows.
void blendRowsPlain(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride, int32_t width,
                    int32_t height) {
    for (int32_t r = 0; r < height; ++r, to += toStride, from += fromStride) {
        for (int32_t c = 0; c < width; ++c) {
            if (from[c] != 0) to[c] = from[c];
        }
    }
}

void zeroBytesPlain(uint8_t* to, size_t count) {
    for (size_t i = 0; i < count; ++i) to[i] = 0;
}

void zeroAroundCopyPlain(PixelBlock to, SourceRows from, Rectangle where) {
    if (to.width <= 0 || to.height <= 0) return;
    zeroBytesPlain(to.pixels, size_t(to.width) * size_t(to.height));
    // Blending onto bytes just zeroed amounts to a copy, since a skipped 0 leaves a 0. The
    // rectangle is not clipped, so it must lie within the block. With a width of 10, top 2 and
    // left 3, the first byte written is at 2 * 10 + 3 = 23.
    blendRowsPlain(to.pixels + ptrdiff_t{where.top} * to.width + where.left, to.width, from.first, from.stride,
                   where.right - where.left, where.bottom - where.top);
}

void zeroAroundMirroredCopyPlain(PixelBlock to, SourceRows from, Rectangle where) {
    if (to.width <= 0 || to.height <= 0) return;
    zeroBytesPlain(to.pixels, size_t(to.width) * size_t(to.height));
    const int32_t columns = where.right - where.left;
    const uint8_t* source = from.first;
    // The source starts at the rectangle's top row, not the block's, so it advances once per row
    // drawn.
    for (int32_t r = where.top; r < where.bottom; ++r, source += from.stride) {
        uint8_t* row = to.pixels + ptrdiff_t{r} * to.width + where.left;
        for (int32_t c = 0; c < columns; ++c) {
            const uint8_t value = source[columns - 1 - c];
            if (value != 0) row[c] = value;
        }
    }
}

// The two images must not overlap: writing a row's far end first would destroy source bytes still
// to be read.
void mirrorRowsPlain(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y, to += width, from += width) {
        for (int32_t x = 0; x < width; ++x) to[width - 1 - x] = from[x];
    }
}

void upsideDownRowsPlain(uint8_t* to, const uint8_t* from, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* source = from + ptrdiff_t{height - 1 - y} * width;
        for (int32_t x = 0; x < width; ++x) to[ptrdiff_t{y} * width + x] = source[x];
    }
}

void mirrorInPlacePlain(uint8_t* pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    for (int32_t y = 0; y < height; ++y, pixels += width) {
        // Stopping at half the width matters, as going on would swap each pair back. For width 5
        // the pairs are 0 and 4, 1 and 3; column 2 stays.
        for (int32_t x = 0; x < width / 2; ++x) {
            const uint8_t left = pixels[x];
            pixels[x] = pixels[width - 1 - x];
            pixels[width - 1 - x] = left;
        }
    }
}

void upsideDownInPlacePlain(uint8_t* pixels, int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) return;
    // An odd height leaves the middle row where it is.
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

namespace {

// Low byte first, as x86 vector loads see 16-bit lanes: bytes 0x34, 0x12 give 0x1234.
uint16_t wordAt(const uint8_t* bytes, size_t k) {
    return static_cast<uint16_t>(bytes[2 * k] | bytes[2 * k + 1] << 8);
}

}  // namespace

// Lane k takes word k of every stripe, each step building on the last, so the order of stripes
// changes the result.
void absorbStripesPlainOf(size_t stripeBytes, FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes) {
    for (size_t s = 0; s < stripes; ++s, bytes += stripeBytes) {
        for (size_t k = 0; k < stripeBytes / 2; ++k) {
            const uint32_t lane = lanes.lane[k];
            const uint32_t mixed = (lane ^ (lane >> fingerprintShift)) ^ wordAt(bytes, k);
            // Only the low 16 bits are kept, as the vector kernels' mullo does.
            lanes.lane[k] = static_cast<uint16_t>(mixed * fingerprintMultiplier);
        }
    }
}

void absorbStripesPlain(FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes) {
    absorbStripesPlainOf(narrowStripeBytes, lanes, bytes, stripes);
}

void zeroAroundCopyAbsorbingPlainOf(size_t stripeBytes, PixelBlock to, SourceRows from, Rectangle where,
                                    FingerprintLanes& lanes) {
    zeroAroundCopyPlain(to, from, where);
    // The copy returns silently on an empty block, so the test is repeated here; a negative size
    // would turn into a huge count.
    if (to.width > 0 && to.height > 0) {
        // The division drops a partial stripe: of 100 bytes with 64-byte stripes, 64 are absorbed
        // and the last 36 are only written.
        absorbStripesPlainOf(stripeBytes, lanes, to.pixels, size_t(to.width) * size_t(to.height) / stripeBytes);
    }
}

void zeroAroundMirroredCopyAbsorbingPlainOf(size_t stripeBytes, PixelBlock to, SourceRows from, Rectangle where,
                                            FingerprintLanes& lanes) {
    zeroAroundMirroredCopyPlain(to, from, where);
    if (to.width > 0 && to.height > 0) {
        absorbStripesPlainOf(stripeBytes, lanes, to.pixels, size_t(to.width) * size_t(to.height) / stripeBytes);
    }
}

void zeroAroundCopyAbsorbingPlain(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    zeroAroundCopyAbsorbingPlainOf(narrowStripeBytes, to, from, where, lanes);
}

void zeroAroundMirroredCopyAbsorbingPlain(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes) {
    zeroAroundMirroredCopyAbsorbingPlainOf(narrowStripeBytes, to, from, where, lanes);
}

// Entries are matched by position, and neighbours such as the two row-flipping functions share a
// signature, so swapping them would still compile. The stripe size must agree with the one the
// absorbing entries use.
const PixelKernels kernelsPlain = {
    "plain",
    narrowStripeBytes,
    zeroBytesPlain,
    blendRowsPlain,
    zeroAroundCopyPlain,
    zeroAroundMirroredCopyPlain,
    mirrorRowsPlain,
    upsideDownRowsPlain,
    mirrorInPlacePlain,
    upsideDownInPlacePlain,
    absorbStripesPlain,
    zeroAroundCopyAbsorbingPlain,
    zeroAroundMirroredCopyAbsorbingPlain,
};
