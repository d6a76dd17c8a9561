// The two readers of a sheet. Like "hvx_is_flipped" they go by the number
// given, not by a picture: the picture is not looked up.
#include <cstdint>

#include "common/parameters.h"
#include "common/stateCells.h"
#include "sheets/sheetGrid.h"
#include "sheets/sheetTable.h"

namespace {

// Two values into the variables of slots 1 and 2, in that order.
void writePair(const ParsedComment* comment, int64_t first, int64_t second) {
    // Every value written fits: columns and rows of a sheet whose size fits an
    // int32, or a cell's int32 position divided by a frame of at least 1.
    variableCell(integerParameter(comment, 1)) = static_cast<int32_t>(first);
    variableCell(integerParameter(comment, 2)) = static_cast<int32_t>(second);
}

const SpriteSheet* sheetNamed(const ParsedComment* comment) {
    const auto entry = sheetTable.find(integerParameter(comment, 0));
    return entry == sheetTable.end() ? nullptr : &entry->second;
}

}  // namespace

void getFrame(const ParsedComment* comment) {
    const SpriteSheet* sheet = sheetNamed(comment);
    if (sheet == nullptr) {
        writePair(comment, -1, -1);
    } else {
        writePair(comment, cellColumn(*sheet), cellRow(*sheet));
    }
}

void getSheetSize(const ParsedComment* comment) {
    const SpriteSheet* sheet = sheetNamed(comment);
    if (sheet == nullptr) {
        writePair(comment, 0, 0);
    } else {
        writePair(comment, sheetColumns(*sheet), artworkRows(*sheet));
    }
}
