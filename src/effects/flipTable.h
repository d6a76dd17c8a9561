// Flipped pictures: the picture shows flipped copies while its own images
// wait in the flip entry. The flip feature owns flipTable; its commands are
// declared with the other effects in effectCommands.h.
#pragma once

#include <cstdint>
#include <map>

#include "common/pictureEvidence.h"
#include "host/hostRecords.h"
#include "pixels/imageOps.h"

struct FlipRecord {
    Image* savedImage;           // the picture's Picture.image before the flip
    Image* savedSecondaryImage;  // the picture's Picture.secondaryImage before the flip
    // The evidence of what the flip left in the picture's slots: the entry is
    // current while the picture still holds exactly that.
    EvidenceStamp stamp;
    uint8_t directions;  // FlipDirection bits; never 0 while the entry exists
};

using FlipTable = std::map<int32_t, FlipRecord>;

// Keyed by the picture number given to the command (parameter 0).
extern FlipTable flipTable;

// At load and unload: forgets every entry without freeing an image (at unload
// the host's images are the host's).
void resetFlipTable();

// The erase line: frees the flipped copies and gives the picture its own
// images back. A stale entry is dropped, its kept images freed (each once,
// and none that the picture shows), and the picture left alone.
void unflipPicture(int32_t pictureNumber);

// The FlipDirection bits of the picture's current entry under the number, 0
// for none; a stale entry is dropped. judged is what judgePicture says of
// the picture now.
uint8_t currentFlips(Picture* picture, int32_t pictureNumber, EvidenceStamp judged);
// Flips the picture in one direction, or undoes that, as "hvx_flip_picture"
// and "hvx_flip_picture_vertically" do, when whether it is flipped that way
// differs from on. judged as above.
void setFlip(Picture* picture, int32_t pictureNumber, FlipDirection direction, bool on, EvidenceStamp judged);
