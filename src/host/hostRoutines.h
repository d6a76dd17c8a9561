// The host's cells and routines, reached at fixed places in its image.
// One typed wrapper per routine; callers never see an address.
#pragma once

#include <cstdint>

#include "hostRecords.h"

// The host's register convention: first three arguments in EAX, EDX, ECX,
// result in EAX; EAX, ECX and EDX do not survive a call. No routine that the
// plugin uses takes more than three arguments.
#define HOST_REGISTER_CONVENTION __attribute__((regparm(3)))

// Every fixed place in the host's image that the plugin uses.
namespace hostAddress {
constexpr uintptr_t imageBase = 0x400000;
constexpr uintptr_t pictureManagerLocationCell = 0x4CDF3C;
constexpr uintptr_t stateStoreLocationCell = 0x4CDC7C;
constexpr uintptr_t imageClassReferenceCell = 0x46679C;
constexpr uintptr_t findPicture = 0x475740;
constexpr uintptr_t resizeBuffer = 0x4027AC;
constexpr uintptr_t constructImage = 0x466D3C;
constexpr uintptr_t setImageSize = 0x466DEC;
constexpr uintptr_t destroyImage = 0x466DB4;
constexpr uintptr_t applyPalette = 0x467384;
constexpr uintptr_t refreshPicture = 0x4C1C20;
// The host image must reach past the highest cell and routine.
constexpr uintptr_t lowest = resizeBuffer;
constexpr uintptr_t highestEnd = pictureManagerLocationCell + 4;
}  // namespace hostAddress

// True when the running program is the host image that the fixed addresses
// belong to. Only then may any cell be read or routine be called.
bool hostImageIsPresent();

// Cells. Each reads the host's memory once, when called.
PictureManager** pictureManagerLocation();  // where the host keeps its PictureManager
StateStore** stateStoreLocation();          // where the host keeps its StateStore
ImageClass* imageClassReference();          // what constructImage is given

// Routines, with the host's register convention.
Picture* findPicture(PictureManager* manager, int32_t pictureNumber);
void resizeBuffer(void** block, int32_t newSize);
Image* constructImage(ImageClass* classReference, int8_t allocate);
void setImageSize(Image* image, int32_t width, int32_t height);
void destroyImage(Image* image, int8_t freeMemory);
void applyPalette(Image* image);
void refreshPicture(Picture* picture);

// Where the program image starts, or null when it cannot be told. The DLL
// asks Windows; the test build asks the stand-in host.
const void* programImageBase();
