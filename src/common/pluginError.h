// The plugin's one way of reporting an error that an author can cause.
#pragma once

#include <cstdint>

// A modal box titled "Halvox Plugin Error" with the stop icon and an OK
// button; returns when the player closes it. The game goes on.
void showPluginError(const char* text);

// The same box with a text that ends in a number: the start, then the number
// in plain digits, with a minus sign when it is negative. Made on the stack;
// a box must not depend on the heap.
void showPluginErrorWithNumber(const char* start, int32_t number);
