// How a comment's parameter numbers become the integers the commands use.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "host/hostRecords.h"

// Truncation toward zero; beyond the int32 range the nearest limit, and 0 for
// NaN, so that no author's number is undefined behaviour.
inline int32_t toInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The number of parameter k of a comment, read whether or not the comment
// filled that slot.
inline double parameterNumber(const ParsedComment* comment, int k) {
    return comment->parameters[k].number;
}

inline int32_t integerParameter(const ParsedComment* comment, int k) {
    return toInt32(parameterNumber(comment, k));
}
