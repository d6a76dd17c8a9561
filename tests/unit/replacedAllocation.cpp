// The one replacement of the global allocation functions in the unit test
// program (see replacedAllocation.h).
#include "replacedAllocation.h"

#include <cstdlib>
#include <new>

// Not inlined, so that the compiler does not pair malloc inside one with a
// new-expression at the call site and warn about the free in the other.
__attribute__((noinline)) void* operator new(std::size_t size) {
    if (failNextAllocation) {
        failNextAllocation = false;
        throw std::bad_alloc();
    }
    if (countingAllocations) ++allocationsCounted;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new[](std::size_t size) { return ::operator new(size); }
__attribute__((noinline)) void operator delete(void* block) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete[](void* block) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete(void* block, std::size_t) noexcept { std::free(block); }
__attribute__((noinline)) void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
