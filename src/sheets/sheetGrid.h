// A sheet as a grid: how many columns the sheet has, how many rows its
// artwork fills, and on which column and row the cell shown lies. All in 64
// bits, so that no cell an author can jump to overflows on the way.
#pragma once

#include <cstdint>

#include "sheets/sheetTable.h"

// Division rounded toward minus infinity, and the remainder that goes with
// it (never negative), for a positive divisor.
inline int64_t floorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

inline int64_t floorModulo(int64_t value, int64_t divisor) {
    const int64_t remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

inline int64_t sheetColumns(const SpriteSheet& sheet) {
    return sheet.sheetImage->width / sheet.frameWidth;
}

// A row that the artwork reaches only in part counts.
inline int64_t artworkRows(const SpriteSheet& sheet) {
    return (int64_t{sheet.artworkHeight} + sheet.frameHeight - 1) / sheet.frameHeight;
}

// A cell left of or above the sheet has a negative column or row.
inline int64_t cellColumn(const SpriteSheet& sheet) {
    return floorDivide(sheet.cellX, sheet.frameWidth);
}

inline int64_t cellRow(const SpriteSheet& sheet) {
    return floorDivide(sheet.cellY, sheet.frameHeight);
}
