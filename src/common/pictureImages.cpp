#include "common/pictureImages.h"

#include "host/hostRoutines.h"

void drawCellIntoPicture(Picture* picture, EvidenceStamp stamp, const Image* sheetImage, Cell cell,
                         bool mirrored) {
    Image* image = picture->image;
    if (image == nullptr) return;
    // The new pixels' fingerprint is taken as they are written, not read
    // back in a pass of their own.
    FingerprintLanes lanes = pixelLanesFor(image);
    drawCellAbsorbing(image, sheetImage, cell, mirrored, lanes);
    retakeFirstPixels(picture, stamp, pixelFingerprintFrom(image, lanes));
}

void cutPictureIntoFrame(Picture* picture, EvidenceStamp stamp, Image* sheetImage, int32_t frameWidth,
                         int32_t frameHeight) {
    Image* first = picture->image;
    Image* second = picture->secondaryImage;
    // Both images go to the top of the sheet, the second over the first.
    drawImage(sheetImage, first);
    if (second != nullptr) {
        drawImage(sheetImage, second);
        setImageSize(second, frameWidth, frameHeight);
        second->maskFlag = 1;
    }
    setImageSize(first, frameWidth, frameHeight);
    // Not cleared first: where the cell has index 0 the resized image shows through.
    drawImage(first, sheetImage);
    retakeEvidence(picture, stamp);
}

void putImages(Picture* picture, EvidenceStamp stamp, Image* first, Image* second) {
    picture->image = first;
    picture->secondaryImage = second;
    retakeEvidence(picture, stamp);
}

void flipPictureImages(Picture* picture, EvidenceStamp stamp, FlipDirection direction) {
    if (picture->image != nullptr) flipInPlace(picture->image, direction);
    if (picture->secondaryImage != nullptr && picture->secondaryImage != picture->image) {
        flipInPlace(picture->secondaryImage, direction);
    }
    retakeEvidence(picture, stamp);
}
