// Which table of kernels this processor runs.
#include "pixels/pixelKernels.h"

#include <cpuid.h>

// Asked directly rather than through the compiler's CPU model, which its
// runtime fills in from a constructor of its own.
bool processorHasSsse3() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

bool processorHasAvx2() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) {
        return false;
    }
    // XGETBV of register 0: bits 1 and 2, the XMM and YMM state the system
    // saves. Written as bytes: the mnemonic needs the assembler told of XSAVE.
    unsigned low = 0, high = 0;
    asm volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6) return false;
    return __get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0 && (ebx & bit_AVX2) != 0;
}

RunnableKernels runnableKernels() {
    RunnableKernels runnable{{&kernelsSse2, &kernelsSsse3, &kernelsAvx2}, 1};
    if (processorHasSsse3()) runnable.count = processorHasAvx2() ? 3 : 2;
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
