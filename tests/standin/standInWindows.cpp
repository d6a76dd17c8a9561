// The stand-in host on Windows: the program is linked at the host's image
// base (-Wl,--image-base=0x400000, without dynamic base), and the host range
// is a page-aligned block that lies first in its code section. The program's
// real image header serves the plugin's image check.
#include <windows.h>

#include <cstdio>

#include "host/hostRoutines.h"
#include "standInHost.h"
#include "standInPlatform.h"

namespace standIn {

namespace {

constexpr uintptr_t headerPage = 0x1000;
constexpr uintptr_t rangeStart = hostAddress::imageBase + headerPage;
constexpr size_t rangeSize = (hostAddress::highestEnd - rangeStart + 0xFFF) & ~static_cast<size_t>(0xFFF);
constexpr DWORD foreignImageBase = 0x10000000;

DWORD originalImageBase = 0;

// Where in the program's own header the image base is written.
DWORD* imageBaseField() {
    auto* base = reinterpret_cast<uint8_t*>(GetModuleHandleA(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
    return &nt->OptionalHeader.ImageBase;
}

}  // namespace

}  // namespace standIn

// GNU ld's i386pe script puts .init first in .text, so that with the image
// base at 0x400000 this block starts at 0x401000 and covers every fixed word and
// routine. prepareHostRange checks that instead of trusting it.
alignas(4096) __attribute__((section(".init"), used)) unsigned char hostRange[standIn::rangeSize];

namespace standIn {

namespace platform {

Span prepareHostRange() {
    static bool prepared = false;
    const auto begin = reinterpret_cast<uintptr_t>(hostRange);
    const uintptr_t end = begin + rangeSize;
    if (!prepared) {
        if (begin > hostAddress::lowestStart || end < hostAddress::highestEnd) {
            char reason[160];
            std::snprintf(reason, sizeof reason,
                          "the host range block lies at 0x%X to 0x%X, which does not cover 0x%X to 0x%X",
                          static_cast<unsigned>(begin), static_cast<unsigned>(end),
                          static_cast<unsigned>(hostAddress::lowestStart),
                          static_cast<unsigned>(hostAddress::highestEnd));
            fail(reason);
        }
        DWORD previous = 0;
        if (!VirtualProtect(hostRange, rangeSize, PAGE_EXECUTE_READWRITE, &previous)) {
            fail("cannot make the host range writable and executable");
        }
        prepared = true;
    }
    return Span{hostRange, hostRange + rangeSize};
}

// The header is the program's own; only its image base field is changed, and
// put back, so that the program can pass for one based elsewhere.
void writeImageHeader(bool looksLikeHost) {
    DWORD* field = imageBaseField();
    if (originalImageBase == 0) originalImageBase = *field;
    const DWORD wanted = looksLikeHost ? originalImageBase : foreignImageBase;
    if (*field == wanted) return;
    DWORD previous = 0;
    if (!VirtualProtect(field, sizeof *field, PAGE_READWRITE, &previous)) {
        fail("cannot make the image header writable");
    }
    *field = wanted;
    VirtualProtect(field, sizeof *field, previous, &previous);
}

}  // namespace platform

}  // namespace standIn
