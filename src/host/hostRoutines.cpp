#include "hostRoutines.h"

#include <cstring>

namespace {

// The address goes through a register so that the compiler emits an indirect
// call: a direct call to an absolute address needs a PC-relative fix-up that a
// relocated DLL cannot have.
template <typename Function>
Function routineAt(uintptr_t address) {
    asm("" : "+r"(address));
    return reinterpret_cast<Function>(address);
}

template <typename Value>
Value readCell(uintptr_t address) {
    asm("" : "+r"(address));
    Value value;
    std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
    return value;
}

using FindPicture = Picture* (HOST_REGISTER_CONVENTION*)(PictureManager*, int32_t);
using ResizeBuffer = void(HOST_REGISTER_CONVENTION*)(void**, int32_t);
using ConstructImage = Image* (HOST_REGISTER_CONVENTION*)(ImageClass*, int32_t);
using SetImageSize = void(HOST_REGISTER_CONVENTION*)(Image*, int32_t, int32_t);
using DestroyImage = void(HOST_REGISTER_CONVENTION*)(Image*, int32_t);
using ApplyPalette = void(HOST_REGISTER_CONVENTION*)(Image*);
using RefreshPicture = void(HOST_REGISTER_CONVENTION*)(Picture*);

uint16_t read16(const uint8_t* at) {
    uint16_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

uint32_t read32(const uint8_t* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

bool hostImageIsPresent() {
    // Readable memory at the host's addresses is not enough (a heap can lie
    // there): the program itself must be a 32-bit image based where the host
    // is, and large enough to hold every cell and routine.
    const auto* base = static_cast<const uint8_t*>(programImageBase());
    if (reinterpret_cast<uintptr_t>(base) != hostAddress::imageBase) return false;
    if (read16(base) != 0x5A4D) return false;  // "MZ"
    const uint32_t peOffset = read32(base + 0x3C);
    if (peOffset < 0x40 || peOffset > 0x400) return false;  // headers lie in the first page
    const uint8_t* pe = base + peOffset;
    if (read32(pe) != 0x00004550) return false;  // "PE\0\0"
    if (read16(pe + 4) != 0x014C) return false;  // i386
    const uint8_t* optional = pe + 24;
    if (read16(optional) != 0x010B) return false;  // PE32
    if (read32(optional + 28) != hostAddress::imageBase) return false;
    const uint32_t sizeOfImage = read32(optional + 56);
    return hostAddress::imageBase + sizeOfImage >= hostAddress::highestEnd;
}

PictureManager** pictureManagerLocation() {
    return readCell<PictureManager**>(hostAddress::pictureManagerLocationCell);
}

StateStore** stateStoreLocation() {
    return readCell<StateStore**>(hostAddress::stateStoreLocationCell);
}

ImageClass* imageClassReference() {
    return readCell<ImageClass*>(hostAddress::imageClassReferenceCell);
}

Picture* findPicture(PictureManager* manager, int32_t pictureNumber) {
    return routineAt<FindPicture>(hostAddress::findPicture)(manager, pictureNumber);
}

void resizeBuffer(void** block, int32_t newSize) {
    routineAt<ResizeBuffer>(hostAddress::resizeBuffer)(block, newSize);
}

Image* constructImage(ImageClass* classReference, int8_t allocate) {
    return routineAt<ConstructImage>(hostAddress::constructImage)(classReference, allocate);
}

void setImageSize(Image* image, int32_t width, int32_t height) {
    routineAt<SetImageSize>(hostAddress::setImageSize)(image, width, height);
}

void destroyImage(Image* image, int8_t freeMemory) {
    routineAt<DestroyImage>(hostAddress::destroyImage)(image, freeMemory);
}

void applyPalette(Image* image) {
    routineAt<ApplyPalette>(hostAddress::applyPalette)(image);
}

void refreshPicture(Picture* picture) {
    routineAt<RefreshPicture>(hostAddress::refreshPicture)(picture);
}
