#include "plugin/lifecycle.h"

#include "common/hostObjects.h"
#include "effects/flipTable.h"
#include "sheets/sheetTable.h"

void loadModule() {
    resetSheetTable();
    resetFlipTable();
    takeHostLocations();
}

void unloadModule() {
    resetSheetTable();
    resetFlipTable();
    forgetHostLocations();
}
