// Images the plugin made and handed to a picture, each with evidence of the
// state the plugin last left it in. The game can free such an image and show
// a new one that a real allocator puts at the same address, often on the same
// pixel block, so the address alone does not say whose image a slot holds.
// The evidence is everything of an image the plugin can see that the game's
// new image could differ in: its pixel block, its size, and a fingerprint of
// its pixels and palette. Only the plugin's own writes retake it, so an image
// the game has replaced or written into never matches again.
//
// The writes of the plugin go between aboutToWrite and noteWrite; for an
// image that is not tracked both are at most one lookup in a small sorted
// table, and nothing is hashed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/hostRecords.h"

// Makes room to track count more images; the only call that allocates
// (it may throw), so that a caller can make it before changing anything.
void reserveTracking(int32_t count);
// Starts tracking an image the plugin made, its evidence taken now; an
// image tracked already gets one more holder and its evidence retaken.
// Needs room made by reserveTracking. A null image is not tracked.
void trackImage(const Image* image);
// One holder fewer; the image is forgotten with its last.
void untrackImage(const Image* image);
// Whether the image is tracked and still as the plugin last left it.
bool isAsLeft(const Image* image);
// Around every write of the plugin into an image that may be tracked: an
// image that is not as the plugin left it before the write stays so for
// good; one that is has its evidence retaken after. While nothing is
// tracked, as in a game that mirrors no picture, both are one comparison.
namespace imageEvidence {
extern size_t trackedCount;
void aboutToWriteTracked(const Image* image);
void noteWriteTracked(const Image* image);
}  // namespace imageEvidence

inline void aboutToWrite(const Image* image) {
    if (imageEvidence::trackedCount != 0) imageEvidence::aboutToWriteTracked(image);
}

inline void noteWrite(const Image* image) {
    if (imageEvidence::trackedCount != 0) imageEvidence::noteWriteTracked(image);
}
// At load and unload: forgets every image, giving back the table's memory.
void forgetTrackedImages();

// The fingerprint itself: the image's pixels (Image.width x Image.height
// bytes), its palette and its size, 64 bits. Deterministic; exposed for its
// tests and the bench.
uint64_t imageFingerprint(const Image* image);
