// The plugin's image operations, built on the host's image routines. Every
// image the plugin makes comes from createImage and goes through freeImage.
#pragma once

#include <cstdint>

#include "host/hostRecords.h"

// A new image of the given size, owned by the caller. Palette, mask flag and
// pixels are whatever the host gives a new image.
Image* createImage(int32_t width, int32_t height);

// Destroys the image in the holder and empties the holder. An empty holder is
// left as it is.
void freeImage(Image** holder);

// Sets every pixel to index 0.
void clearImage(Image* image);

// Copies a width x height rectangle from (sourceX, sourceY) of the source to
// (x, y) of the destination, leaving the destination pixel wherever the
// source pixel equals the transparent index. A width or height of exactly -1
// stands for the source's full width or height. The rectangle is clipped to
// both images: no byte outside either pixel block is read or written.
// The plugin's own calls pass explicit sizes, index 0 and two images; the -1
// sizes, other indices and one image as both are kept because they are part
// of the operation as defined, which its tests hold it to.
void drawImage(Image* destination, int32_t x, int32_t y, const Image* source, int32_t sourceX,
               int32_t sourceY, int32_t width, int32_t height, int32_t transparent);

// What clearImage(destination) and then drawImage(destination, 0, 0, source,
// sourceX, sourceY, width, height, 0) leave, clipping included, but written in
// one pass: the clipped rectangle is copied and only the rest is cleared. It
// takes every argument drawImage takes, so that the two stay interchangeable.
void clearAndDraw(Image* destination, const Image* source, int32_t sourceX, int32_t sourceY, int32_t width,
                  int32_t height);

// What clearAndDraw leaves with the cell mirrored left to right within it:
// cell column x (sourceX + x of the source, index 0 where that lies outside
// the source) goes to column width - 1 - x of the destination, clipped to the
// destination, in one pass. A width or height of 0 or less draws nothing.
void clearAndDrawMirrored(Image* destination, const Image* source, int32_t sourceX, int32_t sourceY, int32_t width,
                          int32_t height);

// Copies 256 palette entries into the image and makes them take effect.
void copyPalette(Image* image, const uint8_t* palette);

// A new image, owned by the caller: source mirrored left to right, carrying
// the given mask flag and the source's palette.
Image* mirroredCopy(const Image* source, uint8_t maskFlag);
// The same turned top to bottom: row y of the copy is row height - 1 - y of
// the source. Made with the same host calls in the same order.
Image* upsideDownCopy(const Image* source, uint8_t maskFlag);

// The two mirrors on an image's own pixels; nothing is made or called.
void mirrorInPlace(Image* image);
void turnUpsideDownInPlace(Image* image);
