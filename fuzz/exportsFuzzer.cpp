// Coverage-guided fuzzing of the four exports against the stand-in host.
//
// An input is a small host scene (pictures of odd shapes, images without
// width as tall as an int32 allows, variable and switch arrays) followed by a
// sequence of host calls: comments, script lines, the title screen, module
// unload and load, and the host erasing and adding pictures and showing new
// images in a picture without erasing it. After every call the harness checks
// what a host needs to survive the plugin: no guard byte or planted host byte
// changed, every image the plugin made is held by exactly one place, nothing
// is freed twice or freed that the plugin did not make (but the images a flip
// kept, once the picture was shown anew), no byte the call may not write
// changed, and every flip and sheet mirroring is what a model of its own kept
// beside the plugin says. What a command may change is its row in `models`,
// by its name; a command of the shared list without one does not build.
// A broken invariant aborts with a description, which libFuzzer keeps.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "commandNames.h"
#include "common/hostObjects.h"
#include "common/parameters.h"
#include "effects/flipTable.h"
#include "errorTexts.h"
#include "plugin/exports.h"
#include "plugin/lifecycle.h"
#include "sheets/sheetTable.h"
#include "standInHost.h"

// A kind of command without its arm in runComment's switch stops the build.
#pragma clang diagnostic error "-Wswitch"

