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

PixelBlock blockOf(Image* image) {
    return {image->pixels, image->width, image->height};
}

// Spans within an image, so in range of its int32 sizes.
Rectangle rectangleOf(Span columns, Span rows) {
    return {static_cast<int32_t>(columns.first), static_cast<int32_t>(rows.first), static_cast<int32_t>(columns.last),
            static_cast<int32_t>(rows.last)};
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
    if (width > 0 && height > 0) pixelKernels().zeroBytes(image->pixels, size_t(width) * size_t(height));
}

void drawImage(Image* destination, const Image* source) {
    if (pixelCount(source) == 0 || pixelCount(destination) == 0) return;
    const int32_t width = std::min(destination->width, source->width);
    const int32_t height = std::min(destination->height, source->height);
    pixelKernels().blendRows(destination->pixels, destination->width, source->pixels, source->width, width, height);
}

namespace {

// The destination columns and rows that the cell reaches inside the source;
// empty when it reaches none. Mirrored, destination column d shows source
// column rightmost - d, so it comes from the source where
// 0 <= rightmost - d < source width.
struct CellSpans {
    Span columns;
    Span rows;
};

CellSpans spansOf(const Image* destination, const Image* source, Cell cell, bool mirrored) {
    CellSpans spans;
    if (mirrored) {
        const int64_t rightmost = int64_t{cell.left} + cell.width - 1;
        spans.columns = {std::max<int64_t>(0, rightmost - (source->width - 1)),
                         std::min<int64_t>({cell.width, destination->width, rightmost + 1})};
    } else {
        spans.columns = clipAxis(cell.width, 0, destination->width, cell.left, source->width);
    }
    spans.rows = clipAxis(cell.height, 0, destination->height, cell.top, source->height);
    return spans;
}

// A block cleared, its whole stripes absorbed into the lanes when given.
void clearAbsorbing(Image* image, FingerprintLanes* lanes) {
    clearImage(image);
    if (lanes == nullptr) return;
    const PixelKernels& kernels = pixelKernels();
    kernels.absorbStripes(*lanes, image->pixels, size_t(pixelCount(image)) / kernels.fingerprintStripeBytes);
}

void drawCellInto(Image* destination, const Image* source, Cell cell, bool mirrored, FingerprintLanes* lanes) {
    if (pixelCount(destination) == 0) return;
    // Drawing an image into itself after clearing it draws zeros over zeros.
    if (cell.width <= 0 || cell.height <= 0 || pixelCount(source) == 0 || source->pixels == destination->pixels) {
        clearAbsorbing(destination, lanes);
        return;
    }
    const CellSpans spans = spansOf(destination, source, cell, mirrored);
    if (spans.columns.first >= spans.columns.last || spans.rows.first >= spans.rows.last) {
        clearAbsorbing(destination, lanes);
        return;
    }
    const ptrdiff_t sourceStride = source->width;
    // Mirrored, the run starts at the source column of the last destination column.
    const int64_t firstColumn = mirrored ? int64_t{cell.left} + cell.width - spans.columns.last
                                         : int64_t{cell.left} + spans.columns.first;
    const uint8_t* from = source->pixels + (cell.top + spans.rows.first) * sourceStride + firstColumn;
    const Rectangle where = rectangleOf(spans.columns, spans.rows);
    const PixelKernels& kernels = pixelKernels();
    if (lanes != nullptr) {
        (mirrored ? kernels.zeroAroundMirroredCopyAbsorbing : kernels.zeroAroundCopyAbsorbing)(
            blockOf(destination), {from, sourceStride}, where, *lanes);
    } else {
        (mirrored ? kernels.zeroAroundMirroredCopy : kernels.zeroAroundCopy)(blockOf(destination), {from, sourceStride},
                                                                            where);
    }
}

}  // namespace

void drawCell(Image* destination, const Image* source, Cell cell, bool mirrored) {
    drawCellInto(destination, source, cell, mirrored, nullptr);
}

void drawCellAbsorbing(Image* destination, const Image* source, Cell cell, bool mirrored, FingerprintLanes& lanes) {
    drawCellInto(destination, source, cell, mirrored, &lanes);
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
    return copyThrough(source, maskFlag, pixelKernels().mirrorRows);
}

Image* upsideDownCopy(const Image* source, uint8_t maskFlag) {
    return copyThrough(source, maskFlag, pixelKernels().upsideDownRows);
}

void mirrorInPlace(Image* image) {
    pixelKernels().mirrorInPlace(image->pixels, image->width, image->height);
}

void upsideDownInPlace(Image* image) {
    pixelKernels().upsideDownInPlace(image->pixels, image->width, image->height);
}

Image* flippedCopy(const Image* source, uint8_t maskFlag, FlipDirection direction) {
    return direction == mirrorFlip ? mirroredCopy(source, maskFlag) : upsideDownCopy(source, maskFlag);
}

void flipInPlace(Image* image, FlipDirection direction) {
    if (direction == mirrorFlip) {
        mirrorInPlace(image);
    } else {
        upsideDownInPlace(image);
    }
}
