#include "common/pluginError.h"

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

void showPluginError(const char* text) {
    constexpr uint32_t okButtonWithStopIcon = 16;
    showMessageBox(text, "Halvox Plugin Error", okButtonWithStopIcon);
}

void showPluginErrorWithNumber(const char* start, int32_t number) {
    // Every start is a short fixed text; the digits of an int32 take at most
    // eleven characters with the sign.
    char text[96];
    size_t length = 0;
    while (start[length] != '\0' && length < sizeof text - 12) {
        text[length] = start[length];
        ++length;
    }
    // The magnitude as unsigned, so that the smallest int32 has one too.
    uint32_t rest = number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
    if (number < 0) text[length++] = '-';
    char digits[10];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (count > 0) text[length++] = digits[--count];
    text[length] = '\0';
    showPluginError(text);
}
