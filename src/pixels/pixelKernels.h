// The pixel loops behind the image operations. Each exists as a plain
// byte-at-a-time reference that says what it must do (suffix Plain, in a
// file of its own built without auto-vectorisation) and as fast versions
// suffixed by the instruction set they need: Sse2, which every processor the
// host runs on has, and Ssse3 for the mirrors, whose byte reversal is one
// instruction there. The versions are reached through one table per set; the
// image operations use the table chosen once from the processor's features.
//
// None of them allocates, clips or looks outside the bytes it is given: the
// caller has already clipped every rectangle to both pixel blocks.
#pragma once

#include <cstddef>
#include <cstdint>

// A block of width x height bytes, rows width apart.
struct PixelBlock {
    uint8_t* pixels;
    int32_t width, height;
};

// Rows of a source: the first byte of the first row and the distance from
// one row to the next.
struct SourceRows {
    const uint8_t* first;
    ptrdiff_t stride;
};

// Columns left..right - 1 of rows top..bottom - 1.
struct Rectangle {
    int32_t left, top, right, bottom;
};

// Blend: for width x height bytes, rows toStride and fromStride apart, every
// source byte other than 0 replaces the destination byte. The two blocks must
// not overlap.
void blendRowsPlain(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride, int32_t width,
                    int32_t height);
void blendRowsSse2(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride, int32_t width,
                   int32_t height);

// What zeroing the block and then blending the rectangle's source into it
// leaves, written once per byte: the rectangle gets the rows of `from`, every
// other byte becomes 0. Zeroed bytes under a source byte of 0 are 0 either
// way, so the rectangle is a plain copy.
void zeroAroundCopyPlain(PixelBlock to, SourceRows from, Rectangle where);
void zeroAroundCopySse2(PixelBlock to, SourceRows from, Rectangle where);

// The same with the rectangle mirrored: column left + c of each of its rows
// gets byte right - left - 1 - c of the source row. What a mirrored frame
// step leaves.
void zeroAroundMirroredCopyPlain(PixelBlock to, SourceRows from, Rectangle where);
void zeroAroundMirroredCopySse2(PixelBlock to, SourceRows from, Rectangle where);
void zeroAroundMirroredCopySsse3(PixelBlock to, SourceRows from, Rectangle where);

// Mirror: byte width - 1 - x of each row of `to` gets byte x of the same row
// of `from`; both blocks are width x height, rows width apart, apart from
// each other.
void mirrorRowsPlain(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);
void mirrorRowsSse2(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);
void mirrorRowsSsse3(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);

// Upside down: row y of `to` gets row height - 1 - y of `from`; both blocks
// are width x height, rows width apart, apart from each other.
void upsideDownRowsPlain(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);
void upsideDownRowsSse2(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);

// The two on one width x height block in place.
void mirrorInPlacePlain(uint8_t* pixels, int32_t width, int32_t height);
void mirrorInPlaceSse2(uint8_t* pixels, int32_t width, int32_t height);
void mirrorInPlaceSsse3(uint8_t* pixels, int32_t width, int32_t height);
void upsideDownInPlacePlain(uint8_t* pixels, int32_t width, int32_t height);
void upsideDownInPlaceSse2(uint8_t* pixels, int32_t width, int32_t height);

// The running state of a fingerprint of bytes (the evidence's, in
// common/pictureEvidence.h, says what it is for): lanes of 16 bits, as many
// as the table's stripe has 16-bit words (PixelKernels::fingerprintStripeBytes
// / 2: 64 or 128). The bytes go in as stripes, each that many little-endian
// 16-bit words; lane k takes word k of every stripe, in order, modulo 2^16:
//     lane = (lane ^ (lane >> fingerprintShift) ^ word[k]) * fingerprintMultiplier
// The step is one-to-one in the lane for a given word (a shift right
// exclusive-ored in can be undone from the top bits down; the multiplier is
// odd) and in the word for a given lane, so a different word anywhere leaves
// its lane different at the end. Each word of a lane is multiplied in before
// the next comes: two words that meet with nothing between them (an
// exclusive or, then an addition) change places unseen wherever no carry
// tells them apart, as in mostly transparent rows. The shift takes the last
// product's top bits down, since a product's bits depend only on the bits
// below them: without it, words that differ in their top bit alone pass
// through every step as that bit, whatever their order. A chain's step waits
// on the multiply of the step before (five operations' latency), so the
// lanes are what keeps the vector units busy, and each table has as many as
// 32-bit code's eight vector registers hold beside one for the step: four
// chains of 32 bytes in AVX2 (128-byte stripes, which the SSE2 tables run as
// eight chains, some on the stack), four of 64 bytes in AVX-512 (256-byte
// stripes). A fingerprint is only ever compared with one the same table
// took: the table is chosen once, and fingerprints are never kept beyond the
// process.
constexpr size_t fingerprintLaneCapacity = 128;
struct FingerprintLanes {
    uint16_t lane[fingerprintLaneCapacity];
};
constexpr uint16_t fingerprintMultiplier = 0x9E37;
constexpr int fingerprintShift = 7;
// The two stripe widths the tables use.
constexpr size_t narrowStripeBytes = 128;
constexpr size_t wideStripeBytes = 2 * fingerprintLaneCapacity;

