/*
 * Keeps the addresses of two host variables, not the objects they point to, so each lookup follows
 * whichever object is current.
 */
#include "common/hostObjects.h"

#include "host/hostRoutines.h"

HostLocations hostLocations;

void takeHostLocations() {
    // Cleared first, so that both locations stay null when the host image is absent.
    hostLocations = HostLocations{};
    if (hostImageIsPresent()) {
        hostLocations.pictureManager = pictureManagerLocation();
        hostLocations.stateStore = stateStoreLocation();
    }
}

void forgetHostLocations() {
    hostLocations = HostLocations{};
}

PictureManager* currentPictureManager() {
    return hostLocations.pictureManager ? *hostLocations.pictureManager : nullptr;
}

StateStore* currentStateStore() {
    return hostLocations.stateStore ? *hostLocations.stateStore : nullptr;
}

Picture* lookUpPicture(int32_t pictureNumber) {
    PictureManager* manager = currentPictureManager();
    // A null manager never reaches findPicture.
    return manager ? findPicture(manager, pictureNumber) : nullptr;
}
