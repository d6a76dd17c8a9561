#include "common/hostObjects.h"
#include "common/parameters.h"
#include "effects/flipTable.h"
#include "pixels/imageOps.h"

FlipTable flipTable;

namespace {

// Frees the copies the picture shows and gives it the images the entry kept.
void restoreImages(Picture* picture, FlipTable::iterator entry) {
    freeImage(&picture->image);
    freeImage(&picture->secondaryImage);
    picture->image = entry->second.savedImage;
    picture->secondaryImage = entry->second.savedSecondaryImage;
    flipTable.erase(entry);
}

// A missing image stays missing.
Image* mirroredOrMissing(const Image* source, uint8_t maskFlag) {
    return source ? mirroredCopy(source, maskFlag) : nullptr;
}

}  // namespace

void resetFlipTable() {
    flipTable.clear();
}

void unflipPicture(int32_t pictureNumber) {
    const auto entry = flipTable.find(pictureNumber);
    if (entry == flipTable.end()) return;
    // Without the picture the saved images cannot go back; the entry keeps them.
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture != nullptr) restoreImages(picture, entry);
}

bool isFlipped(int32_t pictureNumber) {
    return flipTable.count(pictureNumber) != 0;
}

void flipPicture(const ParsedComment* comment) {
    const int32_t pictureNumber = integerParameter(comment, 0);
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture == nullptr) return;

    const auto flipped = flipTable.find(pictureNumber);
    if (flipped != flipTable.end()) {
        restoreImages(picture, flipped);
        return;
    }
    // The entry comes first: if it cannot be stored, nothing has changed yet.
    flipTable.emplace(pictureNumber, FlipRecord{picture->image, picture->secondaryImage});
    picture->image = mirroredOrMissing(picture->image, picture->maskFlag);
    picture->secondaryImage = mirroredOrMissing(picture->secondaryImage, picture->maskFlag);
}
