// Stand-in host program for the DLL tier: plants the host's cells and routines
// inside its own image at the host's addresses, loads the real Halvox.dll under
// wine, and drives its four exports as the host would.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "checks.h"
#include "commandNames.h"
#include "errorTexts.h"
#include "loadedImage.h"
#include "loadedPlugin.h"
#include "standInHost.h"

namespace {

using checks::check;
using standIn::Routine;
using standIn::erasePictureCode;

// Relative default that main replaces with its first argument, before the first group loads
// anything.
const char* dllPath = "Halvox.dll";
// The one loaded DLL that all groups share. loadFreshPlugin fills it again for each group, so
// nothing taken from its exports may be kept from one group to the next.
LoadedPlugin plugin;

// A fresh host and a freshly loaded plugin for every group of checks.
bool loadFreshPlugin() {
    // The old module goes first, so that the plugin's own records of sheets and flips do not carry
    // over into the next group. The null test covers the first load.
    if (plugin.module) FreeLibrary(plugin.module);
    // Clears the handle and the export pointers, so a failed load leaves nothing that points into
    // the module just freed.
    plugin = LoadedPlugin{};
    standIn::install();
    return loadPlugin(dllPath, plugin);
}

// Names the group, then reloads host and plugin. Without a loaded DLL no later call could work, so
// a failed load ends the whole program: exit code 2 if finish() returned 0 for the checks so far,
// otherwise 1, and so never 0.
void startGroup(const std::string& name) {
    checks::startGroup(name);
    if (!loadFreshPlugin()) {
        std::printf("cannot load %s with its four exports\n", dllPath);
        std::exit(checks::finish() == 0 ? 2 : 1);
    }
}

// Ends a group: the host must have seen nothing go wrong.
void endGroup() {
    // Runs before the violations are read, so that whatever the guard check adds to them is
    // reported in the same loop. A group that returns early must still come through here.
    standIn::checkGuards();
    for (const std::string& violation : standIn::violations()) check(false, "stand-in host saw: " + violation);
}

// Sends one event comment with its name and numbers to the plugin. The checks below rely on the
// answer: false means the plugin took the comment as its own command, even when it then reports an
// error, and true means the comment is left to the host.
bool comment(const std::string& name, const std::vector<double>& numbers = {}) {
    return plugin.onComment("ignored", standIn::makeComment(name, numbers));
}

// Sends an erase-picture script line, whose first parameter is the picture number. The list may be
// empty.
bool eraseLine(const std::vector<int32_t>& parameters) {
    return plugin.onEventCommand(standIn::makeScriptLine(erasePictureCode, parameters));
}

// Cuts a width x height cell out of a row-by-row sheet with one byte per pixel. x and y are pixels
// and need not be multiples of the cell size: x 31 with width 32 takes columns 31 to 62. There is
// no bounds check, so the cell must lie wholly inside the sheet.
std::vector<uint8_t> cellOf(const std::vector<uint8_t>& sheet, int32_t sheetWidth, int32_t x, int32_t y,
                            int32_t width, int32_t height) {
    std::vector<uint8_t> cell;
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < width; ++c) cell.push_back(sheet[(y + r) * sheetWidth + x + c]);
    return cell;
}

// Pins what the host relies on before any picture exists: the exported names, the answers to
// foreign input, and that none of this reaches a host routine.
void checkContract() {
    startGroup("contract");
    // linkVersion is exported data, not a function, so it is read through a pointer.
    check(*plugin.linkVersion == 2, "linkVersion holds 2");
    std::vector<std::string> names = loadedImage::exportNames(plugin.module);
    // Sorted because the comparison below depends on order. Comparing whole lists also catches a
    // fifth export, not just a missing one.
    std::sort(names.begin(), names.end());
    check(names == std::vector<std::string>{"linkVersion", "onComment", "onEventCommand", "onInitTitleScreen"},
          "the DLL exports exactly the four names");
    check(standIn::calls().empty(), "loading calls no host routine");
    check(comment("show picture") == true, "a comment that is not the plugin's is answered true");
    check(comment("HVX_NEXT_FRAME") == true, "names are case-sensitive");
    check(comment("") == true, "an empty name is answered true");
    check(standIn::calls().empty() && standIn::messageBoxes().empty(), "other comments do nothing");
    // The same kind of line with a neighbouring code and a plausible parameter, so only the code
    // can tell it from an erase.
    check(plugin.onEventCommand(standIn::makeScriptLine(erasePictureCode + 1, {1})) == true, "another script line: true");
    check(eraseLine({5}) == true, "erase of an unknown picture: true");
    // With an empty list there is no picture number to read, and the plugin has to notice that
    // before it touches the first parameter.
    check(eraseLine({}) == true, "erase without parameters: true");
    check(standIn::callCount(Routine::findPicture) == 0, "erase of unknown pictures looks nothing up");
    plugin.onInitTitleScreen();
    check(standIn::calls().empty(), "title screen with no sheets does nothing");
    endGroup();
}

// The image that the plugin made last: the sheet image right after a creation.
const Image* lastMadeImage() {
    // Reads the host's call log, which clearCalls empties, so the answer is null if no image was
    // constructed since then. Call it straight after a creation: any later command that makes an
    // image changes the result. The logged result is a 32-bit address, hence the cast.
    const auto made = standIn::callsTo(Routine::constructImage);
    return made.empty() ? nullptr : reinterpret_cast<const Image*>(made.back().result);
}

// Compares the picture's first image with a cell of the sheet. It holds only for sheets 128 pixels
// wide with 32 x 32 frames; groups with other sizes call cellOf themselves.
bool showsCell(const Picture* picture, const std::vector<uint8_t>& sheet, int32_t x, int32_t y) {
    return standIn::pixels(picture->image) == cellOf(sheet, 128, x, y, 32, 32);
}