namespace {

using standIn::Routine;
using standIn::commandNames;
using standIn::erasePictureCode;

constexpr int commandCount = static_cast<int>(std::size(commandNames));

// A comment's command is where its name stands in the shared list, the one
// list of the commands; notACommand for a comment that names none.
constexpr int notACommand = commandCount;

// --- What each command may change, and what the harness checks after it

// A command's kind says what of the host it may write and what the models
// expect of it; runComment's switch has an arm for each, and the compiler
// holds it to that (the pragma above).
enum class Kind {
    nothing,         // changes nothing: a comment that is not a command
    setter,          // writes `fields` of its picture
    variableReader,  // its picture found, writes the variables its slots 1 to `slots` name
    numberReader,    // the same by the picture's number alone: no picture needs to be found
    switchReader,    // writes the switch its slot 1 names: what `reports` says the models hold
    flip,            // flips its picture in `direction` (the flip model follows it)
    frameStep,       // draws a cell of its picture's sheet into the picture's first image
    stepInSheet,     // a frame step whose cell stays on the artwork the sheet was made of
    sheetFlip,       // a frame step that also toggles the sheet's mirroring
    sheetCreation,   // makes a sheet of its picture's images, an old sheet freed first
    sheetRemoval,    // frees its picture's sheet
    setFlip,         // a flip in `direction`, when whether the picture is flipped so differs from slot 1
    sheetSet,        // a sheet flip, when whether the sheet plays mirrored differs from slot 1
    stateSave,       // writes the picture's state into the five variables from slot 1 on
    stateRestore,    // flips, makes a sheet, jumps and mirrors it, as the five variables from slot 1 say
    // Frames by number: each checked against a model of the frame index,
    // the wraps and the play modes of its own (before runComment).
    frameIndexReader,  // writes the index of the frame shown into the variable its slot 1 names
    frameJump,         // shows the frame of an index (wrapped): slot 1, or the variable slot 1 names
    framePlay,         // one step of playing frames slot 1 to slot 2 in mode slot 3, switch slot 4
};

// Which state a switch reader reports.
enum class Reports { mirrored, upsideDown, sheetMirrored };

// How a sheet creation's slots 1 and 2 give the frame.
enum class Frame { bySize, byGrid };

// Bytes [offset, end) of a picture record.
struct Field {
    size_t offset;
    size_t end;
};

constexpr Field field(size_t offset, size_t size) { return {offset, offset + size}; }

struct Model {
    Kind kind;
    Field fields[2] = {};                 // setter: the fields it writes; an empty one is none
    int slots = 0;                        // variableReader, numberReader
    Reports reports = Reports::mirrored;  // switchReader
    uint8_t direction = 0;                // flip: mirrorFlip or upsideDownFlip
    Frame frame = Frame::bySize;          // sheetCreation
    bool fromVariable = false;            // frameJump: the index is read from a variable
};

constexpr Model setter(Field first, Field second = {}) { return {Kind::setter, {first, second}}; }
constexpr Model variableReader(int slots) { return {Kind::variableReader, {}, slots}; }
constexpr Model numberReader(int slots) { return {Kind::numberReader, {}, slots}; }
constexpr Model switchReader(Reports reports) { return {Kind::switchReader, {}, 0, reports}; }
constexpr Model flip(uint8_t direction) { return {Kind::flip, {}, 0, {}, direction}; }
constexpr Model frameStep() { return {Kind::frameStep}; }
constexpr Model stepInSheet() { return {Kind::stepInSheet}; }
constexpr Model sheetFlip() { return {Kind::sheetFlip}; }
constexpr Model sheetCreation(Frame frame) { return {Kind::sheetCreation, {}, 0, {}, 0, frame}; }
constexpr Model sheetRemoval() { return {Kind::sheetRemoval}; }
constexpr Model setFlip(uint8_t direction) { return {Kind::setFlip, {}, 0, {}, direction}; }
constexpr Model sheetSet() { return {Kind::sheetSet}; }
constexpr Model stateSave() { return {Kind::stateSave, {}, 5}; }
constexpr Model stateRestore() { return {Kind::stateRestore, {}, 5}; }
constexpr Model frameIndexReader() { return {Kind::frameIndexReader}; }
constexpr Model frameJump(bool fromVariable) {
    return {Kind::frameJump, {}, 0, {}, 0, Frame::bySize, fromVariable};
}
constexpr Model framePlay() { return {Kind::framePlay}; }

struct CommandModel {
    std::string_view name;
    Model model;
};

// Every command's model, by its name in commandNames.h, in the list's order.
// A new command is one row here, or the build stops (below); one that does
// what no kind says takes a kind of its own, its arm in runComment and its
// checks after the call there.
constexpr CommandModel models[] = {
    {"hvx_set_color", setter(field(offsetof(Picture, targetColor), 16))},
    {"hvx_set_position", setter(field(offsetof(Picture, targetX), 8), field(offsetof(Picture, targetY), 8))},
    {"hvx_set_transparency", setter(field(offsetof(Picture, targetTransparency), 8))},
    {"hvx_set_magnification", setter(field(offsetof(Picture, targetMagnification), 4))},
    {"hvx_set_rotation_angle", setter(field(offsetof(Picture, rotationAngle), 8))},
    {"hvx_set_effect_strength", setter(field(offsetof(Picture, targetEffectStrength), 4))},
    {"hvx_get_color", variableReader(4)},
    {"hvx_get_position", variableReader(2)},
    {"hvx_get_transparency", variableReader(1)},
    {"hvx_get_magnification", variableReader(1)},
    {"hvx_get_rotation_angle", variableReader(1)},
    {"hvx_get_effect_strength", variableReader(1)},
    {"hvx_is_flipped", switchReader(Reports::mirrored)},
    {"hvx_flip_picture", flip(mirrorFlip)},
    {"hvx_next_frame", frameStep()},
    {"hvx_jump_to_frame", frameStep()},
    {"hvx_create_sprite_sheet", sheetCreation(Frame::bySize)},
    {"hvx_destroy_sprite_sheet", sheetRemoval()},
    {"hvx_previous_frame", frameStep()},
    {"hvx_next_frame_in_sheet", stepInSheet()},
    {"hvx_previous_frame_in_sheet", stepInSheet()},
    {"hvx_get_frame", numberReader(2)},
    {"hvx_get_sheet_size", numberReader(2)},
    {"hvx_create_sprite_sheet_grid", sheetCreation(Frame::byGrid)},
    {"hvx_flip_sprite_sheet", sheetFlip()},
    {"hvx_is_sprite_sheet_flipped", switchReader(Reports::sheetMirrored)},
    {"hvx_flip_picture_vertically", flip(upsideDownFlip)},
    {"hvx_is_flipped_vertically", switchReader(Reports::upsideDown)},
    {"hvx_set_flipped", setFlip(mirrorFlip)},
    {"hvx_set_flipped_vertically", setFlip(upsideDownFlip)},
    {"hvx_set_sprite_sheet_flipped", sheetSet()},
    {"hvx_save_state", stateSave()},
    {"hvx_restore_state", stateRestore()},
    // Frames by number.
    {"hvx_get_frame_index", frameIndexReader()},
    {"hvx_jump_to_frame_index", frameJump(false)},
    {"hvx_jump_to_frame_from_variable", frameJump(true)},
    {"hvx_play_frames", framePlay()},
};

constexpr int rowsNamed(std::string_view name) {
    int rows = 0;
    for (const CommandModel& row : models) rows += row.name == name;
    return rows;
}

// Each check stops the build with a throw, so that the compiler's note names
// the command or row ("in call to 'hasOneRow(&"hvx_..."[0])'").
constexpr bool hasOneRow(const char* command) {
    if (rowsNamed(command) != 1) throw "a command of commandNames.h has no row in models, or more than one";
    return true;
}

constexpr bool isListed(std::string_view row) {
    for (const char* name : commandNames) {
        if (row == name) return true;
    }
    throw "a row of models names no command of commandNames.h";
}

constexpr bool everyCommandHasOneRowAndEveryRowACommand() {
    for (const char* name : commandNames) hasOneRow(name);
    for (const CommandModel& row : models) isListed(row.name);
    return true;
}
static_assert(everyCommandHasOneRowAndEveryRowACommand(),
              "every command of commandNames.h has exactly one row in models, and every row's name is in the list");

// The models by command number.
constexpr std::array<Model, commandCount> modelsByNumber() {
    std::array<Model, commandCount> byNumber{};
    for (int k = 0; k < commandCount; ++k) {
        for (const CommandModel& row : models) {
            if (row.name == commandNames[k]) byNumber[k] = row.model;
        }
    }
    return byNumber;
}

constexpr std::array<Model, commandCount> commandModels = modelsByNumber();

const Model& modelOf(int command) {
    static constexpr Model none{Kind::nothing};
    return command == notACommand ? none : commandModels[command];
}

const int32_t pictureNumberPool[] = {0, 1, 2, 3, 5, -1, std::numeric_limits<int32_t>::min(),
                                     std::numeric_limits<int32_t>::max()};
const int32_t sizePool[] = {0, 1, 2, 3, 4, 6, 8};
// Heights near the int32 limit, for images without width (the stand-in holds
// no pixels for them): two of them add up to a sheet height that fits or just
// does not.
const int32_t tallPool[] = {2147483647, 2147483646, 1500000000, 1073741824, 1073741823, 1};
// Under an image at least 2 wide, any of these makes the sheet's pixel count
// overflow an int32.
const int32_t overflowingPool[] = {1073741824, 1500000000, 2147483647};

// Largest frame side the scene asks the stand-in's images to grow to. The
// host cannot hand out gigabyte images either. Variable and switch numbers
// are not brought down: up to the ceiling the stand-in grows its arrays, and
// past it the plugin must refuse them itself.
constexpr int32_t largestGrowth = 512;
constexpr int64_t largestFrameArea = 1 << 12;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

void require(bool ok, const char* what) {
    if (!ok) fail(what);
}

// --- The scene

// A flip as the harness expects it, kept apart from the plugin's table: the
// picture's own images, the directions flipped (bit 1 mirrored, bit 2 upside
// down), and whether the host has since shown new images in the picture.
struct ExpectedFlip {
    const Image* own;
    const Image* ownSecondary;
    uint8_t directions;
    bool shownAnew;
};

struct Scene {
    std::set<int32_t> pictureKeys;         // numbers findPicture answers for
    std::set<const Image*> leftToHost;     // plugin images that an unload left with the host
    // For each sheet made, keyed as its entry: the taller of the picture's
    // two images just before (both are drawn at the sheet's top).
    std::map<int32_t, int64_t> artworkHeights;
    std::map<int32_t, ExpectedFlip> flips;  // by the number flipped
    std::set<int32_t> mirroredSheets;      // sheets that play mirrored, by their key
    // Sheets whose picture the host has since shown anew, by their key: no
    // sheet for any command, dropped by the first that finds them.
    std::set<int32_t> staleSheets;
    // The picture each sheet was made of, by the sheet's key: two pictures
    // whose records hold the same number share the key, and a sheet is
    // current only for the picture it was made of.
    std::map<int32_t, const Picture*> sheetPictures;
};

Scene scene;

int32_t pick(FuzzedDataProvider& data, const int32_t* pool, size_t count) {
    return pool[data.ConsumeIntegralInRange<size_t>(0, count - 1)];
}

void addPicture(FuzzedDataProvider& data, int32_t key) {
    int32_t width = pick(data, sizePool, std::size(sizePool));
    int32_t height = pick(data, sizePool, std::size(sizePool));
    int32_t secondWidth = width;
    int32_t secondHeight = height;
    switch (data.ConsumeIntegralInRange(0, 4)) {
        case 0: break;
        case 1: secondWidth = width * 2 + 1; break;     // wider
        case 2: secondHeight = height * 2 + 1; break;   // taller
        case 3: secondHeight = 0; break;
        case 4:
            secondWidth = pick(data, sizePool, std::size(sizePool));
            secondHeight = pick(data, sizePool, std::size(sizePool));
            break;
    }
    const uint8_t shape = data.ConsumeIntegral<uint8_t>();
    // Rarely images a sheet cannot be made of: two tall images without width,
    // or a narrow image over a tall one without width.
    if ((shape & 0xC7) == 0x82) {
        width = secondWidth = 0;
        height = pick(data, tallPool, std::size(tallPool));
        secondHeight = pick(data, tallPool, std::size(tallPool));
    } else if ((shape & 0xC7) == 0x83) {
        width = std::max(width, 2);
        secondWidth = 0;
        secondHeight = pick(data, overflowingPool, std::size(overflowingPool));
    }
    Picture* picture = standIn::addPicture(key, width, height, secondWidth, secondHeight);
    // Missing images: the host images stay live with the stand-in, unheld.
    if ((shape & 0x07) == 1) picture->image = nullptr;
    if ((shape & 0x38) == 0x08) picture->secondaryImage = nullptr;
    if ((shape & 0xC0) == 0x40) picture->maskFlag = data.ConsumeIntegral<uint8_t>();
    // Sometimes one image in both slots, as a host may keep it.
    if (picture->image && picture->secondaryImage && data.ConsumeIntegralInRange(0, 5) == 0) {
        standIn::shareFirstImage(key);
    }
    // Rarely a record whose own number differs from the one it was found by.
    if (data.ConsumeIntegralInRange(0, 15) == 0) picture->number = pick(data, pictureNumberPool, std::size(pictureNumberPool));
    scene.pictureKeys.insert(key);
}

double pictureNumberParameter(FuzzedDataProvider& data) {
    if (!scene.pictureKeys.empty() && data.ConsumeBool()) {
        auto key = scene.pictureKeys.begin();
        std::advance(key, data.ConsumeIntegralInRange<size_t>(0, scene.pictureKeys.size() - 1));
        const double fractions[] = {0.0, 0.5, 0.99};
        const double fraction = fractions[data.ConsumeIntegralInRange(0, 2)];
        return *key + (*key < 0 ? -fraction : fraction);
    }
    return pick(data, pictureNumberPool, std::size(pictureNumberPool));
}

double numberParameter(FuzzedDataProvider& data) {
    const StateStore* store = standIn::stateStore();
    switch (data.ConsumeIntegralInRange(0, 11)) {
        case 0: return data.ConsumeIntegralInRange(-3, 12);
        case 1: return pictureNumberParameter(data);
        case 2: return store->variableCount + data.ConsumeIntegralInRange(-1, 2);
        case 3: return store->switchCount + data.ConsumeIntegralInRange(-1, 2);
        case 4: return data.ConsumeIntegralInRange(-4, 12) + (data.ConsumeBool() ? 0.5 : 0.99);
        case 5: return data.ConsumeBool() ? 0.0 : -0.0;
        case 6: return data.ConsumeBool() ? std::numeric_limits<double>::quiet_NaN()
                                          : -std::numeric_limits<double>::quiet_NaN();
        case 7: return data.ConsumeBool() ? std::numeric_limits<double>::infinity()
                                          : -std::numeric_limits<double>::infinity();
        case 8: {
            const double huge[] = {2147483647.0, 2147483648.0, -2147483648.0, -2147483649.0, 536870911.0,
                                   536870912.0, 4294967296.0, 1e10, -1e10, 1e300, -1e300, 2147483647.5,
                                   // the variable and switch ceiling and its neighbours
                                   999999.0, 1000000.0, 1000000.9, 1000001.0, 1000001.5};
            return huge[data.ConsumeIntegralInRange<size_t>(0, std::size(huge) - 1)];
        }
        case 9: {
            const double frames[] = {1, 2, 3, 4, 6, 8, 16, -1, -2, -4, 32.9, 16.2};
            return frames[data.ConsumeIntegralInRange<size_t>(0, std::size(frames) - 1)];
        }
        case 10: return data.ConsumeFloatingPoint<double>();
        default: {
            const uint64_t bits = data.ConsumeIntegral<uint64_t>();
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
    }
}

// A name that nearly matches one of the commands.
std::string nearMiss(FuzzedDataProvider& data, std::string name) {
    const size_t at = data.ConsumeIntegralInRange<size_t>(0, name.size() - 1);
    switch (data.ConsumeIntegralInRange(0, 7)) {
        case 0: name[at] = static_cast<char>(name[at] ^ 0x20); break;  // case of one letter
        case 1: name += ' '; break;
        case 2: name = ' ' + name; break;
        case 3: name.pop_back(); break;
        case 4: name.insert(at, 1, name[at]); break;
        case 5: name[at] = static_cast<char>(name[at] + 1); break;
        case 6: name = name.substr(0, at); break;
        case 7: name = "x" + name; break;
    }
    return name;
}

std::string commentName(FuzzedDataProvider& data, int& command) {
    const int kind = data.ConsumeIntegralInRange(0, 7);
    const int index = data.ConsumeIntegralInRange(0, commandCount - 1);
    command = notACommand;
    if (kind <= 4) {
        command = index;
        return commandNames[index];
    }
    std::string name;
    if (kind == 5) {
        name = nearMiss(data, commandNames[index]);
    } else if (kind == 6) {
        const char* others[] = {"", "hvx_", "show picture", "hvx_flip", "hvx_next_frames", "HVX_SET_COLOR"};
        name = others[data.ConsumeIntegralInRange<size_t>(0, std::size(others) - 1)];
    } else {
        name = data.ConsumeRandomLengthString(sizeof(ParsedComment::name) - 1);
        name = name.substr(0, std::strlen(name.c_str()));
    }
    for (int k = 0; k < commandCount; ++k) {
        if (name == commandNames[k]) command = k;
    }
    return name;
}

// --- Snapshots of everything a call could touch

struct ImageSnapshot {
    std::vector<uint8_t> record;
    std::vector<uint8_t> pixels;
    bool byPlugin;
};

struct Snapshot {
    std::map<int32_t, std::vector<uint8_t>> pictures;  // by key, the record's bytes
    std::map<const Image*, ImageSnapshot> images;      // every image some place holds
    int32_t variableCount;
    std::vector<int32_t> variables;
    int32_t switchCount;
    std::vector<uint8_t> switches;
    size_t boxes;
};

// A place with two slots holds an image in both of them as one place does.
void holdPair(std::vector<const Image*>& held, const Image* first, const Image* second) {
    if (first) held.push_back(first);
    if (second && second != first) held.push_back(second);
}

std::vector<const Image*> heldImages() {
    std::vector<const Image*> held;
    for (int32_t key : scene.pictureKeys) {
        const Picture* picture = standIn::picture(key);
        holdPair(held, picture->image, picture->secondaryImage);
    }
    for (const auto& entry : sheetTable) held.push_back(entry.second.sheetImage);
    for (const auto& entry : flipTable) holdPair(held, entry.second.savedImage, entry.second.savedSecondaryImage);
    for (const Image* image : scene.leftToHost) held.push_back(image);
    return held;
}

Snapshot takeSnapshot() {
    Snapshot snapshot;
    for (int32_t key : scene.pictureKeys) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(standIn::picture(key));
        snapshot.pictures[key].assign(bytes, bytes + sizeof(Picture));
    }
    for (const Image* image : heldImages()) {
        if (!standIn::isLiveImage(image) || snapshot.images.count(image)) continue;
        ImageSnapshot& shot = snapshot.images[image];
        const auto* bytes = reinterpret_cast<const uint8_t*>(image);
        shot.record.assign(bytes, bytes + sizeof(Image));
        shot.pixels = standIn::pixels(image);
        shot.byPlugin = standIn::madeByPlugin(image);
    }
    const StateStore* store = standIn::stateStore();
    snapshot.variableCount = store->variableCount;
    snapshot.variables.assign(store->variables, store->variables + store->variableCount);
    snapshot.switchCount = store->switchCount;
    snapshot.switches.assign(store->switches, store->switches + store->switchCount);
    snapshot.boxes = standIn::messageBoxes().size();
    return snapshot;
}

// What one call may change.
struct Allowance {
    int32_t pictureKey = 0;
    bool namesPicture = false;
    std::vector<Field> pictureFields;  // in picture pictureKey
    bool imageSlots = false;         // Picture.image / secondaryImage of that picture
    bool drawsImage = false;         // pixels of that picture's first image
    bool resizesImages = false;      // size and pixels of both its images, mask flag of the second
    bool turnsCopies = false;        // pixels of the plugin's images that picture holds
    std::set<const Image*> keptToFree;  // host images a flip kept that the plugin may now free
    bool mayFree = false;
    bool mayCreate = false;
    bool mayShowBox = false;
    std::string box;                 // the one box the call must show; empty: none required
    std::set<int32_t> variables;     // numbers that may be written
    int32_t switchNumber = 0;        // 0: none
};

bool inside(const std::vector<Field>& ranges, size_t offset) {
    for (const Field& range : ranges) {
        if (offset >= range.offset && offset < range.end) return true;
    }
    return false;
}

void checkHostSawNothing() {
    standIn::checkGuards();
    if (!standIn::violations().empty()) fail("stand-in host saw: " + standIn::violations().front());
}

// Every image the plugin made is held by exactly one place; no host image is
// held twice; every image a place holds is live.
void checkOwnership() {
    std::map<const Image*, int> holders;
    for (const Image* image : heldImages()) {
        require(standIn::isLiveImage(image), "a place holds an image that is no longer live");
        ++holders[image];
    }
    for (const auto& entry : sheetTable) {
        require(standIn::madeByPlugin(entry.second.sheetImage), "a sheet image was not made by the plugin");
    }
    size_t pluginHeld = 0;
    for (const auto& entry : holders) {
        require(entry.second == 1, "an image is held by two places");
        pluginHeld += standIn::madeByPlugin(entry.first);
    }
    require(pluginHeld == standIn::pluginImageCount(), "an image the plugin made is held by no place (leak)");
}

void checkImages(const Snapshot& before, const Allowance& allowed,
                 const std::set<const Image*>& destroyed) {
    // The picture's images as they are after the call: a creation resizes
    // both (and marks the second), a creation or a step draws into the first.
    const Image* first = nullptr;
    const Image* second = nullptr;
    std::set<const Image*> turnable;
    if (allowed.namesPicture && scene.pictureKeys.count(allowed.pictureKey)) {
        const Picture* picture = standIn::picture(allowed.pictureKey);
        if (allowed.drawsImage || allowed.resizesImages) first = picture->image;
        if (allowed.resizesImages) second = picture->secondaryImage;
        if (allowed.turnsCopies) turnable = {picture->image, picture->secondaryImage};
    }
    for (const auto& entry : before.images) {
        const Image* image = entry.first;
        const ImageSnapshot& shot = entry.second;
        // A freed image's address may already hold an image the call made.
        if (destroyed.count(image) != 0) continue;
        require(standIn::isLiveImage(image), "an image vanished without destroyImage");
        const bool resized = allowed.resizesImages && (image == first || image == second);
        const bool marked = allowed.resizesImages && image == second;
        const auto* bytes = reinterpret_cast<const uint8_t*>(image);
        // The record in pieces: pixels pointer, palette and host bytes, size,
        // mask flag.
        const auto same = [&](size_t offset, size_t size) {
            return std::memcmp(bytes + offset, shot.record.data() + offset, size) == 0;
        };
        require(same(0, offsetof(Image, pixels)), "host bytes of an image changed");
        require(resized || same(offsetof(Image, pixels), 4), "an image's pixel block was replaced");
        require(same(offsetof(Image, palette), offsetof(Image, width) - offsetof(Image, palette)),
                "the palette or host bytes of an existing image changed");
        require(resized || same(offsetof(Image, width), 8), "the size of an image changed");
        require(marked || same(offsetof(Image, maskFlag), 1), "the mask flag of an image changed");
        if (resized || image == first || (shot.byPlugin && turnable.count(image))) continue;
        require(standIn::pixels(image) == shot.pixels, "pixels changed in an image the call may not draw into");
    }
    for (const Image* image : destroyed) {
        auto found = before.images.find(image);
        require(found != before.images.end() && (found->second.byPlugin || allowed.keptToFree.count(image)),
                "destroyImage on an image the plugin did not make");
        require(allowed.mayFree, "an image was freed by a call that frees nothing");
    }
}

void checkPictures(const Snapshot& before, const Allowance& allowed) {
    for (const auto& entry : before.pictures) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(standIn::picture(entry.first));
        std::vector<Field> writable;
        if (allowed.namesPicture && entry.first == allowed.pictureKey) {
            writable = allowed.pictureFields;
            if (allowed.imageSlots) {
                writable.push_back(field(offsetof(Picture, image), 4));
                writable.push_back(field(offsetof(Picture, secondaryImage), 4));
            }
        }
        for (size_t offset = 0; offset < sizeof(Picture); ++offset) {
            if (bytes[offset] != entry.second[offset] && !inside(writable, offset)) {
                fail("picture " + std::to_string(entry.first) + " byte " + std::to_string(offset) +
                     " changed by a call that may not write it");
            }
        }
    }
}

