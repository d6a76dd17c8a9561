// Mirrored pictures: the picture shows mirrored copies while its own images
// wait in the flip entry.
#pragma once

#include <cstdint>
#include <map>

#include "hostRecords.h"

struct FlipRecord {
    Image* savedImage;           // the picture's Picture.image before the flip
    Image* savedSecondaryImage;  // the picture's Picture.secondaryImage before the flip
};

using FlipTable = std::map<int32_t, FlipRecord>;

// Frees the mirrored copies and gives the picture its own images back.
void unflipPicture(int32_t pictureNumber);
bool isFlipped(int32_t pictureNumber);

// A new image, owned by the caller: source mirrored left to right, carrying
// the given mask flag and the source's palette.
Image* mirroredCopy(const Image* source, uint8_t maskFlag);

// Command.
void flipPicture(const ParsedComment* comment);
