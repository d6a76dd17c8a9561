// The real Halvox.dll loaded into a stand-in host program: its four exports,
// and its error boxes caught into the stand-in's record.
#pragma once

#include <windows.h>

#include <cstdint>

#include "host/hostRecords.h"
#include "loadedImage.h"
#include "standInHost.h"

using OnComment = bool(__cdecl*)(const char*, const ParsedComment*);
using OnEventCommand = bool(__cdecl*)(const ScriptLine*);
using OnInitTitleScreen = void(__cdecl*)();

struct LoadedPlugin {
    HMODULE module = nullptr;
    const int32_t* linkVersion = nullptr;
    OnComment onComment = nullptr;
    OnEventCommand onEventCommand = nullptr;
    OnInitTitleScreen onInitTitleScreen = nullptr;
};

// Stands in for MessageBoxA: the box is recorded and "closed" at once.
inline int WINAPI captureMessageBox(HWND owner, const char* text, const char* title, UINT style) {
    if (owner != nullptr) standIn::messageBoxes().push_back({"owner window given", "", 0});
    standIn::messageBoxes().push_back({text ? text : "", title ? title : "", style});
    return IDOK;
}

// Loads the DLL, redirects its MessageBoxA import to the recorder and finds the
// four exports; false when any of that fails.
inline bool loadPlugin(const char* path, LoadedPlugin& plugin) {
    plugin = LoadedPlugin{};
    plugin.module = LoadLibraryA(path);
    if (!plugin.module) return false;
    if (!loadedImage::redirectImport(plugin.module, "USER32.dll", "MessageBoxA",
                                     reinterpret_cast<void*>(&captureMessageBox))) {
        return false;
    }
    plugin.linkVersion = reinterpret_cast<const int32_t*>(GetProcAddress(plugin.module, "linkVersion"));
    plugin.onComment = loadedImage::exported<OnComment>(plugin.module, "onComment");
    plugin.onEventCommand = loadedImage::exported<OnEventCommand>(plugin.module, "onEventCommand");
    plugin.onInitTitleScreen = loadedImage::exported<OnInitTitleScreen>(plugin.module, "onInitTitleScreen");
    return plugin.linkVersion && plugin.onComment && plugin.onEventCommand && plugin.onInitTitleScreen;
}
