#include "conversion.h"
#include "flipRecord.h"
#include "imageOps.h"
#include "moduleState.h"
#include "pixelKernels.h"

namespace {

// Frees the copies the picture shows and gives it the images the entry kept.
void restoreImages(Picture* picture, FlipTable::iterator entry) {
    freeImage(&picture->image);
    freeImage(&picture->secondaryImage);
    picture->image = entry->second.savedImage;
    picture->secondaryImage = entry->second.savedSecondaryImage;
    moduleState.flipTable.erase(entry);
}

// A missing image stays missing.
Image* mirroredOrMissing(const Image* source, uint8_t maskFlag) {
    return source ? mirroredCopy(source, maskFlag) : nullptr;
}

}  // namespace

Image* mirroredCopy(const Image* source, uint8_t maskFlag) {
    const int32_t width = source->width;
    const int32_t height = source->height;
    Image* copy = createImage(width, height);
    copy->maskFlag = maskFlag;
    copyPalette(copy, source->palette);
    mirrorRows(copy->pixels, source->pixels, width, height);
    return copy;
}

void unflipPicture(int32_t pictureNumber) {
    const auto entry = moduleState.flipTable.find(pictureNumber);
    if (entry == moduleState.flipTable.end()) return;
    // Without the picture the saved images cannot go back; the entry keeps them.
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture != nullptr) restoreImages(picture, entry);
}

bool isFlipped(int32_t pictureNumber) {
    return moduleState.flipTable.count(pictureNumber) != 0;
}

void flipPicture(const ParsedComment* comment) {
    const int32_t pictureNumber = integerParameter(comment, 0);
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture == nullptr) return;

    const auto flipped = moduleState.flipTable.find(pictureNumber);
    if (flipped != moduleState.flipTable.end()) {
        restoreImages(picture, flipped);
        return;
    }
    // The entry comes first: if it cannot be stored, nothing has changed yet.
    moduleState.flipTable.emplace(pictureNumber, FlipRecord{picture->image, picture->secondaryImage});
    picture->image = mirroredOrMissing(picture->image, picture->maskFlag);
    picture->secondaryImage = mirroredOrMissing(picture->secondaryImage, picture->maskFlag);
}
