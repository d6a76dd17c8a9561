// The plugin's error boxes as authors see them: their texts, title and style,
// what every test tier expects. Written out here, not taken from the plugin's
// own sources, so that a text changed there fails the tests.
#pragma once

#include <cstdint>
#include <string>

namespace standIn {

// "dimnensions" is the box's own spelling, kept on purpose.
inline constexpr const char* badResolutionText =
    "Bad image resolution\nFrame dimnensions not evenly dividable by spritesheet dimensions";
inline constexpr const char* nextFrameWithoutSheetText = "Trying to go to next frame without a spritesheet!";
// "go to jump to" is the box's own wording, kept on purpose.
inline constexpr const char* jumpToFrameWithoutSheetText = "Trying to go to jump to frame without a spritesheet!";
inline constexpr const char* previousFrameWithoutSheetText = "Trying to go to previous frame without a spritesheet!";
inline constexpr const char* nextFrameInSheetWithoutSheetText =
    "Trying to go to next frame in sheet without a spritesheet!";
inline constexpr const char* previousFrameInSheetWithoutSheetText =
    "Trying to go to previous frame in sheet without a spritesheet!";
inline constexpr const char* flipFramesWithoutSheetText = "Trying to flip frames without a spritesheet!";
inline constexpr const char* jumpToFrameIndexWithoutSheetText = "Trying to jump to frame index without a spritesheet!";
inline constexpr const char* playFramesWithoutSheetText = "Trying to play frames without a spritesheet!";

// A reader's variable or switch number above the ceiling is refused with a
// box that ends in the number as taken (after conversion to int32), in plain
// digits. Up to the ceiling, numbers grow the host's arrays.
inline constexpr int32_t stateNumberCeiling = 1000000;
inline std::string variableTooLargeText(int32_t number) {
    return "Variable number too large: " + std::to_string(number);
}
inline std::string switchTooLargeText(int32_t number) {
    return "Switch number too large: " + std::to_string(number);
}
// "hvx_play_frames" with a mode that is not 0, 1 or 2: the mode as taken
// (after conversion to int32), with its sign.
inline std::string unknownPlayModeText(int32_t mode) {
    return "Unknown play mode: " + std::to_string(mode);
}

// Every fixed text above: a box the plugin shows holds one of them or one of
// the three texts with a number.
inline constexpr const char* errorTexts[] = {
    badResolutionText,
    nextFrameWithoutSheetText,
    jumpToFrameWithoutSheetText,
    previousFrameWithoutSheetText,
    nextFrameInSheetWithoutSheetText,
    previousFrameInSheetWithoutSheetText,
    flipFramesWithoutSheetText,
    jumpToFrameIndexWithoutSheetText,
    playFramesWithoutSheetText,
};

inline constexpr const char* errorBoxTitle = "Halvox Plugin Error";
// An OK button and the stop icon.
inline constexpr uint32_t errorBoxStyle = 16;

}  // namespace standIn
