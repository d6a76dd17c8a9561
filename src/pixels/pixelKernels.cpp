// Which table of kernels this processor runs.
#include "pixels/pixelKernels.h"

#include <cpuid.h>

// Asked directly rather than through the compiler's CPU model, which its
// runtime fills in from a constructor of its own.
bool processorHasSsse3() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

namespace {

// The register state the system saves (XCR0, XGETBV of register 0), or 0
// where it says it saves none. Written as bytes: the mnemonic needs the
// assembler told of XSAVE.
unsigned savedRegisterState() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) {
        return 0;
    }
    unsigned low = 0, high = 0;
    asm volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}

unsigned leaf7Ebx() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 ? ebx : 0;
}

}  // namespace

bool processorHasAvx2() {
    // Bits 1 and 2: the XMM and YMM state.
    return (savedRegisterState() & 0x06) == 0x06 && (leaf7Ebx() & bit_AVX2) != 0;
}

bool processorHasAvx512() {
    // Bits 5 to 7 besides the XMM and YMM ones: the mask registers and both
    // halves of the ZMM state. AVX2 too, since the table is AVX2's otherwise.
    const unsigned wanted = bit_AVX2 | bit_AVX512F | bit_AVX512BW;
    return (savedRegisterState() & 0xE6) == 0xE6 && (leaf7Ebx() & wanted) == wanted;
}

RunnableKernels runnableKernels() {
    RunnableKernels runnable{{&kernelsSse2, &kernelsSsse3, &kernelsAvx2, &kernelsAvx512}, 1};
    if (processorHasSsse3()) runnable.count = !processorHasAvx2() ? 2 : processorHasAvx512() ? 4 : 3;
    return runnable;
}

namespace {

const PixelKernels* best() {
    const RunnableKernels runnable = runnableKernels();
    return runnable.tables[runnable.count - 1];
}

// Set while the plugin's code is loaded, before the host can call it.
const PixelKernels* const chosen = best();

}  // namespace

const PixelKernels& pixelKernels() {
    return *chosen;
}
