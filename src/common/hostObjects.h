// The host's current PictureManager and StateStore, and looking a picture up:
// what every command starts from.
#pragma once

#include <cstdint>

#include "host/hostRecords.h"

// The host variables that hold the current PictureManager and StateStore,
// taken at load; null when the module is not inside the host.
struct HostLocations {
    PictureManager** pictureManager = nullptr;
    StateStore** stateStore = nullptr;
};
extern HostLocations hostLocations;

// At load: the locations, when the program is the host. At unload: forgotten.
void takeHostLocations();
void forgetHostLocations();

// The host's current objects, read afresh at every use; null when absent.
PictureManager* currentPictureManager();
StateStore* currentStateStore();

// The picture for a number, or null when there is no host or no picture.
Picture* lookUpPicture(int32_t pictureNumber);