template <typename Element>
void checkArray(const char* what, int32_t countBefore, const std::vector<Element>& before, int32_t countAfter,
                const Element* after, const std::set<int32_t>& named) {
    int32_t expectedCount = countBefore;
    for (int32_t number : named) expectedCount = std::max(expectedCount, number);
    if (countAfter != expectedCount) fail(std::string(what) + ": count is not the largest number written");
    for (int32_t i = 0; i < countAfter; ++i) {
        const Element old = i < countBefore ? before[i] : Element{0};
        if (after[i] != old && named.count(i + 1) == 0) {
            fail(std::string(what) + " " + std::to_string(i + 1) + " changed, not named by the call");
        }
    }
}

void checkStore(const Snapshot& before, const Allowance& allowed) {
    const StateStore* store = standIn::stateStore();
    checkArray("variable", before.variableCount, before.variables, store->variableCount, store->variables,
               allowed.variables);
    std::set<int32_t> switches;
    if (allowed.switchNumber > 0) switches.insert(allowed.switchNumber);
    checkArray("switch", before.switchCount, before.switches, store->switchCount, store->switches, switches);
    if (allowed.switchNumber > 0) {
        const uint8_t value = store->switches[allowed.switchNumber - 1];
        require(value == 0 || value == 1, "hvx_is_flipped wrote neither 0 nor 1");
    }
}

