#include "pixels/imageOps.h"

#include <algorithm>
#include <cstring>

#include "host/hostRoutines.h"
#include "pixels/pixelKernels.h"

namespace {

int64_t pixelCount(const Image* image) {
    if (image->width <= 0 || image->height <= 0) return 0;
    return int64_t{image->width} * image->height;
}

// The part [first, last) of 0..length along one axis for which both the
// source and the destination coordinate fall inside their images. Worked in
// 64 bits so that no argument can overflow it.
struct Span {
    int64_t first;
    int64_t last;
};

Span clipAxis(int64_t length, int64_t destinationStart, int64_t destinationSize,
              int64_t sourceStart, int64_t sourceSize) {
    Span span{0, length};
    span.first = std::max({span.first, -destinationStart, -sourceStart});
    span.last = std::min({span.last, destinationSize - destinationStart, sourceSize - sourceStart});
    return span;
}

}  // namespace

Image* createImage(int32_t width, int32_t height) {
    Image* image = constructImage(imageClassReference(), 1);
    setImageSize(image, width, height);
    return image;
}

void freeImage(Image** holder) {
    if (*holder == nullptr) return;
    destroyImage(*holder, 1);
    *holder = nullptr;
}

void clearImage(Image* image) {
    // An image's pixel block lies in this 32-bit process, so its size fits.
    const int32_t width = image->width, height = image->height;
    if (width > 0 && height > 0) zeroBytes(image->pixels, size_t(width) * size_t(height));
}

void drawImage(Image* destination, int32_t x, int32_t y, const Image* source, int32_t sourceX,
               int32_t sourceY, int32_t width, int32_t height, int32_t transparent) {
    if (width == -1) width = source->width;
    if (height == -1) height = source->height;
    if (width <= 0 || height <= 0) return;
    if (pixelCount(source) == 0 || pixelCount(destination) == 0) return;

    const Span columns = clipAxis(width, x, destination->width, sourceX, source->width);
    const Span rows = clipAxis(height, y, destination->height, sourceY, source->height);
    if (columns.first >= columns.last || rows.first >= rows.last) return;

    const int64_t sourceStride = source->width;
    const int64_t destinationStride = destination->width;
    const uint8_t* from = source->pixels + (sourceY + rows.first) * sourceStride + sourceX + columns.first;
    uint8_t* to = destination->pixels + (y + rows.first) * destinationStride + x + columns.first;
    const auto clippedWidth = static_cast<int32_t>(columns.last - columns.first);
    const auto clippedHeight = static_cast<int32_t>(rows.last - rows.first);
    // Within one image the rectangles may overlap, and only the byte order of
    // the plain loop says what that gives.
    if (source->pixels == destination->pixels) {
        blendRowsPlain(to, destinationStride, from, sourceStride, clippedWidth, clippedHeight, transparent);
    } else {
        blendRows(to, destinationStride, from, sourceStride, clippedWidth, clippedHeight, transparent);
    }
}

void clearAndDraw(Image* destination, const Image* source, int32_t sourceX, int32_t sourceY, int32_t width,
                  int32_t height) {
    if (pixelCount(destination) == 0) return;
    if (width == -1) width = source->width;
    if (height == -1) height = source->height;
    // Drawing an image into itself after clearing it draws zeros over zeros.
    if (width <= 0 || height <= 0 || pixelCount(source) == 0 || source->pixels == destination->pixels) {
        clearImage(destination);
        return;
    }
    const Span columns = clipAxis(width, 0, destination->width, sourceX, source->width);
    const Span rows = clipAxis(height, 0, destination->height, sourceY, source->height);
    if (columns.first >= columns.last || rows.first >= rows.last) {
        clearImage(destination);
        return;
    }
    const int64_t sourceStride = source->width;
    const uint8_t* from = source->pixels + (sourceY + rows.first) * sourceStride + sourceX + columns.first;
    zeroAroundCopy(destination->pixels, destination->width, destination->height, from, sourceStride,
                   static_cast<int32_t>(columns.first), static_cast<int32_t>(columns.last),
                   static_cast<int32_t>(rows.first), static_cast<int32_t>(rows.last));
}

void clearAndDrawMirrored(Image* destination, const Image* source, int32_t sourceX, int32_t sourceY,
                          int32_t width, int32_t height) {
    if (pixelCount(destination) == 0) return;
    if (width <= 0 || height <= 0 || pixelCount(source) == 0 || source->pixels == destination->pixels) {
        clearImage(destination);
        return;
    }
    // Destination column d shows source column rightmost - d: it comes from
    // the source where 0 <= rightmost - d < source width.
    const int64_t rightmost = int64_t{sourceX} + width - 1;
    const Span columns{std::max<int64_t>(0, rightmost - (source->width - 1)),
                       std::min<int64_t>({width, destination->width, rightmost + 1})};
    const Span rows = clipAxis(height, 0, destination->height, sourceY, source->height);
    if (columns.first >= columns.last || rows.first >= rows.last) {
        clearImage(destination);
        return;
    }
    // The run starts at the source column of the last destination column.
    const int64_t sourceStride = source->width;
    const uint8_t* from =
        source->pixels + (sourceY + rows.first) * sourceStride + (rightmost - (columns.last - 1));
    zeroAroundMirroredCopy(destination->pixels, destination->width, destination->height, from, sourceStride,
                           static_cast<int32_t>(columns.first), static_cast<int32_t>(columns.last),
                           static_cast<int32_t>(rows.first), static_cast<int32_t>(rows.last));
}

void copyPalette(Image* image, const uint8_t* palette) {
    std::memcpy(image->palette, palette, sizeof image->palette);
    applyPalette(image);
}

namespace {

// A copy of the source's size, mask flag and palette, its pixels written by
// the kernel from the source's.
Image* copyThrough(const Image* source, uint8_t maskFlag,
                   void (*kernel)(uint8_t*, const uint8_t*, int32_t, int32_t)) {
    const int32_t width = source->width;
    const int32_t height = source->height;
    Image* copy = createImage(width, height);
    copy->maskFlag = maskFlag;
    copyPalette(copy, source->palette);
    kernel(copy->pixels, source->pixels, width, height);
    return copy;
}

}  // namespace

Image* mirroredCopy(const Image* source, uint8_t maskFlag) {
    return copyThrough(source, maskFlag, mirrorRows);
}

Image* upsideDownCopy(const Image* source, uint8_t maskFlag) {
    return copyThrough(source, maskFlag, reverseRowOrder);
}

void mirrorInPlace(Image* image) {
    mirrorRowsInPlace(image->pixels, image->width, image->height);
}

void turnUpsideDownInPlace(Image* image) {
    reverseRowOrderInPlace(image->pixels, image->width, image->height);
}
