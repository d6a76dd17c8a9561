// Mirrored pictures: the picture shows mirrored copies while its own images
// wait in the flip entry. The flip feature owns flipTable; its commands are
// declared with the other effects in effectCommands.h.
#pragma once

#include <cstdint>
#include <map>

#include "host/hostRecords.h"

// The mirrorings a flip entry's copies carry, as bits: both together turn the
// picture half round.
enum Mirroring : uint8_t {
    mirrorBit = 1,
    upsideDownBit = 2,
};

struct FlipRecord {
    Image* savedImage;           // the picture's Picture.image before the flip
    Image* savedSecondaryImage;  // the picture's Picture.secondaryImage before the flip
    // The copies the flip gave the picture (null for a missing image),
    // tracked with the evidence of common/imageEvidence.h. A picture that
    // holds anything else, or these no longer as the plugin left them, was
    // shown anew by the game.
    Image* copyImage;
    Image* copySecondaryImage;
    uint8_t mirrorings;  // Mirroring bits; never 0 while the entry exists
};

using FlipTable = std::map<int32_t, FlipRecord>;

// Keyed by the picture number given to the command (parameter 0).
extern FlipTable flipTable;

// At load and unload: forgets every entry without freeing an image (at unload
// the host's images are the host's).
void resetFlipTable();

// Frees the mirrored copies and gives the picture its own images back. An
// entry whose picture no longer holds its copies is dropped, its kept images
// freed (each once, whichever slots held it), and the picture left alone.
void unflipPicture(int32_t pictureNumber);
// Whether the picture's entry includes the mirror, or the turn upside down.
bool isFlipped(int32_t pictureNumber);
bool isUpsideDown(int32_t pictureNumber);
