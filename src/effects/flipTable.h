// Mirrored pictures: the picture shows mirrored copies while its own images
// wait in the flip entry. The flip feature owns flipTable.
#pragma once

#include <cstdint>
#include <map>

#include "host/hostRecords.h"

struct FlipRecord {
    Image* savedImage;           // the picture's Picture.image before the flip
    Image* savedSecondaryImage;  // the picture's Picture.secondaryImage before the flip
};

using FlipTable = std::map<int32_t, FlipRecord>;

// Keyed by the picture number given to the command (parameter 0).
extern FlipTable flipTable;

// At load and unload: forgets every entry without freeing an image (at unload
// the host's images are the host's).
void resetFlipTable();

// Frees the mirrored copies and gives the picture its own images back.
void unflipPicture(int32_t pictureNumber);
bool isFlipped(int32_t pictureNumber);

// Command.
void flipPicture(const ParsedComment* comment);
