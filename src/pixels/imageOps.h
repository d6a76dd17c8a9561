// The plugin's image operations, built on the host's image routines. Every
// image the plugin makes comes from createImage and goes through freeImage.
#pragma once

#include <cstdint>

#include "host/hostRecords.h"
#include "pixels/pixelKernels.h"

// A new image of the given size, owned by the caller. Palette, mask flag and
// pixels are whatever the host gives a new image.
Image* createImage(int32_t width, int32_t height);

// Destroys the image in the holder and empties the holder. An empty holder is
// left as it is.
void freeImage(Image** holder);

// Sets every pixel to index 0.
void clearImage(Image* image);

// Draws the whole source over the top-left of the destination, leaving the
// destination pixel wherever the source pixel is index 0, clipped to both
// images: no byte outside either pixel block is read or written. The two are
// different images.
void drawImage(Image* destination, const Image* source);

// A cell of a source image: its top-left corner and its size. Kept as a
// corner and a size, since a cell far off the sheet has no right or bottom
// edge that fits an int32.
struct Cell {
    int32_t left, top, width, height;
};

// What clearImage(destination) and then drawing the cell of the source at
// the top-left of the destination with index 0 transparent leave, clipping
// included, written in one pass: the clipped cell is copied and only the rest
// is cleared. Mirrored, cell column x (source column left + x, index 0 where
// that lies outside the source) goes to column width - 1 - x of the
// destination. A cell of width or height 0 or less draws nothing.
void drawCell(Image* destination, const Image* source, Cell cell, bool mirrored);
// The same, absorbing every whole fingerprint stripe of the destination's
// pixels into the lanes as it writes them (see FingerprintLanes); the bytes
// after the last whole stripe are left to the caller. A destination without
// pixels absorbs nothing.
void drawCellAbsorbing(Image* destination, const Image* source, Cell cell, bool mirrored, FingerprintLanes& lanes);

// Copies 256 palette entries into the image and makes them take effect.
void copyPalette(Image* image, const uint8_t* palette);

// The two ways the plugin flips an image, as bits: both together turn it
// half round.
enum FlipDirection : uint8_t {
    mirrorFlip = 1,
    upsideDownFlip = 2,
};

// A new image, owned by the caller: the source mirrored (byte width - 1 - x
// of each row gets byte x), carrying the given mask flag and the source's
// palette.
Image* mirroredCopy(const Image* source, uint8_t maskFlag);
// The same turned upside down: row y of the copy is row height - 1 - y of
// the source. Made with the same host calls in the same order.
Image* upsideDownCopy(const Image* source, uint8_t maskFlag);

// The same two on an image's own pixels; nothing is made or called.
void mirrorInPlace(Image* image);
void upsideDownInPlace(Image* image);

// The copy, or the flip in place, of one direction.
Image* flippedCopy(const Image* source, uint8_t maskFlag, FlipDirection direction);
void flipInPlace(Image* image, FlipDirection direction);
