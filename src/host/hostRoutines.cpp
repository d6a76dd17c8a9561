#include "host/hostRoutines.h"

#include <cstring>

#include "platform/platform.h"

namespace {

// The address goes through a register, as a routine's does (HostRoutine),
// so that a relocated DLL needs no fix-up for it.
template <typename Value>
Value readHostWord(uintptr_t address) {
    asm("" : "+r"(address));
    Value value;
    std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
    return value;
}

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
    // is, and large enough to hold every fixed word and routine.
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
    return readHostWord<PictureManager**>(hostAddress::pictureManagerLocationWord);
}

StateStore** stateStoreLocation() {
    return readHostWord<StateStore**>(hostAddress::stateStoreLocationWord);
}

ImageClass* imageClassReference() {
    return readHostWord<ImageClass*>(hostAddress::imageClassReferenceWord);
}