// Takes one sheet through its life: creation, steps along a row, jumps, destruction, and the
// errors once it is gone. The steps depend on each other, since each expected cell follows from
// the one shown before.
void checkSpriteSheets() {
    startGroup("sprite sheets");
    // Two images of 128 x 32 each. The sheet stacks them, which is where its height of 64 comes
    // from: two rows of four 32 x 32 frames.
    Picture* picture = standIn::addPicture(5, 128, 32, 128, 32);
    check(comment("hvx_create_sprite_sheet", {5, 32, 32}) == false, "create is the plugin's command");
    const Image* sheet = lastMadeImage();
    check(sheet && sheet->width == 128 && sheet->height == 64, "sheet is 128 x 64");
    check(picture->image->width == 32 && picture->image->height == 32, "picture image is one frame");
    check(picture->secondaryImage->width == 32 && picture->secondaryImage->maskFlag == 1,
          "second image is one frame with mask flag 1");
    check(standIn::callCount(Routine::refreshPicture) == 0, "creation requests no refresh");
    if (!sheet) return endGroup();

    // Every sheet pixel is non-zero here, so a step's clear-and-draw shows the whole cell.
    std::vector<uint8_t> sheetPixels(128 * 64);
    // Values run from 1 to 251 and then repeat. As 251 does not divide the sheet's width, cells on
    // different rows differ too: the cell at 0, 0 starts with 1, while the one at 0, 32 starts at
    // index 4096, which gives 1 + 80 = 81.
    for (size_t i = 0; i < sheetPixels.size(); ++i) sheetPixels[i] = static_cast<uint8_t>(1 + i % 251);
    standIn::setPixels(const_cast<Image*>(sheet), sheetPixels);
    // A new sheet shows its first cell, so the first step already lands on x 32. The fourth step
    // wraps to 0, and the fifth shows that the row goes on after the wrap.
    const int32_t steps[] = {32, 64, 96, 0, 32};
    for (int32_t expected : steps) {
        comment("hvx_next_frame", {5});
        check(showsCell(picture, sheetPixels, expected, 0), "next frame shows cell x " + std::to_string(expected));
    }
    comment("hvx_jump_to_frame", {5, 2, 1});
    check(showsCell(picture, sheetPixels, 64, 32), "jump to column 2, row 1");
    comment("hvx_next_frame", {5});
    check(showsCell(picture, sheetPixels, 96, 32), "next frame stays on row 1");
    comment("hvx_next_frame", {5});
    check(showsCell(picture, sheetPixels, 0, 32), "and wraps to its first cell");
    // The product is truncated, not the column: 0.99 * 32 = 31.68 gives x 31. Truncating the
    // column first would give x 0.
    comment("hvx_jump_to_frame", {5, 0.99, 0});
    check(showsCell(picture, sheetPixels, 31, 0), "column 0.99 with frames 32 wide starts at x 31");
    // Column 9 is x 288, right of the 128 pixels, and row -4 is y -128, above the sheet. The
    // picture must end up all zero, which shows that the image is cleared even when nothing can be
    // drawn.
    comment("hvx_jump_to_frame", {5, 9, -4});
    check(standIn::pixels(picture->image) == std::vector<uint8_t>(32 * 32, 0),
          "a cell outside the sheet draws nothing into the cleared image");

    check(comment("hvx_destroy_sprite_sheet", {5}) == false, "destroy is the plugin's command");
    // From here on the sheet pointer is only an address to ask about. It must not be read through
    // any more.
    check(!standIn::isLiveImage(sheet), "destroy frees the sheet image");
    check(picture->image->width == 32, "the picture keeps its one-frame image");
    check(comment("hvx_next_frame", {5}) == false, "next frame without a sheet is still answered false");
    check(comment("hvx_jump_to_frame", {5, 1, 1}) == false, "jump without a sheet is still answered false");
    // This is a reference to the host's live list, so it also shows the boxes that appear after
    // the clear further down. The exact count of 2 proves as well that no earlier command in this
    // group raised a box.
    const auto& boxes = standIn::messageBoxes();
    check(boxes.size() == 2 && boxes[0].text == standIn::nextFrameWithoutSheetText &&
              boxes[1].text == standIn::jumpToFrameWithoutSheetText,
          "the two errors without a sheet");
    check(boxes.size() == 2 && boxes[0].title == standIn::errorBoxTitle && boxes[0].style == standIn::errorBoxStyle,
          "error box title and style");

    // The DLL's doubles are SSE2 ones: 3 times the double nearest 1/3 is
    // exactly 1 there (x87 would keep it below 1 and truncate to 0).
    Picture* thirds = standIn::addPicture(7, 6, 3, 6, 3);
    comment("hvx_create_sprite_sheet", {7, 3, 3});
    const Image* thirdsSheet = lastMadeImage();
    if (thirdsSheet && thirdsSheet->width == 6 && thirdsSheet->height == 6) {
        std::vector<uint8_t> thirdsPixels(6 * 6);
        for (size_t i = 0; i < thirdsPixels.size(); ++i) thirdsPixels[i] = static_cast<uint8_t>(1 + i);
        standIn::setPixels(const_cast<Image*>(thirdsSheet), thirdsPixels);
        // 1/3 * 3 must come out as 1 and 2/3 * 3 as 2. The cell then starts at index 2 * 6 + 1 =
        // 13, whose value is 14. A product just below the whole number would truncate to the pixel
        // before it.
        comment("hvx_jump_to_frame", {7, 1.0 / 3.0, 2.0 / 3.0});
        check(standIn::pixels(thirds->image) == cellOf(thirdsPixels, 6, 1, 2, 3, 3),
              "column 1/3 and row 2/3 of frames 3 x 3 start at x 1, y 2");
    } else {
        check(false, "a 6 x 6 sheet of 3 x 3 frames is made");
    }

    Picture* other = standIn::addPicture(6, 128, 32, 128, 32);
    standIn::messageBoxes().clear();
    standIn::clearCalls();
    // 48 goes into 128 twice and leaves 32, while the height of 32 fits, so the width alone causes
    // the refusal.
    comment("hvx_create_sprite_sheet", {6, 48, 32});
    check(boxes.size() == 1 &&
              boxes[0].text == standIn::badResolutionText,
          "a frame size that does not divide is reported");
    // The log was cleared just before the command, so a single call means the picture was looked
    // up and no image was made or freed.
    check(other->image->width == 128 && standIn::calls().size() == 1, "and nothing but the lookup happens");
    endGroup();
}

