// The pixel loops behind the image operations, each in two versions: the
// fast one the plugin runs (SSE2, which every processor the host runs on has;
// mirroring also has an SSSE3 one for processors that have that) and a plain
// byte-at-a-time one that says what it must do. The plain ones stay for the
// differential test and as the benchmarks' naive baseline.
//
// None of them allocates, clips or looks outside the bytes it is given: the
// caller has already clipped every rectangle to both pixel blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Rectangle copy with a transparent index: for width x height bytes, rows
// fromStride and toStride apart, every source byte that differs from
// transparent replaces the destination byte. An index outside 0..255 matches
// no byte, so the rows are copied whole. The two blocks must not overlap.
void blendRows(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride, int32_t width,
               int32_t height, int32_t transparent);
void blendRowsPlain(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride, int32_t width,
                    int32_t height, int32_t transparent);

// Mirror left to right: byte width - 1 - x of each row of `to` gets byte x of
// the same row of `from`; both blocks are width x height, rows width apart.
// mirrorRows takes the SSSE3 version when the processor has it (asked once, on
// the first call) and the SSE2 one otherwise; both are here for the tests.
// The SSSE3 versions may be called only where the processor has SSSE3.
void mirrorRows(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);
void mirrorRowsSse2(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);
void mirrorRowsSsse3(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);
void mirrorRowsPlain(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);

// Sets count bytes to 0. The library's memset is the speed to meet, and
// nothing beats calling it.
inline void zeroBytes(uint8_t* to, size_t count) {
    std::memset(to, 0, count);
}
void zeroBytesPlain(uint8_t* to, size_t count);

// What zeroing a width x height block and then drawing into it with
// transparent index 0 leaves, written once per byte: columns left..right - 1
// of rows top..bottom - 1 get the source rectangle that starts at `from`
// (rows fromStride apart), every other byte becomes 0. Zeroed bytes under a
// transparent source byte are 0 either way, so the rectangle is a plain copy.
void zeroAroundCopy(uint8_t* to, int32_t width, int32_t height, const uint8_t* from, ptrdiff_t fromStride,
                    int32_t left, int32_t right, int32_t top, int32_t bottom);
void zeroAroundCopyPlain(uint8_t* to, int32_t width, int32_t height, const uint8_t* from, ptrdiff_t fromStride,
                         int32_t left, int32_t right, int32_t top, int32_t bottom);

// The same with the rectangle mirrored left to right: column left + c of each
// of its rows gets byte right - left - 1 - c of the source row. What a mirrored
// frame step leaves. Chosen like mirrorRows; both versions are here for the
// tests.
void zeroAroundMirroredCopy(uint8_t* to, int32_t width, int32_t height, const uint8_t* from,
                            ptrdiff_t fromStride, int32_t left, int32_t right, int32_t top, int32_t bottom);
void zeroAroundMirroredCopySse2(uint8_t* to, int32_t width, int32_t height, const uint8_t* from,
                                ptrdiff_t fromStride, int32_t left, int32_t right, int32_t top, int32_t bottom);
void zeroAroundMirroredCopySsse3(uint8_t* to, int32_t width, int32_t height, const uint8_t* from,
                                 ptrdiff_t fromStride, int32_t left, int32_t right, int32_t top, int32_t bottom);
void zeroAroundMirroredCopyPlain(uint8_t* to, int32_t width, int32_t height, const uint8_t* from,
                                 ptrdiff_t fromStride, int32_t left, int32_t right, int32_t top, int32_t bottom);

// Top to bottom: row y of `to` gets row height - 1 - y of `from`; both blocks
// are width x height, rows width apart, and must not overlap.
void reverseRowOrder(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);
void reverseRowOrderPlain(uint8_t* to, const uint8_t* from, int32_t width, int32_t height);

// The two mirrors in place on one width x height block: each row reversed
// (chosen like mirrorRows), or the order of the rows reversed.
void mirrorRowsInPlace(uint8_t* pixels, int32_t width, int32_t height);
void mirrorRowsInPlaceSse2(uint8_t* pixels, int32_t width, int32_t height);
void mirrorRowsInPlaceSsse3(uint8_t* pixels, int32_t width, int32_t height);
void mirrorRowsInPlacePlain(uint8_t* pixels, int32_t width, int32_t height);
void reverseRowOrderInPlace(uint8_t* pixels, int32_t width, int32_t height);
void reverseRowOrderInPlacePlain(uint8_t* pixels, int32_t width, int32_t height);
