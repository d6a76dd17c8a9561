#include "plugin/staticRuntime.h"

// libstdc++ allocates an emergency pool when the DLL starts (18,944 bytes
// here), for exceptions thrown once memory has run out, and frees it only in
// __freeres, which nothing calls: a host that unloaded and loaded the DLL again
// would lose the pool at every unload. __freeres frees the block but leaves the
// pool's free list pointing into it, so an exception thrown after it when
// memory has run out would write into freed memory: it comes last. What runs
// after DllMain at unload (the static destructors, the runtime's own clean-up)
// throws nothing.
namespace __gnu_cxx {
void __freeres() noexcept;
}

void releaseStaticRuntime() {
    __gnu_cxx::__freeres();
}
