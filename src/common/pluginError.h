// The plugin's one way of reporting an error that an author can cause.
#pragma once

// A modal box titled "Halvox Plugin Error" with the stop icon and an OK
// button; returns when the player closes it. The game goes on.
void showPluginError(const char* text);