void checkBoxes(const Snapshot& before, const Allowance& allowed) {
    const auto& boxes = standIn::messageBoxes();
    if (!allowed.box.empty()) {
        require(boxes.size() == before.boxes + 1 && boxes.back().text == allowed.box,
                "a number past the ceiling was not refused with its box");
    } else if (!allowed.mayShowBox) {
        require(boxes.size() == before.boxes, "an error box from a call that reports nothing");
    }
    require(boxes.size() <= before.boxes + 1, "more than one error box from one call");
    for (size_t i = before.boxes; i < boxes.size(); ++i) {
        bool known = false;
        for (const char* text : standIn::errorTexts) known = known || boxes[i].text == text;
        known = known || boxes[i].text == allowed.box;
        if (!known) fail("unknown error text: " + boxes[i].text);
        require(boxes[i].title == standIn::errorBoxTitle && boxes[i].style == standIn::errorBoxStyle, "error box title or style");
    }
}

// The flips and mirrored sheets the model expects are exactly those the
// plugin reports.
void checkModels() {
    require(flipTable.size() == scene.flips.size(), "the plugin holds flips the model does not, or lost one");
    for (const auto& [key, flip] : scene.flips) {
        require(flipTable.count(key) != 0 && flipTable.at(key).directions == flip.directions,
                "a flip's directions are not as flipped");
    }

    for (int32_t key : scene.mirroredSheets) {
        require(sheetTable.count(key) != 0, "the model keeps a mirrored sheet that is gone");
    }
    for (const auto& [key, sheet] : sheetTable) {
        require(sheet.mirrored == (scene.mirroredSheets.count(key) != 0), "a sheet's mirroring is not as toggled");
    }
}

// What a call did that the checks after it need.
struct Observed {
    Snapshot before;
    std::set<const Image*> destroyed;
    size_t made;
};

// Runs one host call with its allowance and checks everything afterwards.
template <typename Call>
Observed hostCall(const Allowance& allowed, Call call) {
    Observed observed{takeSnapshot(), {}, 0};
    standIn::clearCalls();
    call();
    checkHostSawNothing();
    for (const standIn::Call& made : standIn::callsTo(Routine::destroyImage)) {
        observed.destroyed.insert(reinterpret_cast<const Image*>(made.arguments[0]));
    }
    observed.made = standIn::callCount(Routine::constructImage);
    require(allowed.mayCreate || observed.made == 0, "an image was made by a call that makes none");
    checkImages(observed.before, allowed, observed.destroyed);
    checkPictures(observed.before, allowed);
    checkStore(observed.before, allowed);
    checkBoxes(observed.before, allowed);
    checkOwnership();
    return observed;
}

// --- The flip model

std::vector<uint8_t> turned(const std::vector<uint8_t>& pixels, int32_t width, int32_t height, uint8_t direction) {
    std::vector<uint8_t> result(pixels.size());
    // An image without width has no pixels, however tall it is.
    for (int32_t y = 0; width > 0 && y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const int32_t fromX = direction == mirrorFlip ? width - 1 - x : x;
            const int32_t fromY = direction == upsideDownFlip ? height - 1 - y : y;
            result[size_t(y) * width + x] = pixels[size_t(fromY) * width + fromX];
        }
    }
    return result;
}

// The images a picture held before a call, as the snapshot saw them.
struct Held {
    const Image* first;
    const Image* second;
};

Held heldBefore(const Observed& observed, int32_t key) {
    const std::vector<uint8_t>& bytes = observed.before.pictures.at(key);
    Held held;
    std::memcpy(&held.first, bytes.data() + offsetof(Picture, image), sizeof held.first);
    std::memcpy(&held.second, bytes.data() + offsetof(Picture, secondaryImage), sizeof held.second);
    return held;
}

const std::vector<uint8_t>& pixelsBefore(const Observed& observed, const Image* image) {
    return observed.before.images.at(image).pixels;
}

// The kept images of a flip the host has shown anew: the plugin must free them.
std::set<const Image*> keptToFree(int32_t key) {
    const auto flip = scene.flips.find(key);
    if (flip == scene.flips.end() || !flip->second.shownAnew) return {};
    std::set<const Image*> kept;
    for (const Image* image : {flip->second.own, flip->second.ownSecondary}) {
        if (image) kept.insert(image);
    }
    return kept;
}

void requireFreed(const Observed& observed, const std::set<const Image*>& images, const char* what) {
    for (const Image* image : images) require(observed.destroyed.count(image) != 0, what);
}

// A flip in one direction of a picture the host holds: its own images come
// back exactly when the last direction is undone; another direction turns
// the copies in place; a flip of a picture shown anew frees the images kept
// before and flips the new ones into new copies, and never frees or writes
// the new ones.
void expectFlip(int32_t key, uint8_t direction, const Observed& observed) {
    const Picture* picture = standIn::picture(key);
    const Held held = heldBefore(observed, key);
    const auto flip = scene.flips.find(key);
    if (flip != scene.flips.end() && !flip->second.shownAnew) {
        ExpectedFlip& expected = flip->second;
        if (expected.directions == direction) {
            require(picture->image == expected.own && picture->secondaryImage == expected.ownSecondary,
                    "undoing the last direction did not give the picture its own images back");
            require(observed.made == 0, "undoing a flip made an image");
            scene.flips.erase(flip);
            return;
        }
        require(picture->image == held.first && picture->secondaryImage == held.second,
                "flipping the other way changed the picture's images");
        require(observed.made == 0 && observed.destroyed.empty(), "flipping the other way made or freed an image");
        for (const Image* image : {held.first, held.second}) {
            if (image == nullptr) continue;
            require(standIn::pixels(image) == turned(pixelsBefore(observed, image), image->width, image->height,
                                                     direction),
                    "a copy was not turned in place");
        }
        expected.directions = static_cast<uint8_t>(expected.directions ^ direction);
        require(expected.directions != 0, "the model lost count of the directions");
        return;
    }
    const std::set<const Image*> kept = keptToFree(key);
    requireFreed(observed, kept, "the images kept before the picture was shown anew were not freed");
    require(observed.destroyed.size() == kept.size(), "a flip freed more than the images kept before");
    const std::pair<const Image*, const Image*> turns[] = {{held.first, picture->image},
                                                           {held.second, picture->secondaryImage}};
    for (const auto& [own, copy] : turns) {
        if (own == nullptr) {
            require(copy == nullptr, "a missing image did not stay missing");
            continue;
        }
        require(standIn::madeByPlugin(copy) && copy != own, "the picture does not show a new copy");
        require(standIn::pixels(copy) == turned(pixelsBefore(observed, own), own->width, own->height, direction),
                "a new copy is not its image flipped");
    }
    scene.flips[key] = ExpectedFlip{held.first, held.second, direction, false};
}

// The erase line for a picture the host holds: a flip goes, its own images back
// in the picture; a flip shown anew goes with its kept images freed and the
// picture left as it is.
void expectErase(int32_t key, const Observed& observed) {
    const auto flip = scene.flips.find(key);
    if (flip == scene.flips.end()) return;
    const Picture* picture = standIn::picture(key);
    const Held held = heldBefore(observed, key);
    if (flip->second.shownAnew) {
        requireFreed(observed, keptToFree(key), "the erase line did not free the images kept before");
        require(picture->image == held.first && picture->secondaryImage == held.second,
                "the erase line took the images shown anew out of the picture");
    } else {
        require(picture->image == flip->second.own && picture->secondaryImage == flip->second.ownSecondary,
                "the erase line did not give the picture its own images back");
    }
    scene.flips.erase(flip);
}

int64_t heightOf(const Image* image) {
    return image ? image->height : 0;
}

// After a step in reading order the cell is one of the artwork's whenever it
// has cells: on the grid, in the sheet's columns and in the rows that the
// artwork (of the recorded height) reaches.
void checkCellOnArtwork(const SpriteSheet& sheet, int64_t artworkHeight) {
    require(sheet.frameWidth > 0 && sheet.frameHeight > 0, "a sheet with a frame below 1 x 1");
    const int64_t columns = sheet.sheetImage->width / sheet.frameWidth;
    const int64_t rows = (artworkHeight + sheet.frameHeight - 1) / sheet.frameHeight;
    if (columns * rows == 0) return;
    require(sheet.cellX >= 0 && sheet.cellX % sheet.frameWidth == 0 && sheet.cellX / sheet.frameWidth < columns,
            "a step in the sheet left cellX off the artwork's columns");
    require(sheet.cellY >= 0 && sheet.cellY % sheet.frameHeight == 0 && sheet.cellY / sheet.frameHeight < rows,
            "a step in the sheet left cellY off the artwork's rows");
}

