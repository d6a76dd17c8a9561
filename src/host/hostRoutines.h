// The host's fixed words and routines, reached at fixed places in its image.
// This header and its source are the only files that know those places or the
// host's register convention; callers see one callable constant per routine.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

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

// A routine of the host: its address and its one signature make the type,
// its name (as the stand-in host's log gives it) is the constant's. Calling
// the constant calls the routine with the host's register convention, so the
// constant is all a caller, the stand-in host's handler, the thunk it plants
// and its log need.
template <uintptr_t at, typename Signature>
struct HostRoutine;

template <uintptr_t at, typename Result, typename... Arguments>
struct HostRoutine<at, Result(Arguments...)> {
    static constexpr uintptr_t address = at;
    using Signature = Result(Arguments...);
    using Pointer = Result(HOST_REGISTER_CONVENTION*)(Arguments...);

    const char* name;

    Result operator()(Arguments... arguments) const {
        // The address goes through a register so that the compiler emits an
        // indirect call: a direct call to an absolute address needs a
        // PC-relative fix-up that a relocated DLL cannot have.
        uintptr_t target = address;
        asm("" : "+r"(target));
        return reinterpret_cast<Pointer>(target)(arguments...);
    }
};

// The routines the plugin calls. The two flags (constructImage's allocate,
// destroyImage's freeMemory) are bytes to the host (DL); they go as a whole
// register that holds 1, so the host sees 1 however much of EDX it reads.
inline constexpr HostRoutine<0x475740, Picture*(PictureManager* manager, int32_t pictureNumber)> findPicture{
    "findPicture"};
inline constexpr HostRoutine<0x4027AC, void(void** block, int32_t newSize)> resizeBuffer{"resizeBuffer"};
inline constexpr HostRoutine<0x466D3C, Image*(ImageClass* classReference, int32_t allocate)> constructImage{
    "constructImage"};
inline constexpr HostRoutine<0x466DEC, void(Image* image, int32_t width, int32_t height)> setImageSize{"setImageSize"};
inline constexpr HostRoutine<0x466DB4, void(Image* image, int32_t freeMemory)> destroyImage{"destroyImage"};
inline constexpr HostRoutine<0x467384, void(Image* image)> applyPalette{"applyPalette"};
inline constexpr HostRoutine<0x4C1C20, void(Picture* picture)> refreshPicture{"refreshPicture"};

namespace hostRoutine {

template <const auto&... routines>
struct List {};

// Every routine, in one list: the stand-in host plants exactly these.
using All = List<findPicture, resizeBuffer, constructImage, setImageSize, destroyImage, applyPalette, refreshPicture>;

template <const auto&... routines>
constexpr std::array<uintptr_t, sizeof...(routines)> addressesOf(List<routines...>) {
    return {routines.address...};
}
// Where the routines of the one list start.
constexpr auto addresses = addressesOf(All{});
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

