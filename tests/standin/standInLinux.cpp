// The stand-in host on 32-bit Linux: the host range is mapped at its real
// place, behind a made-up image header that says what the host's would, and
// the plugin's message box lands in the stand-in's list.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "host/hostRoutines.h"
#include "platform/platform.h"
#include "standInHost.h"
#include "standInPlatform.h"

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

namespace standIn {

namespace {

constexpr uintptr_t headerPage = 0x1000;
constexpr uint32_t peHeaderOffset = 0x80;
constexpr uint32_t foreignImageBase = 0x10000000;

uint8_t* mappedBase = nullptr;
size_t mappedLength = 0;

void put16(uint8_t* at, uint16_t value) { std::memcpy(at, &value, sizeof value); }
void put32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

namespace platform {

Span prepareHostRange() {
    if (mappedBase == nullptr) {
        const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const uintptr_t length = (hostAddress::highestEnd - hostAddress::imageBase + page - 1) & ~(page - 1);
        void* wanted = reinterpret_cast<void*>(hostAddress::imageBase);
        // Without NOREPLACE a kernel that does not know the flag takes the
        // address as a hint only, hence the check of where it landed.
        void* at = mmap(wanted, length, PROT_READ | PROT_WRITE | PROT_EXEC,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (at != wanted) {
            if (at != MAP_FAILED) munmap(at, length);
            fail("cannot map the host range at the host's image base (is something else there?)");
        }
        mappedBase = static_cast<uint8_t*>(at);
        mappedLength = length;
    }
    return Span{mappedBase + headerPage, mappedBase + mappedLength};
}

// Just the fields that a PE image check reads, at their places in a PE32
// header; the rest of the header page stays 0.
void writeImageHeader(bool looksLikeHost) {
    uint8_t* base = mappedBase;
    std::memset(base, 0, headerPage);
    put16(base, 0x5A4D);  // "MZ"
    put32(base + 0x3C, peHeaderOffset);
    uint8_t* pe = base + peHeaderOffset;
    put32(pe, 0x00004550);  // "PE\0\0"
    put16(pe + 4, 0x014C);  // i386
    put16(pe + 20, 0xE0);   // size of the optional header
    put16(pe + 22, 0x0102); // executable, 32-bit
    uint8_t* optional = pe + 24;
    put16(optional, 0x010B);  // PE32
    put32(optional + 28, looksLikeHost ? hostAddress::imageBase : foreignImageBase);
    put32(optional + 32, 0x1000);  // section alignment
    put32(optional + 36, 0x200);   // file alignment
    put32(optional + 56, static_cast<uint32_t>(mappedLength));
    put32(optional + 60, headerPage);  // size of the headers
}

}  // namespace platform

}  // namespace standIn

const void* programImageBase() { return standIn::mappedBase; }

void showMessageBox(const char* text, const char* title, uint32_t style) {
    standIn::messageBoxes().push_back(
        standIn::MessageBoxCall{text ? text : "", title ? title : "", style});
}
