// The host's fixed words and routines, reached at fixed places in its image.
// This is the only file that knows those places or the host's register
// convention; callers see one typed wrapper per routine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

#include "host/hostRecords.h"

// The host's register convention: first three arguments in EAX, EDX, ECX,
// result in EAX; EAX, ECX and EDX do not survive a call. No routine that the
// plugin uses takes more than three arguments.
#define HOST_REGISTER_CONVENTION __attribute__((regparm(3)))

// The host's image and the three 32-bit words in it that the plugin reads.
namespace hostAddress {
constexpr uintptr_t imageBase = 0x400000;
constexpr uintptr_t pictureManagerLocationWord = 0x4CDF3C;
constexpr uintptr_t stateStoreLocationWord = 0x4CDC7C;
constexpr uintptr_t imageClassReferenceWord = 0x46679C;
constexpr uintptr_t wordSize = 4;
}  // namespace hostAddress

// Each routine the plugin calls: its address, its one signature and its name.
// The wrapper, the pointer it is called through, the stand-in host's handler,
// the thunk it plants and the name its log gives the call all come from here.
namespace hostRoutine {

template <uintptr_t at, typename Signature>
struct Routine;

template <uintptr_t at, typename Result, typename... Arguments>
struct Routine<at, Result(Arguments...)> {
    static constexpr uintptr_t address = at;
    using Signature = Result(Arguments...);
    using Pointer = Result(HOST_REGISTER_CONVENTION*)(Arguments...);
};

// The two flags are bytes to the host (DL); they go as a whole register that
// holds 1, so the host sees 1 however much of EDX it reads.
struct findPicture : Routine<0x475740, Picture*(PictureManager* manager, int32_t pictureNumber)> {
    static constexpr const char* name = "findPicture";
};
struct resizeBuffer : Routine<0x4027AC, void(void** block, int32_t newSize)> {
    static constexpr const char* name = "resizeBuffer";
};
struct constructImage : Routine<0x466D3C, Image*(ImageClass* classReference, int32_t allocate)> {
    static constexpr const char* name = "constructImage";
};
struct setImageSize : Routine<0x466DEC, void(Image* image, int32_t width, int32_t height)> {
    static constexpr const char* name = "setImageSize";
};
struct destroyImage : Routine<0x466DB4, void(Image* image, int32_t freeMemory)> {
    static constexpr const char* name = "destroyImage";
};
struct applyPalette : Routine<0x467384, void(Image* image)> {
    static constexpr const char* name = "applyPalette";
};
struct refreshPicture : Routine<0x4C1C20, void(Picture* picture)> {
    static constexpr const char* name = "refreshPicture";
};

// Every routine, in one list: the stand-in host plants exactly these.
using All = std::tuple<findPicture, resizeBuffer, constructImage, setImageSize, destroyImage, applyPalette,
                       refreshPicture>;

template <typename... Routines>
constexpr std::array<uintptr_t, sizeof...(Routines)> addressesOf(const std::tuple<Routines...>*) {
    return {Routines::address...};
}
// Where the routines of the one list start.
constexpr auto addresses = addressesOf(static_cast<const All*>(nullptr));
constexpr uintptr_t lowestAddress = *std::min_element(addresses.begin(), addresses.end());
constexpr uintptr_t highestAddress = *std::max_element(addresses.begin(), addresses.end());

}  // namespace hostRoutine

namespace hostAddress {
// The span of the host image that holds every fixed word whole and at least
// the first byte of every routine.
constexpr uintptr_t lowestStart = std::min({pictureManagerLocationWord, stateStoreLocationWord,
                                            imageClassReferenceWord, hostRoutine::lowestAddress});
constexpr uintptr_t highestEnd =
    std::max({pictureManagerLocationWord + wordSize, stateStoreLocationWord + wordSize,
              imageClassReferenceWord + wordSize, hostRoutine::highestAddress + 1});
}  // namespace hostAddress

// True when the running program is the host image that the fixed addresses
// belong to. Only then may any word be read or routine be called.
bool hostImageIsPresent();

// The fixed words. Each reads the host's memory once, when called.
PictureManager** pictureManagerLocation();  // where the host keeps its PictureManager
StateStore** stateStoreLocation();          // where the host keeps its StateStore
ImageClass* imageClassReference();          // what constructImage is given

// Routines, with the host's register convention; each wrapper is declared
// with its routine's signature, so it cannot differ from it.
hostRoutine::findPicture::Signature findPicture;
hostRoutine::resizeBuffer::Signature resizeBuffer;
hostRoutine::constructImage::Signature constructImage;
hostRoutine::setImageSize::Signature setImageSize;
hostRoutine::destroyImage::Signature destroyImage;
hostRoutine::applyPalette::Signature applyPalette;
hostRoutine::refreshPicture::Signature refreshPicture;
