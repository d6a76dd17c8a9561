// The sprite-sheet feature's comment commands. The dispatcher's table names
// each of them; sheetTable.h holds the sheets they keep.
#pragma once

#include "host/hostRecords.h"

// Make a picture's sheet from a frame size or from a grid, or drop it.
void createSpriteSheet(const ParsedComment* comment);
void createSpriteSheetGrid(const ParsedComment* comment);
void destroySpriteSheet(const ParsedComment* comment);

// Step along the row, jump to a frame, or step in reading order.
void nextFrame(const ParsedComment* comment);
void previousFrame(const ParsedComment* comment);
void jumpToFrame(const ParsedComment* comment);
void nextFrameInSheet(const ParsedComment* comment);
void previousFrameInSheet(const ParsedComment* comment);

// Frames by number: the index of the frame shown into a host variable, a
// jump to an index given or read from a variable, and one step of playing a
// range of frames in a loop, once or back and forth.
void getFrameIndex(const ParsedComment* comment);
void jumpToFrameIndex(const ParsedComment* comment);
void jumpToFrameFromVariable(const ParsedComment* comment);
void playFrames(const ParsedComment* comment);

// Turns the sheet's mirroring on or off and redraws the cell; or sets it, on
// when parameter 1 is not 0, redrawing only when it changes.
void flipSpriteSheet(const ParsedComment* comment);
void setSpriteSheetFlipped(const ParsedComment* comment);

// Readers: the frame shown and the sheet's columns and rows into host
// variables, and whether the sheet plays mirrored into a host switch.
void getFrame(const ParsedComment* comment);
void getSheetSize(const ParsedComment* comment);
void reportSpriteSheetFlipped(const ParsedComment* comment);