// Covers the commands with which events step through and query a sheet. It also pins which rows
// count as artwork: the sheet holds both images, but stepping and sizes use only the rows of the
// first.
void checkPlayingFromEvents() {
    startGroup("playing a sheet from events");
    // Two 128 x 64 images: a 128 x 128 sheet whose artwork is 4 x 2 cells.
    Picture* picture = standIn::addPicture(5, 128, 64, 128, 64);
    // Four variables exist from the start, so the readers below write into the array as it is and
    // do not have to grow it.
    standIn::setVariables(4);
    const StateStore* store = standIn::stateStore();
    // Variables are numbered from 1, so numbers 1 and 2 sit at indices 0 and 1. The lambda keeps
    // the store pointer and reads the values afresh at each call.
    const auto variables = [store](int32_t first, int32_t second) {
        return store->variables[0] == first && store->variables[1] == second;
    };
    // The grid form takes counts instead of sizes: 128 / 4 = 32 wide and 64 / 2 = 32 high,
    // measured on one image and not on the stacked sheet.
    check(comment("hvx_create_sprite_sheet_grid", {5, 4, 2}) == false, "the grid is the plugin's command");
    const Image* sheet = lastMadeImage();
    check(sheet && sheet->width == 128 && sheet->height == 128 && picture->image->width == 32 &&
              picture->image->height == 32,
          "4 columns and 2 rows of two 128 x 64 images: a 128 x 128 sheet of 32 x 32 frames");
    if (!sheet) return endGroup();
    std::vector<uint8_t> sheetPixels(128 * 128);
    for (size_t i = 0; i < sheetPixels.size(); ++i) sheetPixels[i] = static_cast<uint8_t>(1 + i % 251);
    standIn::setPixels(const_cast<Image*>(sheet), sheetPixels);

    // The sheet is 128 high and so has four frame rows. The two lower ones belong to the second
    // image and are not reported.
    check(comment("hvx_get_sheet_size", {5, 1, 2}) == false && variables(4, 2),
          "the sheet size is 4 columns and 2 rows of artwork, not 4");
    check(comment("hvx_previous_frame", {5}) == false && showsCell(picture, sheetPixels, 96, 0),
          "previous frame from the first cell wraps to the row's last");
    // The walk starts at 96, 0, where the previous step left the picture. After the last artwork
    // cell at 96, 32 it returns to 0, 0 and does not go on to y 64, where the second image's rows
    // begin.
    const struct {
        int32_t x, y;
    } reading[] = {{0, 32}, {32, 32}, {64, 32}, {96, 32}, {0, 0}};
    for (const auto& cell : reading) {
        comment("hvx_next_frame_in_sheet", {5});
        check(showsCell(picture, sheetPixels, cell.x, cell.y),
              "next frame in sheet shows " + std::to_string(cell.x) + ", " + std::to_string(cell.y));
    }
    check(comment("hvx_previous_frame_in_sheet", {5}) == false && showsCell(picture, sheetPixels, 96, 32),
          "previous frame in sheet goes from the first cell to the last of the last row");
    comment("hvx_get_frame", {5, 1, 2});
    check(variables(3, 1), "the frame shown is column 3, row 1");
    // The cell shown is at x -96, index -3. One step gives -2, and modulo 8 that is 6: column 2
    // and row 1. A plain remainder would stay negative and point outside the sheet.
    comment("hvx_jump_to_frame", {5, -3, 0});
    comment("hvx_next_frame_in_sheet", {5});
    check(showsCell(picture, sheetPixels, 64, 32), "from column -3: index -2 modulo 8 is the cell 64, 32");
    // -0.5 * 32 puts the cell at x -16. The column is that divided by 32 and rounded down, so -1;
    // truncation would give 0 and hide that the cell starts left of the sheet.
    comment("hvx_jump_to_frame", {5, -0.5, 0});
    comment("hvx_get_frame", {5, 1, 2});
    check(variables(-1, 0), "x -16 is column -1");
    check(standIn::messageBoxes().empty(), "no box while the picture has its sheet");

    // Picture 6 does not exist yet. The readers answer with values no real sheet gives, so an
    // event can test for them.
    comment("hvx_get_frame", {6, 1, 2});
    check(variables(-1, -1), "a number without a sheet: frame -1, -1");
    comment("hvx_get_sheet_size", {6, 1, 2});
    check(variables(0, 0), "and sheet size 0, 0");
    standIn::addPicture(6, 128, 32, 128, 32);
    const char* steps[] = {"hvx_previous_frame", "hvx_next_frame_in_sheet", "hvx_previous_frame_in_sheet"};
    for (const char* step : steps) check(comment(step, {6}) == false, std::string(step) + " is answered false");
    // 128 / 3 leaves a remainder of 2, so these columns cannot be whole pixels wide.
    comment("hvx_create_sprite_sheet_grid", {6, 3, 2});
    const auto& boxes = standIn::messageBoxes();
    // Exactly four boxes, in the order of the commands. The two readers above must therefore have
    // stayed silent about the missing sheet, unlike the steps.
    check(boxes.size() == 4 && boxes[0].text == standIn::previousFrameWithoutSheetText &&
              boxes[1].text == standIn::nextFrameInSheetWithoutSheetText &&
              boxes[2].text == standIn::previousFrameInSheetWithoutSheetText &&
              boxes[3].text == standIn::badResolutionText,
          "the three steps without a sheet and 3 columns of 128 pixels each give their box");
    check(boxes.size() == 4 && boxes[3].title == standIn::errorBoxTitle && boxes[3].style == standIn::errorBoxStyle,
          "error box title and style");
    // The one image left on the plugin's account belongs to picture 5's sheet, so the refusal came
    // before anything was made for picture 6.
    check(standIn::pluginImageCount() == 1 && picture->image->width == 32 && standIn::picture(6)->image->width == 128,
          "the refused grid made and changed nothing");
    endGroup();
}

