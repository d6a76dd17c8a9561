// Which table of kernels this processor runs.
#include "pixels/pixelKernels.h"

#include <cpuid.h>

// Asked directly rather than through the compiler's CPU model, which its
// runtime fills in from a constructor of its own.
bool processorHasSsse3() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

RunnableKernels runnableKernels() {
    RunnableKernels runnable{{&kernelsSse2, &kernelsSsse3}, 1};
    if (processorHasSsse3()) runnable.count = 2;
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
