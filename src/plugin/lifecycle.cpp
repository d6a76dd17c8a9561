/*
 * Empties the plugin's tables and evidence at both load and unload; only loading then takes the
 * host's locations.
 */
#include "plugin/lifecycle.h"

#include "common/hostObjects.h"
#include "common/pictureEvidence.h"
#include "effects/flipTable.h"
#include "sheets/sheetTable.h"

void loadModule() {
    resetSheetTable();
    resetFlipTable();
    forgetEvidence();
    takeHostLocations();
}

void unloadModule() {
    resetSheetTable();
    resetFlipTable();
    forgetEvidence();
    forgetHostLocations();
}
