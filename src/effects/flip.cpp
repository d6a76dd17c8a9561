#include "common/hostObjects.h"
#include "common/imageEvidence.h"
#include "common/parameters.h"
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

void untrackCopies(const FlipRecord& record) {
    untrackImage(record.copyImage);
    untrackImage(record.copySecondaryImage);
}

// Frees the copies the picture shows and gives it the images the entry kept.
void restoreImages(Picture* picture, FlipTable::iterator entry) {
    untrackCopies(entry->second);
    freeEach(&picture->image, &picture->secondaryImage);
    picture->image = entry->second.savedImage;
    picture->secondaryImage = entry->second.savedSecondaryImage;
    flipTable.erase(entry);
}

// Whether a slot holds the copy it was given, as the plugin last left it. The
// address alone does not tell: a freed copy's address is the first a real
// allocator hands out again, to the game's next image of that size.
bool holdsCopy(const Image* held, const Image* copy) {
    return held == copy && (copy == nullptr || isAsLeft(copy));
}

// The game can show new images under a flipped number without erasing the
// picture first, freeing the copies as it does; the plugin is not told. The
// entry's kept images then belong to no picture any more, and the picture's
// new images are the game's.
bool isStale(const Picture* picture, const FlipRecord& record) {
    return !holdsCopy(picture->image, record.copyImage) ||
           !holdsCopy(picture->secondaryImage, record.copySecondaryImage);
}

// A stale entry's kept images belong to no picture any more, and its copies
// are gone: the kept images are freed (one may have been kept for both
// slots) and the copies no longer tracked.
void dropStaleImages(FlipRecord& record) {
    freeEach(&record.savedImage, &record.savedSecondaryImage);
    untrackCopies(record);
}

// A missing image stays missing.
Image* copyOrMissing(const Image* source, uint8_t maskFlag, Mirroring direction) {
    if (source == nullptr) return nullptr;
    return direction == mirrorBit ? mirroredCopy(source, maskFlag) : upsideDownCopy(source, maskFlag);
}

void mirrorOrMissing(Image* image, Mirroring direction) {
    if (image == nullptr) return;
    if (direction == mirrorBit) {
        mirrorInPlace(image);
    } else {
        turnUpsideDownInPlace(image);
    }
}

bool records(int32_t pictureNumber, Mirroring direction) {
    const auto entry = flipTable.find(pictureNumber);
    return entry != flipTable.end() && (entry->second.mirrorings & direction) != 0;
}

void flipIn(const ParsedComment* comment, Mirroring direction) {
    const int32_t pictureNumber = integerParameter(comment, 0);
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture == nullptr) return;

    auto entry = flipTable.find(pictureNumber);
    if (entry != flipTable.end() && !isStale(picture, entry->second)) {
        FlipRecord& record = entry->second;
        if (record.mirrorings == direction) {
            restoreImages(picture, entry);
            return;
        }
        // The picture holds the plugin's copies: they turn in place.
        mirrorOrMissing(picture->image, direction);
        mirrorOrMissing(picture->secondaryImage, direction);
        noteWrite(picture->image);
        noteWrite(picture->secondaryImage);
        record.mirrorings = static_cast<uint8_t>(record.mirrorings ^ direction);
        return;
    }
    // The room to track the copies, and the entry, come first: if either
    // cannot be had, nothing has changed yet.
    reserveTracking(2);
    if (entry != flipTable.end()) {
        // Stale: the new images are flipped as if the picture had never been
        // flipped. The entry is used again for them.
        dropStaleImages(entry->second);
    } else {
        entry = flipTable.emplace(pictureNumber, FlipRecord{}).first;
    }
    FlipRecord& record = entry->second;
    record.savedImage = picture->image;
    record.savedSecondaryImage = picture->secondaryImage;
    picture->image = copyOrMissing(record.savedImage, picture->maskFlag, direction);
    picture->secondaryImage = copyOrMissing(record.savedSecondaryImage, picture->maskFlag, direction);
    record.copyImage = picture->image;
    record.copySecondaryImage = picture->secondaryImage;
    trackImage(record.copyImage);
    trackImage(record.copySecondaryImage);
    record.mirrorings = direction;
}

}  // namespace

void resetFlipTable() {
    flipTable.clear();
    forgetTrackedImages();
}

void unflipPicture(int32_t pictureNumber) {
    const auto entry = flipTable.find(pictureNumber);
    if (entry == flipTable.end()) return;
    // Without the picture the saved images cannot go back; the entry keeps them.
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture == nullptr) return;
    if (isStale(picture, entry->second)) {
        // The picture and the images the game showed in it stay as they are.
        dropStaleImages(entry->second);
        flipTable.erase(entry);
        return;
    }
    restoreImages(picture, entry);
}

bool isFlipped(int32_t pictureNumber) {
    return records(pictureNumber, mirrorBit);
}

bool isUpsideDown(int32_t pictureNumber) {
    return records(pictureNumber, upsideDownBit);
}

void flipPicture(const ParsedComment* comment) {
    flipIn(comment, mirrorBit);
}

void flipPictureVertically(const ParsedComment* comment) {
    flipIn(comment, upsideDownBit);
}
