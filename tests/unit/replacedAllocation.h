// The unit test program's global allocation functions are replaced
// (replacedAllocation.cpp): malloc and free, with two switches that a test
// turns on around the one call it watches.
#pragma once

#include <cstddef>

// While on, every allocation adds one to allocationsCounted.
inline bool countingAllocations = false;
inline size_t allocationsCounted = 0;

// While on, the next allocation throws std::bad_alloc and turns it off again.
inline bool failNextAllocation = false;
