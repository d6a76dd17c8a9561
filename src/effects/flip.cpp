#include "common/hostObjects.h"
#include "common/parameters.h"
#include "common/pictureImages.h"
#include "common/stateCells.h"
#include "effects/effectCommands.h"
#include "effects/flipTable.h"
#include "pixels/imageOps.h"

FlipTable flipTable;

namespace {

// Frees the images two holders hold and empties both: an image in both is
// freed once.
void freeEach(Image** first, Image** second) {
    if (*second == *first) *second = nullptr;
    freeImage(first);
    freeImage(second);
}

// A kept image that the picture shows again is the picture's (a host that
// caches images can hand one back): only one it holds in neither slot is
// freed.
void freeUnlessShown(const Picture* picture, Image** kept) {
    if (*kept != nullptr && (*kept == picture->image || *kept == picture->secondaryImage)) {
        *kept = nullptr;
        return;
    }
    freeImage(kept);
}

// The game showed new images under the number without erasing the picture
// first, freeing or keeping the copies as it does; the plugin is not told.
// The kept images then belong to no picture any more, and whatever the
// picture holds is the game's.
void dropStale(const Picture* picture, FlipTable::iterator entry) {
    FlipRecord& record = entry->second;
    if (record.savedSecondaryImage == record.savedImage) record.savedSecondaryImage = nullptr;
    freeUnlessShown(picture, &record.savedImage);
    freeUnlessShown(picture, &record.savedSecondaryImage);
    releaseEvidence(record.stamp);
    flipTable.erase(entry);
}

// The picture's current entry under the number, or the end; a stale one is
// dropped.
FlipTable::iterator currentEntry(const Picture* picture, int32_t pictureNumber, EvidenceStamp judged) {
    const auto entry = flipTable.find(pictureNumber);
    if (entry == flipTable.end() || entry->second.stamp == judged) return entry;
    dropStale(picture, entry);
    return flipTable.end();
}

// Frees the copies the picture shows and gives it the images the entry kept.
void restoreImages(Picture* picture, FlipTable::iterator entry) {
    const FlipRecord record = entry->second;
    freeEach(&picture->image, &picture->secondaryImage);
    putImages(picture, record.stamp, record.savedImage, record.savedSecondaryImage);
    releaseEvidence(record.stamp);
    flipTable.erase(entry);
}

// A missing image stays missing.
Image* copyOrMissing(const Image* source, uint8_t maskFlag, FlipDirection direction) {
    return source == nullptr ? nullptr : flippedCopy(source, maskFlag, direction);
}

// What the toggle does from the entry found: undo the flip of that
// direction, flip the copies the other way in place, or flip the picture.
void toggle(Picture* picture, int32_t pictureNumber, FlipDirection direction, FlipTable::iterator entry) {
    if (entry != flipTable.end()) {
        FlipRecord& record = entry->second;
        if (record.directions == direction) {
            restoreImages(picture, entry);
            return;
        }
        flipPictureImages(picture, record.stamp, direction);
        record.directions = static_cast<uint8_t>(record.directions ^ direction);
        return;
    }
    // The room for the evidence and the entry come first: if either cannot
    // be had, nothing has changed yet.
    reserveEvidence();
    entry = flipTable.emplace(pictureNumber, FlipRecord{}).first;
    FlipRecord& record = entry->second;
    record.stamp = holdEvidence(picture);
    record.savedImage = picture->image;
    record.savedSecondaryImage = picture->secondaryImage;
    record.directions = direction;
    Image* const copy = copyOrMissing(record.savedImage, picture->maskFlag, direction);
    Image* const secondaryCopy = copyOrMissing(record.savedSecondaryImage, picture->maskFlag, direction);
    putImages(picture, record.stamp, copy, secondaryCopy);
}

// What judgePicture says of the picture, asked only when the number has a
// flip entry to judge: a picture that is only a sheet is not hashed for a
// flip command. Without an entry a new flip judges the picture itself.
EvidenceStamp judgedForFlip(const Picture* picture, int32_t pictureNumber) {
    return flipTable.count(pictureNumber) != 0 ? judgePicture(picture) : noEvidence;
}

// The picture of the comment's parameter 0 and its number; null without one.
Picture* pictureOf(const ParsedComment* comment, int32_t& pictureNumber) {
    pictureNumber = integerParameter(comment, 0);
    return lookUpPicture(pictureNumber);
}

void toggleCommand(const ParsedComment* comment, FlipDirection direction) {
    int32_t pictureNumber;
    Picture* picture = pictureOf(comment, pictureNumber);
    if (picture == nullptr) return;
    const EvidenceStamp judged = judgedForFlip(picture, pictureNumber);
    toggle(picture, pictureNumber, direction, currentEntry(picture, pictureNumber, judged));
}

void setCommand(const ParsedComment* comment, FlipDirection direction) {
    int32_t pictureNumber;
    Picture* picture = pictureOf(comment, pictureNumber);
    if (picture == nullptr) return;
    const bool on = integerParameter(comment, 1) != 0;
    setFlip(picture, pictureNumber, direction, on, judgedForFlip(picture, pictureNumber));
}

// Whether the picture named by the comment is flipped that way: without a
// picture as without an entry.
void reportCommand(const ParsedComment* comment, FlipDirection direction) {
    int32_t pictureNumber;
    Picture* picture = pictureOf(comment, pictureNumber);
    const bool flipped = picture != nullptr &&
                         (currentFlips(picture, pictureNumber, judgedForFlip(picture, pictureNumber)) & direction) != 0;
    writeSwitchSlot(comment, 1, flipped);
}

}  // namespace

void resetFlipTable() {
    flipTable.clear();
}

void unflipPicture(int32_t pictureNumber) {
    if (flipTable.count(pictureNumber) == 0) return;
    // Without the picture the saved images cannot go back; the entry keeps them.
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture == nullptr) return;
    const auto entry = currentEntry(picture, pictureNumber, judgePicture(picture));
    if (entry != flipTable.end()) restoreImages(picture, entry);
}

uint8_t currentFlips(Picture* picture, int32_t pictureNumber, EvidenceStamp judged) {
    const auto entry = currentEntry(picture, pictureNumber, judged);
    return entry == flipTable.end() ? 0 : entry->second.directions;
}

void setFlip(Picture* picture, int32_t pictureNumber, FlipDirection direction, bool on, EvidenceStamp judged) {
    const auto entry = currentEntry(picture, pictureNumber, judged);
    const bool flipped = entry != flipTable.end() && (entry->second.directions & direction) != 0;
    if (flipped != on) toggle(picture, pictureNumber, direction, entry);
}

void flipPicture(const ParsedComment* comment) {
    toggleCommand(comment, mirrorFlip);
}

void flipPictureVertically(const ParsedComment* comment) {
    toggleCommand(comment, upsideDownFlip);
}

void setFlipped(const ParsedComment* comment) {
    setCommand(comment, mirrorFlip);
}

void setFlippedVertically(const ParsedComment* comment) {
    setCommand(comment, upsideDownFlip);
}

void reportFlipped(const ParsedComment* comment) {
    reportCommand(comment, mirrorFlip);
}

void reportFlippedVertically(const ParsedComment* comment) {
    reportCommand(comment, upsideDownFlip);
}