// The plain reference of absorbStripes for either stripe width; the plain
// table's entry is the narrow one.
void absorbStripesPlainOf(size_t stripeBytes, FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes);

// Absorbs `stripes` whole stripes from bytes into the lanes.
void absorbStripesPlain(FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes);
void absorbStripesSse2(FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes);
void absorbStripesAvx2(FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes);
void absorbStripesAvx512(FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes);

// zeroAroundCopy and its mirrored twin that also absorb into the lanes every
// whole stripe of the block they write, in order, as they write it: each row
// is absorbed while it is still in the nearest cache, not read again in a
// pass of its own. The bytes after the block's last whole stripe are left to
// the caller.
// The plain references, for either stripe width; the plain table's entries
// are the narrow ones.
void zeroAroundCopyAbsorbingPlainOf(size_t stripeBytes, PixelBlock to, SourceRows from, Rectangle where,
                                    FingerprintLanes& lanes);
void zeroAroundMirroredCopyAbsorbingPlainOf(size_t stripeBytes, PixelBlock to, SourceRows from, Rectangle where,
                                            FingerprintLanes& lanes);
void zeroAroundCopyAbsorbingPlain(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes);
void zeroAroundCopyAbsorbingSse2(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes);
void zeroAroundCopyAbsorbingAvx2(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes);
void zeroAroundCopyAbsorbingAvx512(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes);
void zeroAroundMirroredCopyAbsorbingPlain(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes);
void zeroAroundMirroredCopyAbsorbingSse2(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes);
void zeroAroundMirroredCopyAbsorbingSsse3(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes);
void zeroAroundMirroredCopyAbsorbingAvx2(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes);
void zeroAroundMirroredCopyAbsorbingAvx512(PixelBlock to, SourceRows from, Rectangle where,
                                           FingerprintLanes& lanes);

// Sets count bytes to 0. The fast tables take the library's memset, which
// nothing beats.
void zeroBytesPlain(uint8_t* to, size_t count);
void zeroBytesLibrary(uint8_t* to, size_t count);

// One instruction set's versions of every loop.
struct PixelKernels {
    const char* name;
    // The width of the fingerprint's stripes: narrowStripeBytes or
    // wideStripeBytes.
    size_t fingerprintStripeBytes;
    void (*zeroBytes)(uint8_t* to, size_t count);
    void (*blendRows)(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride, int32_t width,
                      int32_t height);
    void (*zeroAroundCopy)(PixelBlock to, SourceRows from, Rectangle where);
    void (*zeroAroundMirroredCopy)(PixelBlock to, SourceRows from, Rectangle where);
    void (*mirrorRows)(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);
    void (*upsideDownRows)(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);
    void (*mirrorInPlace)(uint8_t* pixels, int32_t width, int32_t height);
    void (*upsideDownInPlace)(uint8_t* pixels, int32_t width, int32_t height);
    void (*absorbStripes)(FingerprintLanes& lanes, const uint8_t* bytes, size_t stripes);
    void (*zeroAroundCopyAbsorbing)(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes);
    void (*zeroAroundMirroredCopyAbsorbing)(PixelBlock to, SourceRows from, Rectangle where, FingerprintLanes& lanes);
};

// The plain references: the tests' and benchmarks' baseline, not in the DLL.
extern const PixelKernels kernelsPlain;
extern const PixelKernels kernelsSse2;
// May run only where processorHasSsse3().
extern const PixelKernels kernelsSsse3;
// The SSSE3 table with the fingerprint's loops in AVX2, whose registers hold
// a whole stripe. May run only where processorHasAvx2().
extern const PixelKernels kernelsAvx2;
// The AVX2 table with the fingerprint's loops in AVX-512 (F and BW), twice
// as wide again. May run only where processorHasAvx512().
extern const PixelKernels kernelsAvx512;

// CPUID leaf 1, ECX bit 9.
bool processorHasSsse3();
// CPUID leaf 7, EBX bit 5, and the system saving the YMM registers
// (OSXSAVE, then XGETBV's bits for the XMM and YMM state).
bool processorHasAvx2();
// CPUID leaf 7, EBX bits 16 and 30 (AVX-512 F and BW), and the system saving
// the mask and ZMM registers as well (XGETBV's bits 5 to 7).
bool processorHasAvx512();

// The fast tables this processor can run: SSE2, then SSSE3 where it has it,
// then AVX2 where it has that as well, then AVX-512 where it has that too.
struct RunnableKernels {
    const PixelKernels* tables[4];
    int count;
    const PixelKernels* const* begin() const { return tables; }
    const PixelKernels* const* end() const { return tables + count; }
};
RunnableKernels runnableKernels();

// The table the image operations use: the best of runnableKernels(), chosen
// once when the plugin's code is loaded.
const PixelKernels& pixelKernels();
