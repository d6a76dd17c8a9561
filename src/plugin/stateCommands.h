// The commands that keep a picture's whole state in the game's own
// variables: its flips, which the effects feature keeps, and its sheet, which
// the sheets feature keeps. They live over both features.
#pragma once

#include "host/hostRecords.h"

// Writes the picture's state into the five variables from parameter 1 on.
void saveState(const ParsedComment* comment);
// Makes the picture's state what those five variables say.
void restoreState(const ParsedComment* comment);