bool hostHoldsPicture(int32_t key) {
    return scene.pictureKeys.count(key) != 0 && hostLocations.pictureManager != nullptr &&
           *hostLocations.pictureManager != nullptr;
}

// Whether a sheet made of the picture's images as they are would have a
// height or pixel count beyond an int32: refused whatever the frame.
bool sheetOverflows(int32_t key) {
    const Picture* picture = standIn::picture(key);
    if (picture->image == nullptr) return false;
    const int64_t width = picture->image->width;
    const int64_t height = heightOf(picture->image) + heightOf(picture->secondaryImage);
    const int64_t largest = std::numeric_limits<int32_t>::max();
    return height > largest || width * height > largest;
}

bool hostHoldsStore() {
    return hostLocations.stateStore != nullptr && *hostLocations.stateStore != nullptr;
}

// The box a reader must show for the first of its slots first to last whose
// number is past the ceiling; empty when none is.
std::string tooLargeBox(const ParsedComment* record, int first, int last, bool switches) {
    for (int k = first; k <= last; ++k) {
        const int32_t number = integerParameter(record, k);
        if (number > standIn::stateNumberCeiling) {
            return switches ? standIn::switchTooLargeText(number) : standIn::variableTooLargeText(number);
        }
    }
    return {};
}

int32_t floorDivideModel(int32_t value, int32_t divisor) {
    return static_cast<int32_t>((int64_t{value} - ((int64_t{value} % divisor) + divisor) % divisor) / divisor);
}

int32_t sizeBefore(const Observed& observed, const Image* image, size_t offset) {
    if (image == nullptr) return 0;
    int32_t value;
    std::memcpy(&value, observed.before.images.at(image).record.data() + offset, sizeof value);
    return value;
}

// A restore of a picture the host holds, its five variables read as stored:
// the flips first, each as its toggle from the state before, then a sheet of
// the frame size when the picture has no current one of that size, its
// mirroring as the flags say.
void expectRestore(int32_t key, int32_t sheetKey, bool sheetCurrent, const SpriteSheet& sheetBefore,
                   const int32_t (&stored)[5], const Observed& observed) {
    const Held held = heldBefore(observed, key);
    // The images the picture shows at each point, for the sheet's artwork.
    const Image* showing[2] = {held.first, held.second};
    auto flip = scene.flips.find(key);
    if (flip != scene.flips.end() && flip->second.shownAnew) {
        requireFreed(observed, keptToFree(key), "restore did not free a stale flip's kept images");
        scene.flips.erase(flip);
        flip = scene.flips.end();
    }
    const std::pair<uint8_t, int32_t> directions[] = {{mirrorFlip, 2}, {upsideDownFlip, 4}};
    for (const auto& [direction, flag] : directions) {
        const bool on = (stored[4] & flag) != 0;
        const bool flipped = flip != scene.flips.end() && (flip->second.directions & direction) != 0;
        if (on == flipped) continue;
        if (flip == scene.flips.end()) {
            flip = scene.flips.emplace(key, ExpectedFlip{showing[0], showing[1], direction, false}).first;
        } else if (flip->second.directions == direction) {
            showing[0] = flip->second.own;
            showing[1] = flip->second.ownSecondary;
            scene.flips.erase(flip);
            flip = scene.flips.end();
        } else {
            flip->second.directions = static_cast<uint8_t>(flip->second.directions ^ direction);
        }
    }
    const int32_t frameWidth = stored[0], frameHeight = stored[1];
    if (frameWidth < 1 || frameHeight < 1) return;
    const bool made = !sheetCurrent || sheetBefore.frameWidth != frameWidth || sheetBefore.frameHeight != frameHeight;
    // Whatever sheet there was is current now, new or kept, or gone with the box.
    scene.staleSheets.erase(sheetKey);
    if (sheetTable.count(sheetKey) == 0) {
        scene.mirroredSheets.erase(sheetKey);
        return;
    }
    const SpriteSheet& sheet = sheetTable.at(sheetKey);
    require(sheet.frameWidth == frameWidth && sheet.frameHeight == frameHeight, "restore left a sheet of another frame");
    require(sheet.mirrored == ((stored[4] & 1) != 0), "restore left the sheet's mirroring other than saved");
    if (sheet.mirrored) {
        scene.mirroredSheets.insert(sheetKey);
    } else {
        scene.mirroredSheets.erase(sheetKey);
    }
    if (made) {
        scene.sheetPictures[sheetKey] = standIn::picture(key);
        scene.artworkHeights[sheetKey] =
            std::max(sizeBefore(observed, showing[0], offsetof(Image, height)),
                     sizeBefore(observed, showing[1], offsetof(Image, height)));
    }
}

// --- Frames by number, as the harness counts them: from the sheet as it was
// before the call and the artwork height recorded when it was made, in 64
// bits so that no cell of an odd sheet overflows here.

struct FrameGrid {
    int64_t columns, rows, count;
};

FrameGrid frameGridOf(const SpriteSheet& sheet, int64_t artworkHeight) {
    const int64_t columns = sheet.sheetImage->width / sheet.frameWidth;
    const int64_t rows = (artworkHeight + sheet.frameHeight - 1) / sheet.frameHeight;
    return {columns, rows, columns * rows};
}

