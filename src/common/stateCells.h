// The only way into the host's numbered variables and switches.
#pragma once

#include <cstdint>

// The largest variable number whose array size in bytes still fits an int32.
constexpr int32_t largestVariableNumber = 0x7FFFFFFF / 4;

// Element n - 1 of the host's variables or switches, growing the array to
// exactly n elements (new ones zeroed) when n is beyond the count. Numbers
// below 1, numbers too large to be given a size, and any number while the
// host holds no StateStore give a scratch cell that nothing reads.
int32_t& variableCell(int32_t number);
uint8_t& switchCell(int32_t number);