// Covers frames addressed by one running number, counted along the rows of the artwork, and
// playing a range of them. Here the frames are 0 to 5, with 0 to 2 on the first row.
void checkFramesByNumber() {
    startGroup("frames by number");
    // Two 96 x 64 images in 32 x 32 frames: 3 columns and 2 rows, 6 frames.
    Picture* picture = standIn::addPicture(5, 96, 64, 96, 64);
    standIn::setVariables(3);
    standIn::setSwitches(2);
    StateStore* store = standIn::stateStore();
    check(comment("hvx_create_sprite_sheet", {5, 32, 32}) == false, "the sheet is made");
    const Image* sheet = lastMadeImage();
    if (!sheet || sheet->width != 96 || sheet->height != 128) {
        check(false, "a 96 x 128 sheet");
        return endGroup();
    }
    std::vector<uint8_t> sheetPixels(96 * 128);
    for (size_t i = 0; i < sheetPixels.size(); ++i) sheetPixels[i] = static_cast<uint8_t>(1 + i % 251);
    standIn::setPixels(const_cast<Image*>(sheet), sheetPixels);
    // Turns a frame number into its cell: frame 5 is column 5 % 3 = 2 and row 5 / 3 = 1, so x 64
    // and y 32. For a mirrored sheet each row of 32 pixels is reversed on its own, which keeps the
    // rows in their order.
    const auto shows = [&](int32_t frame, bool mirrored = false) {
        std::vector<uint8_t> cell = cellOf(sheetPixels, 96, frame % 3 * 32, frame / 3 * 32, 32, 32);
        if (mirrored) {
            for (size_t row = 0; row < 32; ++row) std::reverse(cell.begin() + row * 32, cell.begin() + row * 32 + 32);
        }
        return standIn::pixels(picture->image) == cell;
    };
    const auto frameIndex = [&] {
        // 99 is no frame number of this sheet. Planting it first makes a command that writes
        // nothing show up, where an old value might pass for the right answer.
        store->variables[0] = 99;
        comment("hvx_get_frame_index", {5, 1});
        return store->variables[0];
    };

    check(comment("hvx_get_frame_index", {5, 1}) == false && store->variables[0] == 0,
          "hvx_get_frame_index is the plugin's command: a new sheet shows frame 0");
    // Numbers wrap round the 6 frames in both directions, so -1 is 5.
    check(comment("hvx_jump_to_frame_index", {5, -1}) == false && shows(5) && frameIndex() == 5,
          "hvx_jump_to_frame_index -1 shows the last frame, index 5");
    // 2147483647 = 6 * 357913941 + 1. The largest 32-bit number must wrap without overflowing on
    // the way.
    check(comment("hvx_jump_to_frame_index", {5, 2147483647.0}) == false && shows(1),
          "2147483647 is frame 1 of 6");
    // Index 1 is variable 2, the one the command names. 10 modulo 6 is 4.
    store->variables[1] = 10;
    check(comment("hvx_jump_to_frame_from_variable", {5, 2}) == false && shows(4) && frameIndex() == 4,
          "hvx_jump_to_frame_from_variable: a variable holding 10 gives frame 4");
    // Reading past the end of the array counts as 0 and leaves the array alone. Only writing to
    // such a variable grows it, as the group on setters and readers shows.
    comment("hvx_jump_to_frame_from_variable", {5, 9});
    check(shows(0) && store->variableCount == 3, "a variable beyond the count reads 0 and grows nothing");
    // Row 2 starts at y 64, in the second image's half of the sheet. The cell can be shown, but it
    // has no number among the six.
    comment("hvx_jump_to_frame", {5, 1, 2});
    check(frameIndex() == -1, "a cell below the artwork's rows has no index");

    // Each entry gives a range, a mode (0 loops, 1 plays once, 2 goes back and forth), and the
    // frame and switch value expected after each call. In mode 2 the switch is 1 on each step that
    // goes back towards the first frame: on the way 3, 2, 1, 0 it is 1 at 2, 1 and 0, and it drops
    // to 0 on the next step up.
    const struct {
        double first, last, mode;
        std::vector<int32_t> frames;
        std::vector<uint8_t> switches;
        const char* what;
    } plays[] = {
        {0, 2, 0, {0, 1, 2, 0}, {0, 0, 0, 1}, "loop: a fresh start, then round, ON when last goes to first"},
        {4, 2, 1, {4, 3, 2, 2}, {0, 0, 1, 1}, "once, downwards: ON at last, where it stays"},
        {0, 3, 2, {0, 1, 2, 3, 2, 1, 0, 1}, {0, 0, 0, 0, 1, 1, 1, 0}, "back and forth: 0 1 2 3 2 1 0 1"},
    };
    for (const auto& play : plays) {
        // Frame 5 lies outside all three ranges, so the first call has to start at the range's
        // first frame and not step on from the frame shown.
        comment("hvx_jump_to_frame_index", {5, 5});
        bool ok = true;
        for (size_t k = 0; k < play.frames.size(); ++k) {
            // The switch is number 2, at index 1. After the first mismatch ok stays false and the
            // remaining calls are skipped, so each entry reports once.
            ok = ok && comment("hvx_play_frames", {5, play.first, play.last, play.mode, 2}) == false &&
                 shows(play.frames[k]) && store->switches[1] == play.switches[k];
        }
        check(ok, std::string("hvx_play_frames ") + play.what);
    }
    comment("hvx_flip_sprite_sheet", {5});
    // The last entry above ended on frame 1, inside the range 0 to 3, so this call steps on to
    // frame 2 and does not start over.
    comment("hvx_play_frames", {5, 0, 3, 0, 2});
    check(shows(2, true), "a mirrored sheet plays mirrored");
    check(standIn::messageBoxes().empty(), "no box while the picture has its sheet");

    // Mode and switch are both wrong here, but the box expected below names the mode, so the mode
    // is tested first. The next call has a good mode and shows the switch error by itself.
    comment("hvx_play_frames", {5, 0, 3, -1, 1e7});
    comment("hvx_play_frames", {5, 0, 3, 1, 1e7});
    comment("hvx_jump_to_frame_from_variable", {5, 2e6});
    check(shows(2, true), "refused steps change nothing");
    standIn::addPicture(6, 96, 64, 96, 64);
    // Mode and switch are wrong again, yet this picture has no sheet, and that is what gets
    // reported. The missing sheet takes precedence over bad numbers, here and for the variable
    // number two lines down.
    comment("hvx_play_frames", {6, 0, 3, 7, 1e7});
    comment("hvx_jump_to_frame_index", {6, 1});
    comment("hvx_jump_to_frame_from_variable", {6, 2e6});
    comment("hvx_get_frame_index", {6, 1});
    const auto& boxes = standIn::messageBoxes();
    // Three boxes for picture 5 and three for picture 6. The number form and the variable form of
    // the jump share one text, and the reader adds no box.
    check(boxes.size() == 6 && boxes[0].text == standIn::unknownPlayModeText(-1) &&
              boxes[1].text == standIn::switchTooLargeText(10000000) &&
              boxes[2].text == standIn::variableTooLargeText(2000000) &&
              boxes[3].text == standIn::playFramesWithoutSheetText &&
              boxes[4].text == standIn::jumpToFrameIndexWithoutSheetText &&
              boxes[5].text == standIn::jumpToFrameIndexWithoutSheetText,
          "the boxes: mode, switch, variable, and the two without a sheet");
    check(boxes.size() == 6 && boxes[0].title == standIn::errorBoxTitle && boxes[0].style == standIn::errorBoxStyle,
          "error box title and style");
    check(store->variables[0] == -1, "hvx_get_frame_index without a sheet writes -1");

    // A load without the title screen: the game shows picture 5 anew.
    standIn::showNewImages(5, 32, 32, 32, 32, standIn::Order::freedFirst);
    // Taken before the commands run, so that a frame drawn over the new artwork would show as a
    // difference.
    const std::vector<uint8_t> artwork = standIn::pixels(picture->image);
    standIn::messageBoxes().clear();
    comment("hvx_play_frames", {5, 0, 3, 0, 2});
    comment("hvx_get_frame_index", {5, 1});
    check(boxes.size() == 1 && boxes[0].text == standIn::playFramesWithoutSheetText && store->variables[0] == -1 &&
              standIn::pixels(picture->image) == artwork,
          "a sheet the game has shown anew is no sheet: the box, -1, and the new artwork untouched");
    endGroup();
}

// Covers the two notifications by which the host tells the plugin to let go: an erase line ends
// the sheet of one picture, the title screen ends all sheets but keeps flips.
void checkNotificationsDropSheets() {
    startGroup("erase and title screen");
    std::vector<const Image*> sheets;  // in the order 7, 2, 9, 4
    // Deliberately not in ascending order, so that the order of freeing can be told from the order
    // of creation.
    for (int32_t number : {7, 2, 9, 4}) {
        standIn::addPicture(number, 8, 4, 8, 4);
        comment("hvx_create_sprite_sheet", {static_cast<double>(number), 4, 4});
        sheets.push_back(lastMadeImage());
    }
    standIn::addPicture(3, 4, 4, 4, 4);
    // This flip on a picture without a sheet is there for the last check of the group.
    comment("hvx_flip_picture", {3});
    check(eraseLine({4}) == true, "erase line answered true");
    check(!standIn::isLiveImage(sheets[3]), "erase drops the sheet of picture 4");
    // Removes the erase's own calls from the log, so the list of destroyed images below holds the
    // title screen's alone.
    standIn::clearCalls();
    plugin.onInitTitleScreen();
    const auto destroyed = standIn::callsTo(Routine::destroyImage);
    // The list was filled in the order 7, 2, 9, so indices 1, 0, 2 are the pictures in ascending
    // number.
    check(destroyed.size() == 3 && destroyed[0].arguments[0] == standIn::address(sheets[1]) &&
              destroyed[1].arguments[0] == standIn::address(sheets[0]) &&
              destroyed[2].arguments[0] == standIn::address(sheets[2]),
          "title screen frees the sheets of 2, 7 and 9 in that order");
    standIn::messageBoxes().clear();
    comment("hvx_next_frame", {2});
    check(standIn::messageBoxes().size() == 1, "no sheet is left");
    // No switches were set up in this group, so writing switch 12 also has to grow the array to
    // 12. The value sits at index 11.
    comment("hvx_is_flipped", {3, 12});
    check(standIn::stateStore()->switchCount == 12 && standIn::stateStore()->switches[11] == 1,
          "the flip survives the title screen");
    endGroup();
}

