// Everything the plugin keeps between the host's calls, in one place.
#pragma once

#include "flipRecord.h"
#include "hostRecords.h"
#include "spriteSheet.h"

struct ModuleState {
    // Host variables that hold the current PictureManager and StateStore;
    // null when the module is not inside the host.
    PictureManager** pictureManagerLocation = nullptr;
    StateStore** stateStoreLocation = nullptr;
    SheetTable sheetTable;
    FlipTable flipTable;
    // Where writes to variable and switch numbers that name no cell go; never read.
    int32_t variableScratch = 0;
    uint8_t switchScratch = 0;
};

extern ModuleState moduleState;

// Takes the host locations (when the program is the host) and starts with
// empty tables.
void loadModule();
// Forgets every entry without freeing an image: at unload the host's images
// are left to the host.
void unloadModule();

// The host's current objects, read afresh at every use; null when absent.
PictureManager* currentPictureManager();
StateStore* currentStateStore();

// The picture for a number, or null when there is no host or no picture.
Picture* lookUpPicture(int32_t pictureNumber);

// The plugin's error box, for errors an author can cause.
void showPluginError(const char* text);
