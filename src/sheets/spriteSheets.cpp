#include <algorithm>
#include <cstdint>

#include "common/hostObjects.h"
#include "common/pictureImages.h"
#include "common/parameters.h"
#include "common/pluginError.h"
#include "host/hostRoutines.h"
#include "pixels/imageOps.h"
#include "sheets/sheetCommands.h"
#include "sheets/sheetTable.h"

SheetTable sheetTable;

namespace {

// "dimnensions" is the message as it has always read; kept on purpose.
constexpr const char* badResolutionText =
    "Bad image resolution\n"
    "Frame dimnensions not evenly dividable by spritesheet dimensions";

constexpr int64_t largestImageSize = 0x7FFFFFFF;
// A frame is two images of the host's; larger ones are typos that would end
// the game.
constexpr int64_t largestFramePixels = int64_t{4096} * 4096;

int32_t heightOrNone(const Image* image) {
    return image ? image->height : 0;
}

// The height the artwork covers: both images are drawn at the sheet's top.
int32_t artworkHeightOf(const Image* first, const Image* second) {
    return std::max(heightOrNone(first), heightOrNone(second));
}

}  // namespace

void resetSheetTable() {
    sheetTable.clear();
}

void dropSpriteSheet(int32_t pictureNumber) {
    const auto entry = sheetTable.find(pictureNumber);
    if (entry == sheetTable.end()) return;
    freeImage(&entry->second.sheetImage);
    releaseEvidence(entry->second.stamp);
    sheetTable.erase(entry);
}

void clearSpriteSheets() {
    for (auto& entry : sheetTable) {
        freeImage(&entry.second.sheetImage);
        releaseEvidence(entry.second.stamp);
    }
    sheetTable.clear();
}

SpriteSheet* currentSheet(Picture* picture, EvidenceStamp judged) {
    const auto entry = sheetTable.find(picture->number);
    if (entry == sheetTable.end()) return nullptr;
    if (entry->second.stamp == judged) return &entry->second;
    // The game showed new images: the sheet's image belongs to nothing now.
    dropSpriteSheet(picture->number);
    return nullptr;
}

SpriteSheet* currentSheet(Picture* picture) {
    if (sheetTable.count(picture->number) == 0) return nullptr;
    return currentSheet(picture, judgePicture(picture));
}

// The one path of both ways of asking for a sheet.
void makeSpriteSheet(Picture* picture, int32_t pictureNumber, int32_t frameWidth, int32_t frameHeight) {
    if (sheetTable.count(picture->number) != 0) {
        // The old sheet goes by the number asked for, as destroying it would.
        // Should the picture's own number differ, its sheet must go too: the
        // new entry replaces it below, and its sheet image would leak.
        dropSpriteSheet(pictureNumber);
        dropSpriteSheet(picture->number);
    }

    Image* first = picture->image;
    Image* second = picture->secondaryImage;
    if (first == nullptr) return;

    const int64_t sheetWidth = first->width;
    const int64_t sheetHeight = int64_t{first->height} + heightOrNone(second);
    // A frame size of 0 or less cannot divide anything. The host is never
    // asked for an image whose height or pixel count does not fit a signed
    // 32-bit size (two tall images add up beyond it), nor for frames of more
    // than 4096 x 4096 pixels: a sheet without width or height is divided by
    // any frame, so there the frame's size is the author's number alone.
    const bool sheetTooLarge = sheetHeight > largestImageSize || sheetWidth * sheetHeight > largestImageSize;
    const bool frameTooLarge = int64_t{frameWidth} * frameHeight > largestFramePixels;
    if (frameWidth <= 0 || frameHeight <= 0 || sheetTooLarge || frameTooLarge ||
        sheetWidth % frameWidth + sheetHeight % frameHeight != 0) {
        showPluginError(badResolutionText);
        return;
    }

    // The room for the evidence and the entry come first: if either cannot
    // be had, no image has been made or changed (an old sheet is already
    // gone, as with any failed creation).
    reserveEvidence();
    SpriteSheet& sheet = sheetTable[picture->number];
    const EvidenceStamp stamp = holdEvidence(picture);
    const int32_t artworkHeight = artworkHeightOf(first, second);
    Image* sheetImage = createImage(static_cast<int32_t>(sheetWidth), static_cast<int32_t>(sheetHeight));
    copyPalette(sheetImage, first->palette);
    sheetImage->maskFlag = 0;
    cutPictureIntoFrame(picture, stamp, sheetImage, frameWidth, frameHeight);
    sheet = SpriteSheet{0, 0, frameWidth, frameHeight, sheetImage, artworkHeight, false, stamp};
}

namespace {

// The length of one of count equal parts; 0, which creation refuses, when
// count is not positive or does not divide the length.
int32_t evenPart(int64_t length, int32_t count) {
    if (count <= 0 || length % count != 0) return 0;
    return static_cast<int32_t>(length / count);
}

}  // namespace

void createSpriteSheet(const ParsedComment* comment) {
    const int32_t pictureNumber = integerParameter(comment, 0);
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture == nullptr) return;
    makeSpriteSheet(picture, pictureNumber, integerParameter(comment, 1), integerParameter(comment, 2));
}

void createSpriteSheetGrid(const ParsedComment* comment) {
    const int32_t pictureNumber = integerParameter(comment, 0);
    Picture* picture = lookUpPicture(pictureNumber);
    if (picture == nullptr) return;
    // The frame that the counts cut from the artwork as an author sees it:
    // the sheet's width, and the height that the two images cover. Creation
    // then tests that frame against the whole sheet, as for any frame. No
    // image means no width: creation stops silently there before any test.
    const int64_t width = picture->image ? picture->image->width : 0;
    const int64_t height = artworkHeightOf(picture->image, picture->secondaryImage);
    makeSpriteSheet(picture, pictureNumber, evenPart(width, integerParameter(comment, 1)),
                    evenPart(height, integerParameter(comment, 2)));
}

void destroySpriteSheet(const ParsedComment* comment) {
    dropSpriteSheet(integerParameter(comment, 0));
}
