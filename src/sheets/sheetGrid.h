// A sheet as a grid: how many columns the sheet has, how many rows its
// artwork fills, and on which column and row the cell shown lies. A value
// that can leave the int32 range (a cell's index in reading order, from a
// cell far off the sheet) is worked in 64 bits. A quotient of an int32 by a
// positive int32 cannot, and stays in 32 bits: on the host's 32-bit
// processor a 64-bit division is a call into the runtime library.
#pragma once

#include <cstdint>

#include "sheets/sheetTable.h"

// Division rounded toward minus infinity, and the remainder that goes with
// it (never negative), for a positive divisor.
inline int32_t floorDivide(int32_t value, int32_t divisor) {
    const int32_t quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

inline int64_t floorModulo(int64_t value, int64_t divisor) {
    const int64_t remainder = value % divisor;
    return remainder < 0 ? remainder + divisor : remainder;
}

inline int32_t sheetColumns(const SpriteSheet& sheet) {
    return sheet.sheetImage->width / sheet.frameWidth;
}

// A row that the artwork reaches only in part counts.
inline int32_t artworkRows(const SpriteSheet& sheet) {
    return sheet.artworkHeight / sheet.frameHeight + (sheet.artworkHeight % sheet.frameHeight > 0 ? 1 : 0);
}

// A cell left of or above the sheet has a negative column or row.
inline int32_t cellColumn(const SpriteSheet& sheet) {
    return floorDivide(sheet.cellX, sheet.frameWidth);
}

inline int32_t cellRow(const SpriteSheet& sheet) {
    return floorDivide(sheet.cellY, sheet.frameHeight);
}