// Checks how numbers are converted on their way into a picture and back into variables, and what
// happens at the edges of the variable array: a number of 0 or less, one past the end, and one
// past the ceiling.
void checkEffects() {
    startGroup("setters and readers");
    Picture* picture = standIn::addPicture(8, 4, 4, 4, 4);
    // 0.5 must become 0 and -12.9 become -12: rounding would give 1 and -13, and rounding down
    // would give -13.
    comment("hvx_set_color", {8, 12.9, -12.9, 0.5, 255});
    check(picture->targetColor[0] == 12 && picture->targetColor[1] == -12 && picture->targetColor[2] == 0 &&
              picture->targetColor[3] == 255,
          "colour truncated toward zero");
    comment("hvx_set_position", {8, 10.75, -3.5});
    check(picture->targetX == 10.75 && picture->targetY == -3.5, "position stored exactly");
    comment("hvx_set_transparency", {8, 30});
    check(picture->targetTransparency[0] == 30 && picture->targetTransparency[1] == 30, "transparency twice");
    comment("hvx_set_magnification", {8, -5});
    comment("hvx_set_effect_strength", {8, 500});
    check(picture->targetMagnification == -5 && picture->targetEffectStrength == 500, "nothing clamped");
    const struct {
        double degrees;
        double units;
    } rotations[] = {{90, 64}, {360, 0}, {-90, 192}, {-1, 0}, {-2, 255}, {100, 71}};
    // A full turn is 256 units: 90 * 256 / 360 = 64. The truncation comes before the wrap: -1
    // degree is -0.71 units, which truncates to 0, while wrapping first would give 255. -2 degrees
    // is -1.42, so -1, which wraps to 255.
    for (const auto& r : rotations) {
        comment("hvx_set_rotation_angle", {8, r.degrees});
        check(picture->rotationAngle == r.units, "rotation " + std::to_string(r.degrees));
    }
    // Five setters for colour, position, transparency, magnification and strength, plus six
    // rotations.
    check(standIn::callCount(Routine::refreshPicture) == 11, "every setter refreshes once");

    picture->currentX = 99.9;
    picture->currentY = -7.8;
    // The two elements differ so that the check below can tell which one the reader takes.
    picture->currentTransparency[0] = 20;
    picture->currentTransparency[1] = 60;
    picture->rotationAngle = 71;
    standIn::setVariables(3);
    // x goes to variable 10, which lies past the 3 that exist. Number 0 names no variable, so y is
    // not written anywhere.
    comment("hvx_get_position", {8, 10, 0});
    comment("hvx_get_transparency", {8, 2});
    comment("hvx_get_rotation_angle", {8, 1});
    const StateStore* store = standIn::stateStore();
    check(store->variableCount == 10, "variable 10 grows the array to 10");
    check(store->variables[9] == 99, "x 99.9 reads 99");
    bool zeroed = true;
    // Indices 3 to 8 are the variables between the old end of the array and the one written. The
    // growth has to zero them, as nothing else fills them.
    for (int i = 3; i < 9; ++i) zeroed = zeroed && store->variables[i] == 0;
    check(zeroed, "variables 4 to 9 are zeroed by the plugin");
    check(store->variables[1] == 60, "transparency reads element 1");
    // 71 * 360 / 256 = 99.84, truncated. An angle set as 100 degrees is stored as 71 units and so
    // comes back as 99.
    check(store->variables[0] == 99, "71 units read as 99 degrees");
    // 360 times the double nearest 32/15 is exactly 768 in SSE2 doubles: 3
    // degrees (x87's wider product stays below and would read 2).
    picture->rotationAngle = 32.0 / 15.0;
    comment("hvx_get_rotation_angle", {8, 1});
    check(store->variables[0] == 3, "32/15 units read as 3 degrees");

    // Gives 10.5, 21, 31.5 and 42. The halves show that the reader truncates.
    for (int k = 0; k < 4; ++k) picture->currentColor[k] = 10.5 * (k + 1);
    picture->currentMagnification = 150.9;
    picture->currentEffectStrength = -3.5;
    comment("hvx_get_color", {8, 3, 4, 5, 6});
    check(store->variables[2] == 10 && store->variables[3] == 21 && store->variables[4] == 31 &&
              store->variables[5] == 42,
          "colour components into variables 3 to 6");
    // The second and third components both go to variable 8. The third, 31, is written first and
    // then replaced by the second, 21. Events can observe this order, so it must not be changed.
    comment("hvx_get_color", {8, 7, 8, 8, 9});
    check(store->variables[7] == 21, "slot 3 is written before slot 2: the later slot 2 decides");
    comment("hvx_get_magnification", {8, 2});
    // A negative number names no variable, like 0, and the array does not change. The next reader
    // then finds it still 10 long and grows it to 11.
    comment("hvx_get_effect_strength", {8, -1});
    check(store->variables[1] == 150, "magnification truncated");
    comment("hvx_get_effect_strength", {8, 11});
    check(store->variableCount == 11 && store->variables[10] == -3, "effect strength into a grown variable 11");

    // Past the ceiling: nothing written, one box naming the first such slot
    // as the DLL took it. Slot 3 is written before slot 2, yet slot 2 is named.
    standIn::messageBoxes().clear();
    // Variables 1 and 3 are valid here, yet they must keep the 3 and the 10 written earlier, so
    // every number is tested before the first write. 1e10 does not fit 32 bits and is taken as
    // 2147483647, the number the box names.
    comment("hvx_get_color", {8, 1, 1e10, 2000001, 3});
    comment("hvx_is_flipped", {8, 4e9});
    const auto& boxes = standIn::messageBoxes();
    check(store->variableCount == 11 && store->variables[0] == 3 && store->variables[2] == 10,
          "a reader with a variable past the ceiling writes no slot");
    check(store->switchCount == 0, "a switch past the ceiling grows nothing");
    check(boxes.size() == 2 && boxes[0].text == standIn::variableTooLargeText(2147483647) &&
              boxes[1].text == standIn::switchTooLargeText(2147483647),
          "the two boxes of numbers past the ceiling");
    check(boxes.size() == 2 && boxes[0].title == standIn::errorBoxTitle && boxes[0].style == standIn::errorBoxStyle,
          "error box title and style");
    endGroup();
}

