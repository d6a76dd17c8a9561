/*
 * Owns the plugin's one state object and reaches the host through it. Loading keeps the addresses
 * of the host's pointer variables, not the pointers, so an object the host replaces is found at
 * the next lookup.
 */
#include "moduleState.h"

#include "hostRoutines.h"
#include "platform.h"

ModuleState moduleState;

void loadModule() {
    moduleState.sheetTable.clear();
    moduleState.flipTable.clear();
    moduleState.pictureManagerLocation = nullptr;
    moduleState.stateStoreLocation = nullptr;
    if (hostImageIsPresent()) {
        moduleState.pictureManagerLocation = pictureManagerLocation();
        moduleState.stateStoreLocation = stateStoreLocation();
    }
}

void unloadModule() {
    moduleState.sheetTable.clear();
    moduleState.flipTable.clear();
    moduleState.pictureManagerLocation = nullptr;
    moduleState.stateStoreLocation = nullptr;
}

PictureManager* currentPictureManager() {
    return moduleState.pictureManagerLocation ? *moduleState.pictureManagerLocation : nullptr;
}

StateStore* currentStateStore() {
    return moduleState.stateStoreLocation ? *moduleState.stateStoreLocation : nullptr;
}

Picture* lookUpPicture(int32_t pictureNumber) {
    PictureManager* manager = currentPictureManager();
    // The manager is null both without a location and while the host's variable holds null, so
    // this one test keeps findPicture from getting a null manager.
    return manager ? findPicture(manager, pictureNumber) : nullptr;
}

void showPluginError(const char* text) {
    constexpr uint32_t okButtonWithStopIcon = 16;
    showMessageBox(text, "Halvox Plugin Error", okButtonWithStopIcon);
}
