// Evidence of what the plugin last left in a picture's two image slots. The
// game can free a picture's images and show new ones without telling the
// plugin, and a real allocator hands the freed addresses, often the freed
// pixel blocks too, straight back to the new images; so an entry of the
// plugin's about a picture (a flip, a sheet) is current only while each slot
// still holds exactly what the plugin's own commands last left in it: the
// same image, pixel block, size, mask flag, a fingerprint of its pixels and
// a copy of its palette (1 KiB, which compares faster than it hashes).
//
// The entries of one picture share one record and name it by its stamp. A
// record found not to match is forgotten there and then, and stamps are never
// given out twice, so an entry found stale once stays stale, even should the
// picture later look just as the plugin left it.
#pragma once

#include <cstdint>

#include "host/hostRecords.h"
#include "pixels/pixelKernels.h"

using EvidenceStamp = uint32_t;
// Names no record: what a picture without current entries is judged to have.
constexpr EvidenceStamp noEvidence = 0;

// The stamp of the picture's record while both slots hold what the plugin
// last left there; otherwise noEvidence, and the record is forgotten. A
// picture without a record costs a look through the few records, and
// nothing is hashed.
EvidenceStamp judgePicture(const Picture* picture);

// Makes room for one more record: the only call that allocates (it may
// throw), so that a caller can make it before it changes anything.
void reserveEvidence();
// One more entry of the picture relies on its record: the record the
// picture has while it is current, or else a new record.
// Needs room made by reserveEvidence. A new record takes the slots as they
// are; the caller retakes after its writes.
EvidenceStamp holdEvidence(const Picture* picture);
// One entry fewer relies on the record; it is forgotten with its last.
void releaseEvidence(EvidenceStamp stamp);

// After a write of the plugin's into the picture's slots: the record takes
// what they hold now. A forgotten stamp, or noEvidence, takes nothing: a
// write never makes a stale entry current.
void retakeEvidence(const Picture* picture, EvidenceStamp stamp);
// The same after a write that changed only the pixels of the first slot's
// image, given their new fingerprint (the write took it as it wrote, see
// pixelLanesFor): the palettes, sizes and the second slot's evidence stand.
void retakeFirstPixels(const Picture* picture, EvidenceStamp stamp, uint64_t firstPixelPrint);

// At load and unload: every record forgotten, the table's memory given back.
void forgetEvidence();

// The fingerprint, deterministic: the pixels (Image.width x Image.height
// bytes) with the size; the palettes are kept apart, since the plugin's
// writes into a picture's pixels never change them. Any one changed 32-bit
// word changes it, and so do words that change places.
uint64_t pixelFingerprint(const Image* image);

// The pixel fingerprint taken by a write as it writes: the lanes to start
// from for the image's size, and, once the write has absorbed every whole
// stripe of the image's pixels into them (drawCellAbsorbing), the
// fingerprint, equal to pixelFingerprint of what it wrote.
FingerprintLanes pixelLanesFor(const Image* image);
uint64_t pixelFingerprintFrom(const Image* image, FingerprintLanes lanes);