// Covers the horizontal flip of a whole picture. The plugin puts mirrored copies into both slots
// and keeps the picture's own images to give them back later.
void checkFlipping() {
    startGroup("flipping");
    Picture* picture = standIn::addPicture(1, 3, 2, 3, 2);
    standIn::setPixels(picture->image, {1, 2, 3, 4, 5, 6});
    // The own images are remembered by address: undoing a flip must bring back these very images,
    // not new ones with equal pixels.
    Image* own = picture->image;
    Image* ownSecondary = picture->secondaryImage;
    check(comment("hvx_flip_picture", {1}) == false, "flip is the plugin's command");
    check(standIn::pixels(picture->image) == std::vector<uint8_t>{3, 2, 1, 6, 5, 4}, "rows are mirrored");
    check(picture->image->maskFlag == picture->maskFlag, "the copy carries the picture's mask flag");
    comment("hvx_is_flipped", {1, 1});
    check(standIn::stateStore()->switches[0] == 1, "is_flipped writes 1");
    comment("hvx_flip_picture", {1});
    check(picture->image == own && picture->secondaryImage == ownSecondary, "flipping back restores the images");
    comment("hvx_is_flipped", {1, 1});
    check(standIn::stateStore()->switches[0] == 0, "is_flipped writes 0");

    // Flips once more so that the erase below finds copies in the slots. It has to put the own
    // images back and free both copies, or the host would be left with images it does not know.
    comment("hvx_flip_picture", {1});
    check(eraseLine({1}) == true, "erase of a flipped picture: true");
    check(picture->image == own && picture->secondaryImage == ownSecondary, "erase gives the images back");
    check(standIn::pluginImageCount() == 0, "the mirrored copies are freed");
    check(standIn::callCount(Routine::refreshPicture) == 0, "flipping requests no refresh");

    // A sheet picture flipped, then stepped: the unmirrored cell goes into the copy.
    Picture* sheetPicture = standIn::addPicture(2, 4, 1, 4, 1);
    // Two frames of 2 x 1: the first is 1, 2 and the second is 3, 4.
    standIn::setPixels(sheetPicture->image, {1, 2, 3, 4});
    standIn::setPixels(sheetPicture->secondaryImage, {0, 0, 0, 0});
    comment("hvx_create_sprite_sheet", {2, 2, 1});
    comment("hvx_flip_picture", {2});
    check(standIn::pixels(sheetPicture->image) == std::vector<uint8_t>{2, 1}, "the one-frame image is mirrored");
    comment("hvx_next_frame", {2});
    // Flipping a picture mirrors the image it has at that moment and nothing drawn later. Flipping
    // its sheet, tested in the next group, is the command that lasts across steps.
    check(standIn::pixels(sheetPicture->image) == std::vector<uint8_t>{3, 4}, "the next cell is drawn unmirrored");
    comment("hvx_is_flipped", {2, 2});
    check(standIn::stateStore()->switches[1] == 1, "and the picture stays flipped");
    endGroup();
}

// What a reader wrote into switch n.
uint8_t readSwitch(const char* reader, double pictureNumber, int32_t n) {
    comment(reader, {pictureNumber, double(n)});
    const StateStore* store = standIn::stateStore();
    // 0xFF is neither 0 nor 1, so a reader that did not grow the array as far as switch n fails
    // whichever value is expected.
    return n <= store->switchCount ? store->switches[n - 1] : 0xFF;
}

// Covers the mirroring of sheets, the combination of both flip directions on one picture, and a
// flipped picture whose images the game replaces.
void checkMirroring() {
    startGroup("mirroring");
    // A sheet of two 2 x 1 cells that plays mirrored.
    Picture* sheetPicture = standIn::addPicture(1, 4, 1, 4, 1);
    standIn::setPixels(sheetPicture->image, {1, 2, 3, 4});
    standIn::setPixels(sheetPicture->secondaryImage, {0, 0, 0, 0});
    comment("hvx_create_sprite_sheet", {1, 2, 1});
    standIn::clearCalls();
    check(comment("hvx_flip_sprite_sheet", {1}) == false, "flipping a sheet is the plugin's command");
    check(standIn::pixels(sheetPicture->image) == std::vector<uint8_t>{2, 1}, "the cell is redrawn mirrored");
    // The one call is the lookup: the current cell is drawn again into the images that are already
    // there, with none made or freed.
    check(standIn::calls().size() == 1, "with nothing but the lookup");
    comment("hvx_next_frame", {1});
    check(standIn::pixels(sheetPicture->image) == std::vector<uint8_t>{4, 3}, "the next cell plays mirrored");
    check(readSwitch("hvx_is_sprite_sheet_flipped", 1, 3) == 1, "the sheet reads as mirrored");
    // Acts on the cell now shown, the second one, so 4, 3 turns back into 3, 4.
    comment("hvx_flip_sprite_sheet", {1});
    check(standIn::pixels(sheetPicture->image) == std::vector<uint8_t>{3, 4}, "and back unmirrored");
    check(readSwitch("hvx_is_sprite_sheet_flipped", 1, 3) == 0, "the sheet reads as unmirrored");
    standIn::addPicture(9, 4, 1, 4, 1);
    comment("hvx_flip_sprite_sheet", {9});
    const auto& boxes = standIn::messageBoxes();
    check(boxes.size() == 1 && boxes[0].text == standIn::flipFramesWithoutSheetText,
          "a picture without a sheet is reported");

    // Both directions on a 3 x 2 picture: one copy, turned in place.
    Picture* picture = standIn::addPicture(2, 3, 2, 3, 2);
    standIn::setPixels(picture->image, {1, 2, 3, 4, 5, 6});
    Image* const own = picture->image;
    Image* const ownSecondary = picture->secondaryImage;
    check(comment("hvx_flip_picture_vertically", {2}) == false, "flipping vertically is the plugin's command");
    Image* const copy = picture->image;
    check(copy != own && standIn::pixels(copy) == std::vector<uint8_t>{4, 5, 6, 1, 2, 3}, "a copy, rows swapped");
    // Two different switches, so neither answer can overwrite the other.
    check(readSwitch("hvx_is_flipped_vertically", 2, 4) == 1 && readSwitch("hvx_is_flipped", 2, 5) == 0,
          "flipped top to bottom only");
    // The second direction turns the existing copy: 4 5 6 / 1 2 3 becomes 6 5 4 / 3 2 1. Making a
    // copy of the copy would lose track of which images are the picture's own.
    comment("hvx_flip_picture", {2});
    check(picture->image == copy && standIn::pixels(copy) == std::vector<uint8_t>{6, 5, 4, 3, 2, 1},
          "the same copy turned half round");
    comment("hvx_flip_picture_vertically", {2});
    check(standIn::pixels(copy) == std::vector<uint8_t>{3, 2, 1, 6, 5, 4}, "then mirrored only");
    check(readSwitch("hvx_is_flipped_vertically", 2, 4) == 0 && readSwitch("hvx_is_flipped", 2, 5) == 1,
          "flipped left to right only");
    // The last direction is undone here. Only then do the copies leave the slots and the own
    // images return.
    comment("hvx_flip_picture", {2});
    check(picture->image == own && picture->secondaryImage == ownSecondary, "the own images back at the last undo");

    // New images shown under a flipped number, without an erase line.
    Picture* shown = standIn::addPicture(3, 4, 2, 4, 2);
    standIn::setPixels(shown->image, {1, 2, 3, 4, 5, 6, 7, 8});
    Image* const kept = shown->image;
    comment("hvx_flip_picture", {3});
    // The game now shows its own new images, while the plugin still holds those it kept at the
    // flip.
    standIn::showNewImages(3, 2, 2, 2, 2);
    Image* const fresh = shown->image;
    standIn::setPixels(fresh, {9, 8, 7, 6});
    standIn::clearCalls();
    // Must count as a first flip of the new images, not as the undo of the old one: 9 8 / 7 6
    // becomes 8 9 / 6 7. The images kept earlier are in no slot any more, so the plugin has to
    // free them.
    comment("hvx_flip_picture", {3});
    const auto destroyed = standIn::callsTo(Routine::destroyImage);
    check(destroyed.size() == 2 && destroyed[0].arguments[0] == reinterpret_cast<uint32_t>(kept),
          "the images kept at the first flip are freed");
    check(standIn::isLiveImage(fresh) && standIn::pixels(shown->image) == std::vector<uint8_t>{8, 9, 6, 7},
          "the new image is kept and shown mirrored");
    // Proves that the plugin kept the new image at the second flip and worked on a copy of it.
    eraseLine({3});
    check(shown->image == fresh && standIn::pixels(fresh) == std::vector<uint8_t>{9, 8, 7, 6},
          "the erase line gives back the new image, untouched");
    endGroup();
}

