// The plugin's writes into the images a picture holds. Each takes the stamp
// of the evidence that the entries current before it rely on (see
// common/pictureEvidence.h) and retakes that evidence after it, so that the
// plugin's own writes keep those entries current and no command can forget
// to. Nothing else writes into a picture's images or slots.
#pragma once

#include <cstdint>

#include "common/pictureEvidence.h"
#include "host/hostRecords.h"
#include "pixels/imageOps.h"

// Redraws the picture's first image from the cell of a sheet, mirrored or
// not (see drawCell). Nothing without a first image.
void drawCellIntoPicture(Picture* picture, EvidenceStamp stamp, const Image* sheetImage, Cell cell,
                         bool mirrored);

// Makes the picture's images into a sheet of frames: both are drawn into the
// new sheet image (the second over the first, index 0 transparent), resized
// to one frame, the second's mask flag set to 1, and the sheet's top-left
// frame drawn into the first, which is not cleared first. The picture holds a
// first image.
void cutPictureIntoFrame(Picture* picture, EvidenceStamp stamp, Image* sheetImage, int32_t frameWidth,
                         int32_t frameHeight);

// Puts the two images into the picture's slots.
void putImages(Picture* picture, EvidenceStamp stamp, Image* first, Image* second);

// Flips both of the picture's images in place; an image in both slots once.
void flipPictureImages(Picture* picture, EvidenceStamp stamp, FlipDirection direction);
