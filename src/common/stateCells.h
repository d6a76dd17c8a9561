// The only way into the host's numbered variables and switches.
#pragma once

#include <cstdint>

#include "host/hostRecords.h"

// The largest variable or switch number a reader writes. No game's list of
// variables or switches comes near it, and an array of that many variables
// (4 MB) is one a 32-bit game can still be given; a larger number is a typo
// that would have the host asked for up to 2 GiB.
constexpr int32_t largestStateNumber = 1000000;

// Whether the variable numbers in parameters first to last of a comment are
// all at most largestStateNumber. When one is larger, the box "Variable
// number too large: N" is shown for the first such slot and the answer is
// false: the reader then writes none of its slots. Numbers below 1 pass; they
// write nowhere.
bool variableSlotsFit(const ParsedComment* comment, int first, int last);
// Whether the count variables numbered from first on are all at most
// largestStateNumber; when one is larger, its box is shown, for the first
// such, and the answer is false.
bool variableRunFits(int32_t first, int32_t count);
// Whether the switch number in a comment's slot is at most
// largestStateNumber; when it is larger, the box "Switch number too large: N"
// is shown and the answer is false. For a command that must refuse the
// number before it changes anything, and may then not write the switch.
bool switchSlotFits(const ParsedComment* comment, int slot);
// Turns the switch named in the comment's slot on or off, unless its number
// is above largestStateNumber: then the box "Switch number too large: N" is
// shown and nothing is written.
void writeSwitchSlot(const ParsedComment* comment, int slot, bool on);

// Element n - 1 of the host's variables or switches, growing the array to
// exactly n elements (new ones zeroed) when n is beyond the count. Numbers
// below 1, numbers above largestStateNumber, and any number while the host
// holds no StateStore give a scratch cell that nothing reads.
int32_t& variableCell(int32_t number);
uint8_t& switchCell(int32_t number);

// What variable or switch n holds, read without growing anything: 0 (off)
// for numbers below 1, beyond the game's count or above largestStateNumber,
// and while the host holds no StateStore.
int32_t readVariable(int32_t number);
bool readSwitch(int32_t number);