// What a player sees of a picture's two slots: sizes, pixels, palettes and
// mask flags, as one string of bytes to compare.
std::vector<uint8_t> shownBy(const Picture* picture) {
    std::vector<uint8_t> bytes;
    for (const Image* image : {picture->image, picture->secondaryImage}) {
        // An empty slot adds no bytes, so losing an image makes the strings differ.
        if (image == nullptr) continue;
        const std::vector<uint8_t> pixels = standIn::pixels(image);
        // Takes width and height in one go: the 8 bytes are two 32-bit fields, and height must
        // directly follow width in Image.
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&image->width),
                     reinterpret_cast<const uint8_t*>(&image->width) + 8);
        bytes.insert(bytes.end(), pixels.begin(), pixels.end());
        bytes.insert(bytes.end(), image->palette, image->palette + sizeof image->palette);
        bytes.push_back(image->maskFlag);
    }
    return bytes;
}

// Returns the five numbers saved for a picture. They also remain in the host's variables 11 to 15,
// at indices 10 to 14, which is where the restore command below reads them. Do not change the
// variables between the two.
std::vector<int32_t> savedState(int32_t number) {
    standIn::setVariables(15);
    comment("hvx_save_state", {double(number), 11});
    const StateStore* store = standIn::stateStore();
    return std::vector<int32_t>(store->variables + 10, store->variables + 15);
}

// The engine shows the picture's artwork anew: new images with the pixels,
// palettes and mask flags of the given ones.
void showAnew(int32_t number, const std::vector<Image*>& artwork, standIn::Order order) {
    struct Copy {
        std::vector<uint8_t> pixels, palette;
        int32_t width, height;
        uint8_t maskFlag;
    };
    // Everything is copied out before new images are made, so the function does not need the given
    // ones to outlive that call. It expects two images, first slot then second.
    std::vector<Copy> copies;
    for (const Image* image : artwork) {
        copies.push_back({standIn::pixels(image), std::vector<uint8_t>(image->palette, image->palette + 1024),
                          image->width, image->height, image->maskFlag});
    }
    Picture* picture = standIn::showNewImages(number, copies[0].width, copies[0].height, copies[1].width,
                                              copies[1].height, order);
    Image* const slots[] = {picture->image, picture->secondaryImage};
    for (int k = 0; k < 2; ++k) {
        standIn::setPixels(slots[k], copies[k].pixels);
        std::copy(copies[k].palette.begin(), copies[k].palette.end(), slots[k]->palette);
        slots[k]->maskFlag = copies[k].maskFlag;
    }
}

