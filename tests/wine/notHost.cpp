// A program that is not the host, linked at another image base, loads the
// real Halvox.dll: the plugin must notice, touch none of the host's addresses
// (there is nothing of the host there) and still answer every export.
#include <windows.h>

#include <cstring>
#include <string>

#include "checks.h"
#include "commandNames.h"
#include "host/hostRecords.h"
#include "loadedImage.h"

namespace {

using checks::check;

// Loads the DLL named by the first argument, or Halvox.dll, points its MessageBoxA import at a
// counter and calls three of its exports with hand-made records. Commands of the plugin must be
// answered false, another comment and an erase line true, and the counter must stay at 0. A module
// or export that is not found ends the run early, because the calls after it would go through null
// pointers. Other failures are tallied and the run goes on, with checks::finish giving the exit
// code.
int boxesShown = 0;

// Must keep MessageBoxA's signature and WINAPI convention, since the plugin's calls land here
// directly. IDOK answers as if the box had been closed, so nobody has to click.
int WINAPI countMessageBox(HWND, const char*, const char*, UINT) {
    ++boxesShown;
    return IDOK;
}

// Zeroing first keeps the name terminated: strncpy stops one byte short of the array and adds no
// terminator to a longer name. Every parameter gets the same number, not just the first.
ParsedComment commentRecord(const char* name, double firstNumbers) {
    ParsedComment record;
    std::memset(&record, 0, sizeof record);
    std::strncpy(record.name, name, sizeof record.name - 1);
    for (CommentParameter& parameter : record.parameters) parameter.number = firstNumbers;
    return record;
}

}  // namespace

int main(int argc, char** argv) {
    const char* dllPath = argc > 1 ? argv[1] : "Halvox.dll";
    checks::startGroup("not the host");
    HMODULE module = LoadLibraryA(dllPath);
    check(module != nullptr, "the DLL loads into a program that is not the host");
    if (!module) return checks::finish();
    // The import slot lies in the loaded module, so this has to follow the load, and precede the
    // first call that could show a box.
    loadedImage::redirectImport(module, "USER32.dll", "MessageBoxA", reinterpret_cast<void*>(&countMessageBox));
    using OnComment = bool(__cdecl*)(const char*, const ParsedComment*);
    using OnEventCommand = bool(__cdecl*)(const ScriptLine*);
    using OnInitTitleScreen = void(__cdecl*)();
    auto onComment = loadedImage::exported<OnComment>(module, "onComment");
    auto onEventCommand = loadedImage::exported<OnEventCommand>(module, "onEventCommand");
    auto onInitTitleScreen = loadedImage::exported<OnInitTitleScreen>(module, "onInitTitleScreen");
    check(onComment && onEventCommand && onInitTitleScreen, "the exports are there");
    if (!onComment || !onEventCommand || !onInitTitleScreen) return checks::finish();

    const char* commands[] = {"hvx_set_color", "hvx_get_color", "hvx_is_flipped", "hvx_flip_picture",
                              "hvx_next_frame", "hvx_jump_to_frame", "hvx_create_sprite_sheet",
                              "hvx_destroy_sprite_sheet"};
    for (const char* name : commands) {
        ParsedComment record = commentRecord(name, 1);
        check(onComment(nullptr, &record) == false, std::string(name) + " is still answered as the plugin's");
    }
    ParsedComment other = commentRecord("show picture", 1);
    check(onComment(nullptr, &other) == true, "another comment is answered true");

    int32_t parameters[] = {1};
    ScriptLine line;
    std::memset(&line, 0, sizeof line);
    line.code = standIn::erasePictureCode;
    line.parameterCount = 1;
    // The line only points at the local array, which must outlive the call; parameterCount matches
    // its one element.
    line.parameters = parameters;
    check(onEventCommand(&line) == true, "an erase line is answered true");
    onInitTitleScreen();
    // Checked after the last export call, so that the count covers them all.
    check(boxesShown == 0, "nothing is shown");
    check(FreeLibrary(module) != 0, "the DLL unloads");
    return checks::finish();
}
