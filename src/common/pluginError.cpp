#include "common/pluginError.h"

#include <cstdint>

#include "platform/platform.h"

void showPluginError(const char* text) {
    constexpr uint32_t okButtonWithStopIcon = 16;
    showMessageBox(text, "Halvox Plugin Error", okButtonWithStopIcon);
}