// Runs each of four interruptions with a mirrored sheet and with a picture flipped both ways,
// eight rounds in all, and expects the restore to bring back exactly what was shown. The single
// cases after them pin which images belong to the game and must never be freed.
void checkStateThatLasts() {
    startGroup("state that lasts");
    const struct {
        const char* context;
        bool titleScreen;
        int order;  // 0: nothing shown anew, 1: freed first, 2: made first
    } afters[] = {{"after nothing", false, 0},
                  {"after the title screen and the picture shown anew", true, 2},
                  {"after a load without the title screen, freed first", false, 1},
                  {"after a load without the title screen, made first", false, 2}};
    for (const auto& after : afters) {
        for (const bool sheet : {true, false}) {
            const std::string context = std::string(sheet ? "a mirrored sheet at (2, 1), " : "flipped both ways, ") +
                                        after.context;
            // Each round begins with an empty host and a new plugin, because the rounds reuse
            // picture numbers 1 and 2.
            standIn::reset();
            loadFreshPlugin();
            Picture* picture = standIn::addPicture(1, 128, 64, 128, 64);
            // A second picture of the same artwork, never touched: what the engine shows again.
            Picture* artwork = standIn::addPicture(2, 128, 64, 128, 64);
            // Pixels and palettes are made equal by hand so that the artwork shown anew is
            // identical to the original. Otherwise the byte comparison after the restore could not
            // match.
            standIn::setPixels(artwork->image, standIn::pixels(picture->image));
            standIn::setPixels(artwork->secondaryImage, standIn::pixels(picture->secondaryImage));
            std::copy(picture->image->palette, picture->image->palette + 1024, artwork->image->palette);
            std::copy(picture->secondaryImage->palette, picture->secondaryImage->palette + 1024,
                      artwork->secondaryImage->palette);
            if (sheet) {
                comment("hvx_create_sprite_sheet", {1, 32, 32});
                comment("hvx_jump_to_frame", {1, 2, 1});
                comment("hvx_flip_sprite_sheet", {1});
            } else {
                comment("hvx_flip_picture_vertically", {1});
                comment("hvx_flip_picture", {1});
            }
            // Recorded before any interruption. It is the target for the comparison after the
            // restore.
            const std::vector<uint8_t> shown = shownBy(picture);
            const std::vector<int32_t> state = savedState(1);
            // Frame width, frame height, column, row, and a number for the mirroring: 1 for a
            // mirrored sheet and 6 for a picture flipped in both directions. Without a sheet the
            // size is 0, 0 and the frame is -1, -1, the same answers the single readers give.
            check(state == (sheet ? std::vector<int32_t>{32, 32, 2, 1, 1} : std::vector<int32_t>{0, 0, -1, -1, 6}),
                  context + ": the five numbers saved");
            if (after.titleScreen) plugin.onInitTitleScreen();
            if (after.order != 0) {
                showAnew(1, {artwork->image, artwork->secondaryImage},
                         after.order == 1 ? standIn::Order::freedFirst : standIn::Order::madeFirst);
            }
            // The images in the slots just before the restore. After the artwork is shown anew
            // they are the game's, so the restore may take them out of the slots but not free
            // them.
            const Image* const game[] = {picture->image, picture->secondaryImage};
            standIn::clearCalls();
            comment("hvx_restore_state", {1, 11});
            check(shownBy(picture) == shown, context + ": restore shows what was saved");
            check(standIn::isLiveImage(game[0]) && standIn::isLiveImage(game[1]), context + ": no game image freed");
            // Without an interruption the picture is already in the saved state. The restore has
            // to see that and must not rebuild anything.
            if (after.order == 0) check(standIn::calls().size() == 1, context + ": nothing to change, one lookup");
            check(savedState(1) == state, context + ": saved again, the same numbers");
            check(standIn::messageBoxes().empty(), context + ": no box");
            // Closes each round separately, since the next one resets the host.
            endGroup();
        }
    }

    // A sheet made after the game showed a new image in one slot, at the
    // copy's address: the next flip frees only the images it kept.
    for (const standIn::Slot slot : {standIn::Slot::image, standIn::Slot::secondaryImage}) {
        standIn::reset();
        loadFreshPlugin();
        Picture* picture = standIn::addPicture(3, 4, 4, 4, 4);
        Image* const kept[] = {picture->image, picture->secondaryImage};
        comment("hvx_flip_picture", {3});
        // Replaces one of the two copies by a game image of the same size, while the other slot
        // still holds the plugin's copy. Each slot must therefore be judged on its own.
        standIn::showNewImage(3, slot, 4, 4, standIn::Order::freedFirst);
        comment("hvx_create_sprite_sheet", {3, 2, 2});
        Image* const shown[] = {picture->image, picture->secondaryImage};
        standIn::clearCalls();
        comment("hvx_flip_picture", {3});
        const auto destroyed = standIn::callsTo(Routine::destroyImage);
        const std::string which = slot == standIn::Slot::image ? "first" : "second";
        // The exact count matters: a third destroyed image would be one that the picture is using.
        check(destroyed.size() == 2 && destroyed[0].arguments[0] == standIn::address(kept[0]) &&
                  destroyed[1].arguments[0] == standIn::address(kept[1]),
              "one slot shown anew (" + which + "), a sheet made: the next flip frees only the kept images");
        check(standIn::isLiveImage(shown[0]) && standIn::isLiveImage(shown[1]),
              "one slot shown anew (" + which + "): the picture's images stay");
        endGroup();
    }

    // Transparency turned off is the one difference: not the copies.
    standIn::reset();
    loadFreshPlugin();
    Picture* masked = standIn::addPicture(4, 4, 2, 4, 2);
    masked->maskFlag = 1;
    for (Image* image : {masked->image, masked->secondaryImage}) {
        // Each row reads the same in both directions, so mirroring changes no pixel. With equal
        // sizes and palettes as well, the new artwork looks just like the plugin's copies except
        // for the mask flag.
        standIn::setPixels(image, {1, 2, 2, 1, 3, 4, 4, 3});
        image->maskFlag = 1;
        std::fill(image->palette, image->palette + 1024, uint8_t{7});
    }
    comment("hvx_flip_picture", {4});
    standIn::showNewImages(4, 4, 2, 4, 2, standIn::Order::freedFirst);
    for (Image* image : {masked->image, masked->secondaryImage}) {
        standIn::setPixels(image, {1, 2, 2, 1, 3, 4, 4, 3});
        image->maskFlag = 0;
        std::fill(image->palette, image->palette + 1024, uint8_t{7});
    }
    Image* const game[] = {masked->image, masked->secondaryImage};
    // Taking the artwork for the copies would make this an undo that frees the game's images. As a
    // new flip it makes copies, and these get flag 1 from the picture, although the images
    // themselves carry 0.
    comment("hvx_flip_picture", {4});
    check(standIn::isLiveImage(game[0]) && standIn::isLiveImage(game[1]) && masked->image->maskFlag == 1,
          "artwork shown again with transparency off is flipped as new, not taken for the copies");

    // A kept image the game shows again is the picture's: never freed.
    Picture* cached = standIn::addPicture(5, 4, 4, 4, 4);
    Image* const keptImage = cached->image;
    comment("hvx_flip_picture", {5});
    // The game puts back the very image that the plugin holds as kept. It is now in use again, so
    // the erase must drop it from the plugin's records without freeing it.
    standIn::showImageAgain(5, standIn::Slot::image, keptImage);
    eraseLine({5});
    check(standIn::isLiveImage(keptImage) && cached->image == keptImage,
          "a kept image the game shows again survives the erase line");

    // The value forms, and the frame size ceiling.
    Picture* plain = standIn::addPicture(6, 4, 4, 4, 4);
    Image* const own = plain->image;
    comment("hvx_set_flipped", {6, 1});
    const Image* const copy = plain->image;
    comment("hvx_set_flipped", {6, 1});
    check(plain->image == copy && copy != own, "set flipped twice: mirrored once");
    // The picture is not flipped vertically, so this asks for the state it already has. The copy
    // has to stay until the next line ends the other direction.
    comment("hvx_set_flipped_vertically", {6, 0});
    comment("hvx_set_flipped", {6, 0});
    check(plain->image == own, "set flipped 0: the own images back");
    comment("hvx_create_sprite_sheet", {6, 2, 2});
    comment("hvx_set_sprite_sheet_flipped", {6, 1});
    standIn::clearCalls();
    comment("hvx_set_sprite_sheet_flipped", {6, 1});
    // The lookup is the only call. Unlike the toggle, the value form compares the wanted state
    // with the current one first.
    check(standIn::calls().size() == 1, "set sprite sheet flipped when it already is: no redraw");
    // A width and height of 0 are divisible by any frame size, so the division test cannot refuse
    // 40000. The size limit has to do it, and before any image is requested.
    standIn::addPicture(7, 0, 0, 0, 0);
    standIn::messageBoxes().clear();
    standIn::clearCalls();
    comment("hvx_create_sprite_sheet", {7, 40000, 40000});
    check(standIn::messageBoxes().size() == 1 && standIn::messageBoxes()[0].text == standIn::badResolutionText &&
              standIn::callCount(Routine::constructImage) == 0,
          "a frame of 40000 x 40000 on a picture 0 pixels wide: the box, no image asked for");
    endGroup();
}

// Unloads the DLL while it still holds a sheet and kept images. Nothing may be freed then, neither
// through the host's routines nor in any other way that changes the number of live images.
void checkUnloadLeavesImages() {
    startGroup("unload");
    standIn::addPicture(2, 8, 8, 8, 8);
    comment("hvx_create_sprite_sheet", {2, 4, 4});
    standIn::addPicture(3, 4, 4, 4, 4);
    comment("hvx_flip_picture", {3});
    standIn::clearCalls();
    const size_t live = standIn::liveImageCount();
    FreeLibrary(plugin.module);
    // The module is already gone. A null handle keeps loadFreshPlugin from freeing it again should
    // another group follow.
    plugin.module = nullptr;
    check(standIn::calls().empty(), "unloading frees no image");
    check(standIn::liveImageCount() == live, "every image is left to the host");
    endGroup();
}

}  // namespace

// Runs the groups one after another and returns what finish() makes of all checks. Each group
// loads its own plugin, so they can be reordered or run alone.
int main(int argc, char** argv) {
    if (argc > 1) dllPath = argv[1];
    checkContract();
    checkSpriteSheets();
    checkPlayingFromEvents();
    checkFramesByNumber();
    checkNotificationsDropSheets();
    checkEffects();
    checkFlipping();
    checkMirroring();
    checkStateThatLasts();
    checkUnloadLeavesImages();
    return checks::finish();
}