int64_t floorQuotient(int64_t value, int64_t divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

// The index of the cell shown, by its floor column and row; -1 off the grid.
int64_t frameShown(const SpriteSheet& sheet, const FrameGrid& grid) {
    const int64_t column = floorQuotient(sheet.cellX, sheet.frameWidth);
    const int64_t row = floorQuotient(sheet.cellY, sheet.frameHeight);
    if (column < 0 || column >= grid.columns || row < 0 || row >= grid.rows) return -1;
    return row * grid.columns + column;
}

int64_t wrappedFrame(int64_t index, int64_t count) {
    return ((index % count) + count) % count;
}

// A variable's or switch's value as the host holds it before the call:
// 0 (OFF) where the number names none.
int32_t variableBefore(int32_t number) {
    const StateStore* store = standIn::stateStore();
    if (!hostHoldsStore() || number < 1 || number > store->variableCount) return 0;
    return store->variables[number - 1];
}

bool switchBefore(int32_t number) {
    const StateStore* store = standIn::stateStore();
    if (!hostHoldsStore() || number < 1 || number > store->switchCount) return false;
    return store->switches[number - 1] != 0;
}

// One step of playing first to last (wrapped) in mode 0, 1 or 2 from the
// frame shown: the frame it shows and the switch it writes (-1: none).
struct ExpectedPlay {
    int64_t frame;
    int write;
};

ExpectedPlay expectedPlay(int64_t shown, int64_t first, int64_t last, int32_t mode, bool switchOn) {
    const int64_t low = std::min(first, last), high = std::max(first, last);
    const int64_t toward = last > first ? 1 : last < first ? -1 : 0;
    if (shown < low || shown > high) return {first, mode == 1 && first == last ? 1 : 0};
    if (mode == 0) return shown == last ? ExpectedPlay{first, 1} : ExpectedPlay{shown + toward, 0};
    if (mode == 1) {
        const int64_t frame = shown == last ? last : shown + toward;
        return {frame, frame == last ? 1 : 0};
    }
    if (first == last) return {first, 0};
    if (shown == last) return {shown - toward, 1};
    if (shown == first) return {shown + toward, 0};
    return {switchOn ? shown - toward : shown + toward, -1};
}

// What a frames-by-number command must do, worked out before the call.
struct FrameExpectation {
    bool checked = false;     // a current sheet, every check passed: the cell is known
    bool moves = false;       // the sheet has frames: the cell goes to `frame`
    int64_t frame = -1;
    int write = -1;           // framePlay: the switch value written, -1 none
    int64_t indexRead = -1;   // frameIndexReader
};

// The box the command must show (empty: none), the allowance it gets, and
// what it must leave. `sheet` is the picture's current sheet, null for none
// (a stale sheet is none), with the artwork height recorded at its making.
FrameExpectation expectFrames(const Model& model, const ParsedComment* record, const Picture* picture,
                              const SpriteSheet* sheet, int64_t artworkHeight, Allowance& allowed) {
    FrameExpectation expected;
    const auto slot = [&](int k) { return integerParameter(record, k); };
    // Finding a stale sheet drops it, freeing its image.
    allowed.mayFree = true;
    FrameGrid grid{0, 0, 0};
    int64_t shown = -1;
    if (sheet != nullptr) {
        grid = frameGridOf(*sheet, artworkHeight);
        shown = frameShown(*sheet, grid);
    }
    if (model.kind == Kind::frameIndexReader) {
        allowed.box = tooLargeBox(record, 1, 1, false);
        if (hostHoldsStore() && allowed.box.empty() && slot(1) >= 1) allowed.variables.insert(slot(1));
        expected.indexRead = shown;
        return expected;
    }
    if (picture == nullptr) return expected;
    if (sheet == nullptr) {
        allowed.box = model.kind == Kind::framePlay ? standIn::playFramesWithoutSheetText
                                                     : standIn::jumpToFrameIndexWithoutSheetText;
        return expected;
    }
    if (model.kind == Kind::frameJump) {
        if (model.fromVariable && slot(1) > standIn::stateNumberCeiling) {
            allowed.box = standIn::variableTooLargeText(slot(1));
            return expected;
        }
        const int64_t index = model.fromVariable ? variableBefore(slot(1)) : slot(1);
        expected.checked = allowed.drawsImage = true;
        expected.moves = grid.count > 0;
        if (expected.moves) expected.frame = wrappedFrame(index, grid.count);
        return expected;
    }
    const int32_t mode = slot(3);
    if (mode < 0 || mode > 2) {
        allowed.box = standIn::unknownPlayModeText(mode);
        return expected;
    }
    if (slot(4) > standIn::stateNumberCeiling) {
        allowed.box = standIn::switchTooLargeText(slot(4));
        return expected;
    }
    expected.checked = allowed.drawsImage = true;
    expected.moves = grid.count > 0;
    if (!expected.moves) return expected;
    const ExpectedPlay play = expectedPlay(shown, wrappedFrame(slot(1), grid.count),
                                           wrappedFrame(slot(2), grid.count), mode, switchBefore(slot(4)));
    expected.frame = play.frame;
    expected.write = play.write;
    if (play.write >= 0 && hostHoldsStore() && slot(4) >= 1) allowed.switchNumber = slot(4);
    return expected;
}

// After the call: the cell is the expected frame's, the switch and the
// variable hold what the model says.
void checkFrames(const Model& model, const Picture* picture, const FrameExpectation& expected,
                 const SpriteSheet& before, const Allowance& allowed) {
    const StateStore* store = standIn::stateStore();
    if (model.kind == Kind::frameIndexReader) {
        if (!allowed.variables.empty()) {
            require(store->variables[*allowed.variables.begin() - 1] == expected.indexRead,
                    "hvx_get_frame_index wrote another index than the frame shown");
        }
        return;
    }
    if (picture == nullptr) return;
    const auto entry = sheetTable.find(picture->number);
    if (!expected.checked) {
        require(entry == sheetTable.end() ||
                    (entry->second.cellX == before.cellX && entry->second.cellY == before.cellY),
                "a refused frame command moved the cell");
        return;
    }
    require(entry != sheetTable.end(), "a frame command lost its sheet");
    const SpriteSheet& sheet = entry->second;
    if (expected.moves) {
        const int64_t columns = sheet.sheetImage->width / sheet.frameWidth;
        require(sheet.cellX == expected.frame % columns * sheet.frameWidth &&
                    sheet.cellY == expected.frame / columns * sheet.frameHeight,
                "a frame command showed another frame than its index, wrapped, or its mode says");
    } else {
        require(sheet.cellX == before.cellX && sheet.cellY == before.cellY,
                "a frame command moved the cell of a sheet without frames");
    }
    if (allowed.switchNumber > 0) {
        require(store->switches[allowed.switchNumber - 1] == expected.write,
                "hvx_play_frames set its switch otherwise than its mode says");
    }
}

void runComment(FuzzedDataProvider& data) {
    int command = notACommand;
    const std::string name = commentName(data, command);
    const Model& model = modelOf(command);
    std::vector<double> numbers{pictureNumberParameter(data)};
    const size_t count = data.ConsumeIntegralInRange<size_t>(0, 4);
    for (size_t k = 0; k < count; ++k) numbers.push_back(numberParameter(data));
    if (model.kind == Kind::sheetCreation && model.frame == Frame::bySize && numbers.size() > 2) {
        // A frame the plugin accepts on a sheet without width or height is
        // the host's to allocate; keep it within what the stand-in hands out.
        const int64_t area = int64_t{toInt32(numbers[1])} * toInt32(numbers[2]);
        if (toInt32(numbers[1]) > 0 && toInt32(numbers[2]) > 0 && area > largestFrameArea && area <= 0x7FFFFFFF) {
            numbers[1] = toInt32(numbers[1]) % largestGrowth + 1;
            numbers[2] = toInt32(numbers[2]) % largestGrowth + 1;
        }
    }
    // Frames by number: a step of playing frames mostly gets all its slots,
    // a mode it knows and a switch the store may hold, so that the model's
    // steps are reached and not only its boxes.
    if (model.kind == Kind::framePlay && data.ConsumeIntegralInRange(0, 3) != 0) {
        while (numbers.size() < 5) numbers.push_back(data.ConsumeIntegralInRange(-7, 9));
        numbers[3] = data.ConsumeIntegralInRange(0, 2);
        numbers[4] = data.ConsumeIntegralInRange(-1, 14);
    }
    ParsedComment* record = standIn::makeComment(name, numbers);
    // Slots the comment did not fill hold the stand-in's pattern; the readers
    // would take that for a variable number too.
    const int32_t key = toInt32(numbers[0]);
    const auto slot = [&](int k) { return integerParameter(record, k); };

    Allowance allowed;
    allowed.pictureKey = key;
    allowed.namesPicture = true;
    const bool found = hostHoldsPicture(key);
    const Picture* picture = found ? standIn::picture(key) : nullptr;
    // The sheet commands and readers work on the sheet under the picture's
    // own number; a sheet the host has shown anew is none of theirs.
    const int32_t sheetKey = picture ? picture->number : 0;
    const bool sheetBefore = picture && sheetTable.count(sheetKey) != 0;
    const bool sheetStale = sheetBefore && (scene.staleSheets.count(sheetKey) != 0 ||
                                            scene.sheetPictures.count(sheetKey) == 0 ||
                                            scene.sheetPictures.at(sheetKey) != picture);
    const bool sheetCurrent = sheetBefore && !sheetStale;
    const auto flipBefore = scene.flips.find(key);
    const bool flipStale = found && flipBefore != scene.flips.end() && flipBefore->second.shownAnew;
    const uint8_t directionsBefore =
        found && flipBefore != scene.flips.end() && !flipBefore->second.shownAnew ? flipBefore->second.directions : 0;
    // A command that judges its picture's flip may free what a stale one kept.
    const auto judgesFlip = [&] {
        allowed.mayFree = true;
        if (found) allowed.keptToFree = keptToFree(key);
    };
    // The five variables of save and restore: past the ceiling, the box and
    // nothing else; restore reads each as the game holds it, 0 beyond.
    const int32_t firstVariable = slot(1);
    std::string runBox;
    for (int64_t k = 0; k < 5 && runBox.empty(); ++k) {
        if (firstVariable + k > standIn::stateNumberCeiling) {
            runBox = standIn::variableTooLargeText(static_cast<int32_t>(firstVariable + k));
        }
    }
    int32_t stored[5] = {};
    for (int32_t k = 0; k < 5 && runBox.empty(); ++k) {
        const StateStore* store = standIn::stateStore();
        const int32_t number = firstVariable + k;
        if (hostHoldsStore() && number >= 1 && number <= store->variableCount) stored[k] = store->variables[number - 1];
    }
    bool oversized = false;
    switch (model.kind) {
        case Kind::nothing: allowed.namesPicture = false; break;
        case Kind::setter:
            for (const Field& written : model.fields) {
                if (written.end > written.offset) allowed.pictureFields.push_back(written);
            }
            break;
        case Kind::variableReader:
        case Kind::numberReader:
            // Without its picture a reader does nothing at all, box or not;
            // a reader by number writes for no picture too.
            if (found || model.kind == Kind::numberReader) {
                allowed.box = tooLargeBox(record, 1, model.slots, false);
                if (hostHoldsStore() && allowed.box.empty()) {
                    for (int k = 1; k <= model.slots; ++k) {
                        if (slot(k) >= 1) allowed.variables.insert(slot(k));
                    }
                }
            }
            // A sheet reader drops a stale sheet, freeing its image.
            allowed.mayFree = model.kind == Kind::numberReader;
            break;
        case Kind::switchReader:
            allowed.box = tooLargeBox(record, 1, 1, true);
            if (hostHoldsStore() && slot(1) >= 1 && allowed.box.empty()) allowed.switchNumber = slot(1);
            judgesFlip();
            break;
        case Kind::flip:
        case Kind::setFlip:
            allowed.imageSlots = allowed.mayFree = allowed.mayCreate = allowed.turnsCopies = true;
            if (found) allowed.keptToFree = keptToFree(key);
            break;
        case Kind::frameStep:
        case Kind::stepInSheet:
        case Kind::sheetFlip:
        case Kind::sheetSet:
            allowed.drawsImage = allowed.mayShowBox = allowed.mayFree = true;
            break;
        case Kind::sheetCreation:
            // An old sheet goes first; a sheet too large for the host is then
            // refused without asking it for any image, whatever the frame.
            oversized = found && sheetOverflows(key);
            allowed.mayFree = allowed.mayShowBox = true;
            allowed.resizesImages = allowed.mayCreate = !oversized;
            break;
        case Kind::sheetRemoval: allowed.mayFree = true; break;
        case Kind::stateSave:
            if (!found) break;
            allowed.box = runBox;
            if (hostHoldsStore() && runBox.empty()) {
                for (int32_t k = 0; k < 5; ++k) {
                    if (firstVariable + k >= 1) allowed.variables.insert(firstVariable + k);
                }
            }
            if (runBox.empty()) judgesFlip();
            allowed.mayFree = true;
            break;
        case Kind::stateRestore:
            if (!found) break;
            allowed.box = runBox;
            if (!runBox.empty()) break;
            judgesFlip();
            allowed.imageSlots = allowed.mayCreate = allowed.turnsCopies = true;
            allowed.drawsImage = allowed.resizesImages = allowed.mayShowBox = true;
            break;
        // Frames by number: the allowance follows from the model's expectation.
        case Kind::frameIndexReader:
        case Kind::frameJump:
        case Kind::framePlay:
            break;
    }
    const bool framesByNumber = model.kind == Kind::frameIndexReader || model.kind == Kind::frameJump ||
                                model.kind == Kind::framePlay;
    FrameExpectation framesExpected;
    if (framesByNumber) {
        const SpriteSheet* current = sheetCurrent ? &sheetTable.at(sheetKey) : nullptr;
        const auto recorded = scene.artworkHeights.find(sheetKey);
        require(current == nullptr || recorded != scene.artworkHeights.end(), "a sheet that no creation made");
        framesExpected = expectFrames(model, record, picture, current, current ? recorded->second : 0, allowed);
    }
    bool answer = true;
    const ParsedComment handed = *record;
    const int64_t artworkHeight =
        picture ? std::max(heightOf(picture->image), heightOf(picture->secondaryImage)) : 0;
    const SpriteSheet sheetBeforeCall = sheetBefore ? sheetTable.at(sheetKey) : SpriteSheet{};
    const size_t boxesBefore = standIn::messageBoxes().size();
    const Observed observed = hostCall(allowed, [&] { answer = onComment("comment text", record); });
    if (oversized) {
        const auto& boxes = standIn::messageBoxes();
        require(boxes.size() == boxesBefore + 1 && boxes.back().text == standIn::badResolutionText,
                "a sheet too large for the host was not refused with the box");
        require(standIn::callCount(Routine::setImageSize) == 0 && standIn::callCount(Routine::applyPalette) == 0,
                "a sheet too large for the host asked it for an image");
    }
    require(std::memcmp(&handed, record, sizeof handed) == 0, "the plugin wrote into the host's comment record");
    if (answer != (command == notACommand)) {
        fail("onComment answered " + std::to_string(answer) + " for \"" + name + "\"");
    }
    // A stale flip found by a command that judges it, and not flipped anew:
    // gone, its kept images freed.
    const auto dropStaleFlip = [&] {
        if (!flipStale) return;
        requireFreed(observed, keptToFree(key), "a stale flip's kept images were not freed");
        scene.flips.erase(key);
    };
    // A stale sheet found by a sheet command: gone.
    const auto dropStaleSheet = [&] {
        if (!sheetStale) return;
        if (sheetTable.count(sheetKey) != 0) fail("a sheet the host showed anew is still there after " + name + " found it");
        scene.staleSheets.erase(sheetKey);
        scene.mirroredSheets.erase(sheetKey);
    };
    const bool onValue = slot(1) != 0;
    switch (model.kind) {
        case Kind::flip:
            if (found) expectFlip(key, model.direction, observed);
            break;
        case Kind::setFlip:
            if (!found) break;
            if (((directionsBefore & model.direction) != 0) != onValue) {
                expectFlip(key, model.direction, observed);
            } else {
                dropStaleFlip();
                require(observed.made == 0, "a flip set to what it is made an image");
            }
            break;
        case Kind::switchReader:
            if (!found) break;
            if (model.reports == Reports::sheetMirrored) {
                dropStaleSheet();
            } else {
                dropStaleFlip();
            }
            break;
        case Kind::numberReader:
        case Kind::frameStep:
        case Kind::stepInSheet:
        case Kind::sheetFlip:
        case Kind::sheetSet:
            dropStaleSheet();
            break;
        // Frames by number.
        case Kind::frameIndexReader:
        case Kind::frameJump:
        case Kind::framePlay:
            if (found) dropStaleSheet();
            break;
        default: break;
    }
    if (model.kind == Kind::switchReader && allowed.switchNumber > 0) {
        const bool expected = model.reports == Reports::mirrored     ? (directionsBefore & mirrorFlip) != 0
                              : model.reports == Reports::upsideDown ? (directionsBefore & upsideDownFlip) != 0
                                                                     : sheetCurrent && scene.mirroredSheets.count(sheetKey) != 0;
        require(standIn::stateStore()->switches[allowed.switchNumber - 1] == expected,
                "a reader wrote the wrong state");
    }
    if (model.kind == Kind::sheetFlip && sheetCurrent && !scene.mirroredSheets.erase(sheetKey)) {
        scene.mirroredSheets.insert(sheetKey);
    }
    if (model.kind == Kind::sheetSet && sheetCurrent) {
        if (onValue) {
            scene.mirroredSheets.insert(sheetKey);
        } else {
            scene.mirroredSheets.erase(sheetKey);
        }
    }
    if (model.kind == Kind::sheetCreation && picture) {
        scene.mirroredSheets.erase(sheetKey);
        scene.staleSheets.erase(sheetKey);
        if (sheetTable.count(sheetKey) != 0) {
            scene.artworkHeights[sheetKey] = artworkHeight;
            scene.sheetPictures[sheetKey] = picture;
        }
    }
    if (model.kind == Kind::stateSave && found && runBox.empty()) {
        // What a save writes: the current sheet's frame size and cell, -1 and
        // -1 without one, and the flags of the current flips and sheet.
        const int32_t expected[5] = {
            sheetCurrent ? sheetBeforeCall.frameWidth : 0,
            sheetCurrent ? sheetBeforeCall.frameHeight : 0,
            sheetCurrent ? floorDivideModel(sheetBeforeCall.cellX, sheetBeforeCall.frameWidth) : -1,
            sheetCurrent ? floorDivideModel(sheetBeforeCall.cellY, sheetBeforeCall.frameHeight) : -1,
            (sheetCurrent && scene.mirroredSheets.count(sheetKey) ? 1 : 0) | ((directionsBefore & mirrorFlip) ? 2 : 0) |
                ((directionsBefore & upsideDownFlip) ? 4 : 0)};
        for (int32_t k = 0; k < 5 && hostHoldsStore(); ++k) {
            if (firstVariable + k < 1) continue;
            require(standIn::stateStore()->variables[firstVariable + k - 1] == expected[k],
                    "a save wrote another value than the picture's state");
        }
        dropStaleFlip();
        dropStaleSheet();
    }
    if (model.kind == Kind::stateRestore && found && runBox.empty()) expectRestore(key, sheetKey, sheetCurrent, sheetBeforeCall, stored, observed);
    // A sheet gone is neither mirrored nor stale any more.
    for (std::set<int32_t>* sheets : {&scene.mirroredSheets, &scene.staleSheets}) {
        for (auto sheet = sheets->begin(); sheet != sheets->end();) {
            sheet = sheetTable.count(*sheet) ? std::next(sheet) : sheets->erase(sheet);
        }
    }
    for (auto sheet = scene.sheetPictures.begin(); sheet != scene.sheetPictures.end();) {
        sheet = sheetTable.count(sheet->first) ? std::next(sheet) : scene.sheetPictures.erase(sheet);
    }
    if (model.kind == Kind::stepInSheet && sheetCurrent) {
        const auto recorded = scene.artworkHeights.find(sheetKey);
        require(recorded != scene.artworkHeights.end(), "a sheet that no creation made");
        checkCellOnArtwork(sheetTable.at(sheetKey), recorded->second);
    }
    // Frames by number.
    if (framesByNumber) checkFrames(model, picture, framesExpected, sheetBeforeCall, allowed);
    checkModels();
}

ScriptLine* scriptLine(FuzzedDataProvider& data, int32_t code) {
    std::vector<int32_t> parameters;
    const size_t count = data.ConsumeIntegralInRange<size_t>(0, 3);
    for (size_t k = 0; k < count; ++k) {
        parameters.push_back(data.ConsumeBool() ? pick(data, pictureNumberPool, std::size(pictureNumberPool))
                                                : data.ConsumeIntegral<int32_t>());
    }
    ScriptLine* line = standIn::makeScriptLine(code, parameters);
    // A count below zero says there are no parameters at all.
    if (data.ConsumeIntegralInRange(0, 7) == 0) line->parameterCount = -data.ConsumeIntegralInRange(1, 1000);
    return line;
}

void runEventCommand(FuzzedDataProvider& data, int32_t code) {
    ScriptLine* line = scriptLine(data, code);
    Allowance allowed;
    const int32_t key = scriptParameter(line, 0);
    const bool erases = code == erasePictureCode;
    if (erases) {
        allowed.pictureKey = key;
        allowed.namesPicture = true;
        allowed.imageSlots = true;
        allowed.mayFree = true;
        if (hostHoldsPicture(key)) allowed.keptToFree = keptToFree(key);
    }
    const bool found = erases && hostHoldsPicture(key);
    bool answer = false;
    const ScriptLine handed = *line;
    const std::vector<int32_t> parameters(line->parameters, line->parameters + std::max(handed.parameterCount, 0));
    const Observed observed = hostCall(allowed, [&] { answer = onEventCommand(line); });
    require(std::memcmp(&handed, line, sizeof handed) == 0 &&
                std::equal(parameters.begin(), parameters.end(), line->parameters),
            "the plugin wrote into the host's script line");
    require(answer, "onEventCommand answered false");
    if (found) expectErase(key, observed);
    if (erases) {
        scene.mirroredSheets.erase(key);
        scene.staleSheets.erase(key);
    }
    checkModels();
}

int32_t eventCode(FuzzedDataProvider& data) {
    const int32_t codes[] = {erasePictureCode, erasePictureCode, erasePictureCode, erasePictureCode + 1,
                             erasePictureCode - 1, 0, -erasePictureCode, erasePictureCode + 65536};
    if (data.ConsumeIntegralInRange(0, 7) == 0) return data.ConsumeIntegral<int32_t>();
    return pick(data, codes, std::size(codes));
}

// The host unloads the module and loads it again; what the tables held is the
// host's from now on. Sometimes the program does not look like the host
// while the module loads.
void reloadModule(FuzzedDataProvider& data) {
    for (const auto& entry : sheetTable) scene.leftToHost.insert(entry.second.sheetImage);
    for (const auto& entry : flipTable) {
        for (const Image* image : {entry.second.savedImage, entry.second.savedSecondaryImage}) {
            if (image && standIn::madeByPlugin(image)) scene.leftToHost.insert(image);
        }
    }
    Allowance allowed;
    const bool foreign = data.ConsumeIntegralInRange(0, 5) == 0;
    hostCall(allowed, [&] {
        unloadModule();
        if (foreign) standIn::setLooksLikeHost(false);
        loadModule();
        if (foreign) standIn::setLooksLikeHost(true);
    });
    require(sheetTable.empty() && flipTable.empty(), "a fresh module has entries");
    scene.flips.clear();
    scene.mirroredSheets.clear();
    scene.staleSheets.clear();
    scene.sheetPictures.clear();
}

// The host erases a picture as it does: the erase line first, then the slot.
void hostErasesPicture(FuzzedDataProvider& data) {
    if (scene.pictureKeys.empty()) return;
    auto key = scene.pictureKeys.begin();
    std::advance(key, data.ConsumeIntegralInRange<size_t>(0, scene.pictureKeys.size() - 1));
    const int32_t number = *key;
    ScriptLine* line = standIn::makeScriptLine(erasePictureCode, {number});
    Allowance allowed;
    allowed.pictureKey = number;
    allowed.namesPicture = allowed.imageSlots = allowed.mayFree = true;
    const bool found = hostHoldsPicture(number);
    if (found) allowed.keptToFree = keptToFree(number);
    const Observed observed = hostCall(allowed, [&] { onEventCommand(line); });
    if (found) expectErase(number, observed);
    scene.mirroredSheets.erase(number);
    scene.staleSheets.erase(number);
    checkModels();
    // The slot goes with whatever images it holds, plugin copies left by an
    // earlier unload included. A sheet made of it that the erase left (its
    // record's own number was another) is made of nothing the host holds:
    // the next picture may get the record's address, and must not pass for
    // the one the sheet was made of.
    if (found) {
        const Picture* removed = standIn::picture(number);
        for (auto sheet = scene.sheetPictures.begin(); sheet != scene.sheetPictures.end();) {
            sheet = sheet->second == removed ? scene.sheetPictures.erase(sheet) : std::next(sheet);
        }
    }
    standIn::removePicture(number);
    scene.pictureKeys.erase(number);
    checkHostSawNothing();
    checkOwnership();
}

// A palette no image of the stand-in's has but this one: its first byte 0
// (which no new image's palette has), then the image's serial.
void stampPalette(Image* image) {
    const uint32_t serial = standIn::imageSerial(image);
    image->palette[0] = 0;
    std::memcpy(image->palette + 1, &serial, sizeof serial);
}

// The host shows new images in a picture without erasing it first, freeing
// the images the picture held; the plugin is not told. A flip of that number
// now keeps images no picture holds.
void hostShowsNewImages(FuzzedDataProvider& data) {
    if (scene.pictureKeys.empty()) return;
    auto key = scene.pictureKeys.begin();
    // Mostly a flipped picture, where it matters.
    if (!scene.flips.empty() && data.ConsumeBool()) {
        auto flip = scene.flips.begin();
        std::advance(flip, data.ConsumeIntegralInRange<size_t>(0, scene.flips.size() - 1));
        key = scene.pictureKeys.find(flip->first);
        require(key != scene.pictureKeys.end(), "a flip for a number the host shows no picture under");
    } else {
        std::advance(key, data.ConsumeIntegralInRange<size_t>(0, scene.pictureKeys.size() - 1));
    }
    const int32_t number = *key;
    // Freed first, a real allocator gives the new images the old ones'
    // addresses and pixel blocks wherever the sizes match.
    const auto order = data.ConsumeBool() ? standIn::Order::freedFirst : standIn::Order::madeFirst;
    const int slots = data.ConsumeIntegralInRange(0, 3);
    Picture* picture = standIn::picture(number);
    if (slots >= 2) {
        const auto slot = slots == 2 ? standIn::Slot::image : standIn::Slot::secondaryImage;
        int32_t width = pick(data, sizePool, std::size(sizePool));
        // Over a tall second image without width, a first image keeps the
        // scene's premise (at least 2 wide: a sheet whose pixel count
        // overflows, refused): a sheet of 1 x 2^30 would be an image no host
        // holds, which the stand-in reports.
        const Image* other = picture->secondaryImage;
        if (slot == standIn::Slot::image && other != nullptr && other->height > largestGrowth) {
            width = std::max(width, 2);
        }
        standIn::showNewImage(number, slot, width, pick(data, sizePool, std::size(sizePool)), order);
    } else {
        standIn::showNewImages(number, pick(data, sizePool, std::size(sizePool)),
                               pick(data, sizePool, std::size(sizePool)), pick(data, sizePool, std::size(sizePool)),
                               pick(data, sizePool, std::size(sizePool)), order);
        // The first image is always there, so that the picture never holds
        // what a flip of two missing images gave it; the second may be
        // missing, or the first image in both slots.
        const int second = data.ConsumeIntegralInRange(0, 7);
        if (second <= 1) picture->secondaryImage = nullptr;
        if (second == 2) standIn::shareFirstImage(number);
    }
    // Every image the game shows has a palette of its own, so that it
    // differs from any copy in something the plugin can see: where nothing
    // does, the plugin cannot tell them apart (a unit test shows what it
    // does then), and the model could not say which reading is right.
    for (Image* image : {picture->image, picture->secondaryImage}) {
        if (image != nullptr && !standIn::madeByPlugin(image)) stampPalette(image);
    }
    const auto flip = scene.flips.find(number);
    if (flip != scene.flips.end()) flip->second.shownAnew = true;
    const auto sheetPicture = scene.sheetPictures.find(picture->number);
    if (sheetPicture != scene.sheetPictures.end() && sheetPicture->second == picture) {
        scene.staleSheets.insert(picture->number);
    }
    checkHostSawNothing();
    checkOwnership();
}

void runTitleScreen() {
    Allowance allowed;
    allowed.mayFree = true;
    hostCall(allowed, [] { onInitTitleScreen(); });
    scene.mirroredSheets.clear();
    scene.staleSheets.clear();
    scene.sheetPictures.clear();
    checkModels();
}

void runOne(FuzzedDataProvider& data) {
    const int op = data.ConsumeIntegralInRange(0, 16);
    switch (op) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8:
            runComment(data);
            break;
        case 9: case 10:
            runEventCommand(data, eventCode(data));
            break;
        case 11:
            runTitleScreen();
            require(sheetTable.empty(), "the title screen left a sheet");
            break;
        case 12:
            reloadModule(data);
            break;
        case 13:
            hostErasesPicture(data);
            break;
        case 14: {
            const int32_t key = pick(data, pictureNumberPool, std::size(pictureNumberPool));
            if (scene.pictureKeys.count(key) == 0) {
                addPicture(data, key);
            }
            break;
        }
        case 15: {
            // One comment while the host holds no PictureManager or StateStore.
            const bool manager = data.ConsumeBool();
            (manager ? standIn::setPictureManagerPresent : standIn::setStateStorePresent)(false);
            runComment(data);
            standIn::setPictureManagerPresent(true);
            standIn::setStateStorePresent(true);
            break;
        }
        case 16:
            hostShowsNewImages(data);
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    standIn::install();
    scene = Scene{};
    standIn::setVariables(data.ConsumeIntegralInRange(0, 12));
    standIn::setSwitches(data.ConsumeIntegralInRange(0, 12));
    const int pictures = data.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < pictures; ++i) {
        const int32_t key = pick(data, pictureNumberPool, std::size(pictureNumberPool));
        if (scene.pictureKeys.count(key) == 0) addPicture(data, key);
    }
    loadModule();
    // Up to 32 host calls: enough for every interplay of the tables, unload
    // and the host's own picture changes, and short enough for many runs.
    for (int calls = 0; calls < 32 && data.remaining_bytes() > 0; ++calls) runOne(data);
    unloadModule();
    checkHostSawNothing();
    standIn::reset();
    scene = Scene{};
    return 0;
}
