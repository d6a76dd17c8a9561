// What the stand-in host's shared core asks of the platform it runs on. The
// Linux test build maps the host range itself and writes a made-up image
// header; the Windows program carries the range in its own image and has a
// real header.
#pragma once

#include <cstdint>

namespace standIn {
namespace platform {

// The writable, executable span that holds every fixed word and routine, behind the
// image header. Prepared once per process; later calls give the same span.
struct Span {
    uint8_t* begin;
    uint8_t* end;
};
Span prepareHostRange();

// Makes the program's image header say that it is the host (or, with false,
// a program based elsewhere).
void writeImageHeader(bool looksLikeHost);

// Stops the process with a reason: the stand-in cannot work, and no test
// result after this point would mean anything.
[[noreturn]] void fail(const char* reason);

}  // namespace platform
}  // namespace standIn
