// Runs every example of the authors' guide against the stand-in host, one
// test per example block, and checks each outcome the guide states. The
// guide's examples follow one fixed form (see "How to read the examples"):
//   picture N is W x H                      a host picture, no second image
//   picture N is W x H with a second image W x H
//   the game shows picture N again, W x H   new images in the picture under that
//                                           number, without erasing it
//   picture N now has <value> a, b, ...     what the picture shows now
//   the title screen starts / the engine (or host) erases picture N
//   the game is saved / the saved game is loaded   the variables and switches
//                                           kept, and put back (the engine
//                                           saves no Halvox state)
//   the player presses left / right         what the event reacts to, no effect
//   your event sets variable N to V / turns switch N ON / waits
//                                           (the engine's own commands)
//   is <condition>?         -> yes          what the author's event would ask
//   hvx_name n, n, ...      -> outcome; outcome
//       | error box line                    (one per line of the box)
// An outcome "variables A to B = v, v, ..." states each of those variables.
// A value V is a number, "variable N" or "variable N + K" / "- K"; a condition
// is "V = V" or "switch N ON" / "OFF", several joined by " and ". A picture
// flipped is "mirrored", "upside down" or "turned half round" against its own
// artwork; a sheet's frame is shown as it is, "mirrored", or "of its artwork
// upside down" (a frame of the artwork before a top-to-bottom flip).
// A line or an outcome in another form fails the test, so the guide cannot
// state a result that nobody checked.
//
// An example followed by a picture line, ![what it shows](pictures/NAME.png),
// is drawn for the guide: its pictures hold the sample sheet below (with its
// own palette) instead of the stand-in's pattern, and when
// HALVOX_GUIDE_PICTURES names a folder, what each step left in the picture's
// image goes to NAME.json there, for tools/drawGuidePictures.py. An example
// that fails writes nothing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commandNames.h"
#include "pluginFixture.h"

#ifndef HALVOX_AUTHORS_GUIDE
#error "HALVOX_AUTHORS_GUIDE must name docs/authors-guide.md"
#endif

namespace {

struct Step {
    int line;
    std::string action;
    std::vector<std::string> outcomes;
    std::vector<std::string> boxLines;
};

struct Example {
    int line;
    std::vector<Step> steps;
    std::string picture;  // the name of the picture drawn from it, if any
};

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size()) {
        parts.push_back(trim(text.substr(start, at - start)));
    }
    parts.push_back(trim(text.substr(start)));
    return parts;
}

std::vector<std::string> readGuide() {
    std::ifstream file(HALVOX_AUTHORS_GUIDE);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
}

std::vector<Example> examplesOf(const std::vector<std::string>& lines) {
    std::vector<Example> examples;
    bool inside = false;
    for (size_t k = 0; k < lines.size(); ++k) {
        const std::string line = trim(lines[k]);
        const int number = static_cast<int>(k + 1);
        if (!inside) {
            if (line == "```example") {
                inside = true;
                examples.push_back({number, {}, {}});
            }
            continue;
        }
        if (line == "```") {
            inside = false;
            // The picture line is the first line after the block that is not blank.
            size_t next = k + 1;
            while (next < lines.size() && trim(lines[next]).empty()) ++next;
            std::smatch match;
            const std::string after = next < lines.size() ? trim(lines[next]) : "";
            if (std::regex_match(after, match, std::regex(R"(!\[[^\]]+\]\(pictures/([a-z0-9-]+)\.png\))"))) {
                examples.back().picture = match[1];
            }
        } else if (!line.empty() && line[0] == '|') {
            Step step{number, "|", {}, {}};  // a box line with no step before it fails when run
            if (!examples.back().steps.empty()) {
                examples.back().steps.back().boxLines.push_back(trim(line.substr(1)));
            } else {
                examples.back().steps.push_back(step);
            }
        } else if (!line.empty()) {
            const size_t arrow = line.find("->");
            Step step{number, trim(line.substr(0, arrow)), {}, {}};
            if (arrow != std::string::npos) step.outcomes = split(line.substr(arrow + 2), "; ");
            examples.back().steps.push_back(step);
        }
    }
    return examples;
}

std::vector<double> numbersOf(const std::string& text) {
    std::vector<double> numbers;
    if (trim(text).empty()) return numbers;
    for (const std::string& part : split(text, ",")) {
        char* end = nullptr;
        numbers.push_back(std::strtod(part.c_str(), &end));
        if (part.empty() || *end != '\0') ADD_FAILURE() << "not a number: '" << part << "'";
    }
    return numbers;
}

struct Artwork {
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0, frameWidth = 0, frameHeight = 0;
};

struct Snapshot {
    Image* image = nullptr;
    Image* secondaryImage = nullptr;
    std::vector<uint8_t> pixels;
    int32_t width = 0, height = 0, secondaryHeight = 0;
    std::vector<uint8_t> secondaryPixels;
    int32_t secondaryWidth = 0;
};

// The sheet that creation makes of a picture as it was: both images at the
// top, the second over the first, index 0 skipped; below them what a new
// image of the stand-in holds.
Artwork sheetFrom(const Snapshot& picture, int32_t frameWidth, int32_t frameHeight) {
    Artwork art{{}, picture.width, picture.height + picture.secondaryHeight, frameWidth, frameHeight};
    art.pixels.assign(static_cast<size_t>(art.width) * art.height, standIn::newPixelFill);
    const auto draw = [&art](const std::vector<uint8_t>& pixels, int32_t width, int32_t height) {
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < std::min(width, art.width); ++x) {
                if (pixels[y * width + x] != 0) art.pixels[y * art.width + x] = pixels[y * width + x];
            }
        }
    };
    draw(picture.pixels, picture.width, picture.height);
    draw(picture.secondaryPixels, picture.secondaryWidth, picture.secondaryHeight);
    return art;
}


// --- The sample sheet of the guide's pictures: 4 columns and 2 rows of 32 x 32
// frames, each a figure facing right on the transparent colour (index 0),
// with an arrow under its feet pointing the way it faces: the artwork's own
// mark of mirroring. The frames carry no names (the pictures name them
// outside the artwork, where a mirrored frame's name still reads). Row 0
// walks; row 1 waves. Every frame differs from every other and from its
// mirror. Drawn here, so that the pictures show no artwork but our own.
constexpr int32_t sampleFrame = 32, sampleColumns = 4, sampleRows = 2;
constexpr int32_t sampleWidth = sampleFrame * sampleColumns, sampleHeight = sampleFrame * sampleRows;

// Red, green and blue of each colour the sheet uses; palette entries past
// these stay black, and the pictures show their pixels as see-through.
enum SampleColour : uint8_t { clear, outline, skin, shirt, trousers, hair, eye, shoe, sampleColours };
constexpr uint8_t sampleRgb[sampleColours][3] = {
    {255, 0, 255}, {34, 34, 51}, {240, 196, 150}, {52, 104, 196}, {44, 56, 92},
    {112, 64, 30}, {255, 255, 255}, {80, 44, 20},
};

struct SampleSheet {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(static_cast<size_t>(sampleWidth) * sampleHeight, clear);
    void set(int32_t x, int32_t y, uint8_t colour) {
        if (x >= 0 && y >= 0 && x < sampleWidth && y < sampleHeight) pixels[y * sampleWidth + x] = colour;
    }
    void box(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) set(x, y, colour);
        }
    }
};

SampleSheet drawSampleSheet() {
    SampleSheet sheet;
    for (int32_t row = 0; row < sampleRows; ++row) {
        for (int32_t column = 0; column < sampleColumns; ++column) {
            const int32_t left = column * sampleFrame, top = row * sampleFrame;
            const auto at = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
                sheet.box(left + x0, top + y0, left + x1, top + y1, colour);
            };
            const int32_t lift = row == 1 && column % 2 == 1 ? 1 : 0;  // the wave bobs
            // Head, hair at the back (left), eye and nose at the front (right).
            at(13, 4 - lift, 21, 12 - lift, outline);
            at(14, 5 - lift, 20, 11 - lift, skin);
            at(13, 4 - lift, 16, 6 - lift, hair);
            at(13, 4 - lift, 14, 9 - lift, hair);
            at(18, 7 - lift, 19, 8 - lift, eye);
            sheet.set(left + 19, top + 8 - lift, outline);
            at(22, 8 - lift, 22, 9 - lift, skin);
            // Body.
            at(13, 13 - lift, 20, 20 - lift, shirt);
            // Arms: row 0 swings one arm forward and back, row 1 waves the
            // front arm from high to low.
            const int32_t swing[4] = {3, 0, -3, 0};
            if (row == 0) {
                at(17 + swing[column], 15, 18 + swing[column], 19, skin);
            } else {
                const int32_t hand[4] = {2, 4, 7, 10};
                at(21, hand[column] - lift, 22, 14 - lift, skin);
            }
            // Legs: apart, the front foot lifted, apart the other way, the back foot lifted.
            const int32_t stride[4] = {3, 0, -3, 0};
            const int32_t legs = row == 0 ? stride[column] : 0;
            const int32_t backLift = row == 0 && column == 3 ? 2 : 0, frontLift = row == 0 && column == 1 ? 2 : 0;
            at(14 - legs / 3 * 2, 21 - lift, 15 - legs / 3 * 2, 25 - lift - backLift, trousers);
            at(18 + legs / 3 * 2, 21 - lift, 19 + legs / 3 * 2, 25 - lift - frontLift, trousers);
            at(14 - legs / 3 * 2, 26 - lift - backLift, 16 - legs / 3 * 2, 26 - lift - backLift, shoe);
            at(18 + legs / 3 * 2, 26 - lift - frontLift, 20 + legs / 3 * 2, 26 - lift - frontLift, shoe);
            // The arrow the figure faces along.
            at(8, 29, 22, 29, outline);
            at(21, 28, 21, 30, outline);
            at(20, 27, 20, 31, outline);
        }
    }
    return sheet;
}

const SampleSheet& sampleSheet() {
    static const SampleSheet sheet = drawSampleSheet();
    return sheet;
}

// The sample sheet's top-left part into a picture's image, with the sheet's
// palette: a picture that is to be drawn for the guide shows our artwork.
void showSampleSheet(Image* image) {
    ASSERT_TRUE(image->width <= sampleWidth && image->height <= sampleHeight)
        << "a picture drawn for the guide fits the sample sheet (" << sampleWidth << " x " << sampleHeight << ")";
    std::vector<uint8_t> part;
    for (int32_t y = 0; y < image->height; ++y) {
        for (int32_t x = 0; x < image->width; ++x) part.push_back(sampleSheet().pixels[y * sampleWidth + x]);
    }
    standIn::setPixels(image, part);
    std::fill(std::begin(image->palette), std::end(image->palette), uint8_t{0});
    for (int k = 0; k < sampleColours; ++k) std::copy(sampleRgb[k], sampleRgb[k] + 3, image->palette + 4 * k);
}

std::string hexOf(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t k = 0; k < count; ++k) {
        text += digits[bytes[k] >> 4];
        text += digits[bytes[k] & 15];
    }
    return text;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

class GuideExample : public PluginTest {
public:
    explicit GuideExample(Example example) : example(std::move(example)) {}

    void TestBody() override {
        standIn::setVariables(30);
        standIn::setSwitches(10);
        ASSERT_FALSE(example.steps.empty()) << "guide line " << example.line << ": empty example";
        for (const Step& step : example.steps) {
            SCOPED_TRACE("guide line " + std::to_string(step.line) + ": " + step.action);
            run(step);
            if (!example.picture.empty()) record(step);
        }
        if (!example.picture.empty() && !HasFailure()) writeRecording();
    }

private:
    Example example;
    std::vector<std::string> recorded;         // one JSON object a step, for the picture
    std::string lastNamed;                     // the picture the example named last

    // What the step left in the image of the picture it names; a line that
    // names none (a wait, a key press) records the picture named last, so
    // that a picture can show what the player sees at each wait.
    void record(const Step& step) {
        std::smatch match;
        if (std::regex_search(step.action, match, std::regex(R"(^(?:hvx_[a-z_]+ |picture |the game shows picture )(-?\d+))"))) {
            lastNamed = match[1];
        }
        if (lastNamed.empty()) return;
        const Picture* picture = standIn::picture(std::stoi(lastNamed));
        if (picture == nullptr || picture->image == nullptr) return;
        const Image* image = picture->image;
        const std::vector<uint8_t> shown = standIn::pixels(image);
        std::string outcomes;
        for (const std::string& outcome : step.outcomes) outcomes += (outcomes.empty() ? "" : ", ") + quoted(outcome);
        recorded.push_back("{\"line\": " + std::to_string(step.line) + ", \"action\": " + quoted(step.action) +
                           ", \"outcomes\": [" + outcomes + "], \"picture\": " + lastNamed +
                           ", \"width\": " + std::to_string(image->width) + ", \"height\": " +
                           std::to_string(image->height) + ", \"pixels\": \"" + hexOf(shown.data(), shown.size()) +
                           "\", \"palette\": \"" + hexOf(image->palette, sizeof image->palette) + "\"}");
    }

    void writeRecording() const {
        const char* folder = std::getenv("HALVOX_GUIDE_PICTURES");
        if (folder == nullptr || *folder == '\0') return;
        const std::string path = std::string(folder) + "/" + example.picture + ".json";
        std::ofstream file(path);
        file << "{\"picture\": " << quoted(example.picture) << ", \"guideLine\": " << example.line
             << ", \"sampleColours\": " << int{sampleColours} << ", \"frame\": " << sampleFrame << ", \"steps\": [\n";
        for (size_t k = 0; k < recorded.size(); ++k) file << recorded[k] << (k + 1 < recorded.size() ? ",\n" : "\n");
        file << "]}\n";
        EXPECT_TRUE(file.good()) << "cannot write " << path;
    }

    std::map<int32_t, Artwork> sheetArt;        // the artwork each sheet was made from
    std::map<int32_t, Snapshot> beforeFlip;     // each mirrored picture as it was before
    std::set<int32_t> shownAgain;               // pictures the game showed again since their snapshot
    std::set<int32_t> sheetCurrent;             // pictures whose sheet still draws from sheetArt
    std::vector<int32_t> savedVariables;        // what "the game is saved" kept
    std::vector<uint8_t> savedSwitches;
    bool saved = false;
    std::vector<int32_t> variablesBefore;
    std::vector<uint8_t> switchesBefore;
    std::map<int32_t, Snapshot> picturesBefore;

    static Snapshot snapshot(Picture* picture) {
        const Image* second = picture->secondaryImage;
        return {picture->image,
                picture->secondaryImage,
                standIn::pixels(picture->image),
                picture->image->width,
                picture->image->height,
                second ? second->height : 0,
                second ? standIn::pixels(second) : std::vector<uint8_t>{},
                second ? second->width : 0};
    }

    Picture* existing(int32_t number) {
        Picture* picture = standIn::picture(number);
        EXPECT_NE(picture, nullptr) << "picture " << number << " is not shown in this example";
        return picture;
    }

    void run(const Step& step) {
        std::smatch match;
        const StateStore* store = standIn::stateStore();
        variablesBefore.assign(store->variables, store->variables + store->variableCount);
        switchesBefore.assign(store->switches, store->switches + store->switchCount);
        picturesBefore.clear();
        for (int32_t number = -5; number <= 100; ++number) {
            if (Picture* picture = standIn::picture(number)) picturesBefore[number] = snapshot(picture);
        }
        const size_t boxesBefore = standIn::messageBoxes().size();
        bool needsOutcome = true;

        if (std::regex_match(step.action, match,
                             std::regex(R"((?:picture (-?\d+) is|the game shows picture (-?\d+) again,) (\d+) x (\d+))"))) {
            const int32_t number = std::stoi(match[1].matched ? match[1] : match[2]);
            const int32_t width = std::stoi(match[3]), height = std::stoi(match[4]);
            Picture* shown = nullptr;
            if (match[2].matched && standIn::picture(number)) {
                // Shown again: new images in the picture's place, and the ones
                // it held freed, as the host does. The plugin is not told.
                shown = standIn::showNewImages(number, width, height, width, 0);
                shownAgain.insert(number);
                sheetCurrent.erase(number);
            } else {
                shown = standIn::addPicture(number, width, height, width, 0);
            }
            if (!example.picture.empty()) showSampleSheet(shown->image);
            needsOutcome = false;
        } else if (std::regex_match(step.action, match,
                                    std::regex(R"(picture (-?\d+) is (\d+) x (\d+) with a second image (\d+) x (\d+))"))) {
            standIn::addPicture(std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]), std::stoi(match[4]),
                                std::stoi(match[5]));
            needsOutcome = false;
        } else if (std::regex_match(step.action, match, std::regex(R"(is (.+)\?)"))) {
            // A question states its one answer, and nothing happens.
            ASSERT_EQ(step.outcomes.size(), 1u) << "a question has one answer";
            ASSERT_TRUE(step.outcomes[0] == "yes" || step.outcomes[0] == "no") << "the answer is yes or no";
            EXPECT_EQ(conditionHolds(match[1]), step.outcomes[0] == "yes") << "the answer";
            EXPECT_TRUE(step.boxLines.empty()) << "a question shows no box";
            return;
        } else if (std::regex_match(step.action, match, std::regex(R"(your event turns switch (\d+) (ON|OFF))"))) {
            const int32_t number = std::stoi(match[1]);
            ASSERT_LE(number, standIn::stateStore()->switchCount) << "the example's switches exist";
            standIn::stateStore()->switches[number - 1] = match[2] == "ON" ? 1 : 0;
        } else if (std::regex_match(step.action, match, std::regex(R"(your event sets variable (\d+) to (.+))"))) {
            const int32_t number = std::stoi(match[1]);
            ASSERT_LE(number, standIn::stateStore()->variableCount) << "the example's variables exist";
            standIn::stateStore()->variables[number - 1] = valueOf(match[2]);
        } else if (std::regex_match(step.action, match, std::regex(R"(picture (-?\d+) now has ([a-z ]+?) (-?[\d.].*))"))) {
            setCurrent(std::stoi(match[1]), match[2], numbersOf(match[3]));
            needsOutcome = false;
        } else if (step.action == "your event waits" || step.action == "the player presses left" ||
                   step.action == "the player presses right") {
            // Time passes, or the player does something the event reacts to: nothing for Halvox.
            needsOutcome = false;
        } else if (step.action == "the game is saved") {
            savedVariables = variablesBefore;
            savedSwitches = switchesBefore;
            saved = true;
            needsOutcome = false;
        } else if (step.action == "the saved game is loaded") {
            ASSERT_TRUE(saved) << "the example saves the game before it loads it";
            StateStore* store = standIn::stateStore();
            for (size_t k = 0; k < savedVariables.size() && k < static_cast<size_t>(store->variableCount); ++k) {
                store->variables[k] = savedVariables[k];
            }
            for (size_t k = 0; k < savedSwitches.size() && k < static_cast<size_t>(store->switchCount); ++k) {
                store->switches[k] = savedSwitches[k];
            }
            needsOutcome = false;
        } else if (step.action == "the title screen starts") {
            onInitTitleScreen();
            sheetCurrent.clear();
        } else if (std::regex_match(step.action, match, std::regex(R"(the (?:engine|host) erases picture (-?\d+))"))) {
            EXPECT_TRUE(eraseLine({std::stoi(match[1])})) << "the erase line is answered true";
            sheetCurrent.erase(std::stoi(match[1]));
        } else if (std::regex_match(step.action, match, std::regex(R"((hvx_[a-z_]+)(?: (.*))?)"))) {
            const std::string name = match[1];
            const std::vector<double> numbers = numbersOf(match[2]);
            const bool mayFlip = name == "hvx_flip_picture" || name == "hvx_flip_picture_vertically" ||
                                 name == "hvx_set_flipped" || name == "hvx_set_flipped_vertically" ||
                                 name == "hvx_restore_state";
            if (mayFlip && !numbers.empty()) {
                // The picture's own artwork: as it is at its first flip, or at
                // the first flip after the game showed it again.
                const int32_t number = static_cast<int32_t>(numbers[0]);
                if ((flipTable.count(number) == 0 || shownAgain.count(number)) && standIn::picture(number)) {
                    beforeFlip[number] = snapshot(standIn::picture(number));
                    shownAgain.erase(number);
                }
            }
            EXPECT_FALSE(comment(name, numbers)) << name << " is one of the plugin's commands";
            const bool creation = name == "hvx_create_sprite_sheet" || name == "hvx_create_sprite_sheet_grid";
            if (creation && numbers.size() == 3 && standIn::messageBoxes().size() == boxesBefore) {
                const int32_t number = static_cast<int32_t>(numbers[0]);
                const Snapshot& before = picturesBefore[number];
                ASSERT_TRUE(before.image != nullptr) << "no picture " << number << " to make a sheet of";
                int32_t frameWidth = static_cast<int32_t>(numbers[1]), frameHeight = static_cast<int32_t>(numbers[2]);
                if (name == "hvx_create_sprite_sheet_grid") {
                    // The counts cut the picture's width and its artwork's
                    // height, the taller of its two images.
                    const int32_t artworkHeight = std::max(before.height, before.secondaryHeight);
                    ASSERT_TRUE(frameWidth > 0 && frameHeight > 0 && before.width % frameWidth == 0 &&
                                artworkHeight % frameHeight == 0)
                        << "the guide's counts cut its picture";
                    frameWidth = before.width / frameWidth;
                    frameHeight = artworkHeight / frameHeight;
                }
                sheetArt[number] = sheetFrom(before, frameWidth, frameHeight);
                sheetCurrent.insert(number);
            } else if (creation && numbers.size() == 3) {
                sheetCurrent.erase(static_cast<int32_t>(numbers[0]));  // refused: the old sheet is dropped
            } else if (name == "hvx_destroy_sprite_sheet" && !numbers.empty()) {
                sheetCurrent.erase(static_cast<int32_t>(numbers[0]));
            } else if (name == "hvx_restore_state" && numbers.size() == 2 &&
                       standIn::messageBoxes().size() == boxesBefore) {
                // Restore makes a sheet of the picture as it is when it has no
                // current sheet of the saved frame size: the sheet's artwork is
                // then the picture before the step.
                const int32_t number = static_cast<int32_t>(numbers[0]), first = static_cast<int32_t>(numbers[1]);
                const auto savedSlot = [&](int32_t slot) {
                    const int32_t variable = first + slot;
                    return variable >= 1 && variable <= static_cast<int32_t>(variablesBefore.size())
                               ? variablesBefore[variable - 1] : 0;
                };
                const int32_t frameWidth = savedSlot(0), frameHeight = savedSlot(1);
                const bool same = sheetCurrent.count(number) && sheetArt[number].frameWidth == frameWidth &&
                                  sheetArt[number].frameHeight == frameHeight;
                if (frameWidth >= 1 && frameHeight >= 1 && !same && picturesBefore.count(number)) {
                    ASSERT_EQ(savedSlot(4) & 6, 0) << "the guide test does not model a sheet restored over a mirrored picture";
                    sheetArt[number] = sheetFrom(picturesBefore[number], frameWidth, frameHeight);
                    sheetCurrent.insert(number);
                }
            }
        } else {
            ADD_FAILURE() << "a line of no known form";
            return;
        }

        if (needsOutcome) {
            EXPECT_FALSE(step.outcomes.empty()) << "every command and event states its outcome";
        } else {
            EXPECT_TRUE(step.outcomes.empty()) << "a line that sets up the example states no outcome";
        }
        bool boxExpected = false;
        std::set<int32_t> namedVariables;
        for (const std::string& outcome : step.outcomes) {
            if (std::regex_match(outcome, match, std::regex(R"(variable (\d+) = (-?\d+))"))) {
                namedVariables.insert(std::stoi(match[1]));
            } else if (std::regex_match(outcome, match, std::regex(R"(variables (\d+) to (\d+) = .+)"))) {
                for (int32_t number = std::stoi(match[1]); number <= std::stoi(match[2]); ++number) {
                    namedVariables.insert(number);
                }
            }
        }
        for (const std::string& outcome : step.outcomes) {
            SCOPED_TRACE("outcome: " + outcome);
            if (std::regex_match(outcome, match, std::regex(R"re(error box "([^"]*)":)re"))) {
                boxExpected = true;
                checkBox(boxesBefore, match[1], step.boxLines);
            } else {
                checkOutcome(outcome, namedVariables);
            }
        }
        if (!boxExpected) {
            EXPECT_EQ(standIn::messageBoxes().size(), boxesBefore) << "no error box is shown";
            EXPECT_TRUE(step.boxLines.empty()) << "box lines belong to an error box outcome";
        }
    }

    // A number, or a variable's value with a number added or taken away.
    int32_t valueOf(const std::string& text) {
        std::smatch match;
        if (std::regex_match(text, match, std::regex(R"(-?\d+)"))) return std::stoi(text);
        if (!std::regex_match(text, match, std::regex(R"(variable (\d+)(?: ([+-]) (\d+))?)"))) {
            ADD_FAILURE() << "a value of no known form: '" << text << "'";
            return 0;
        }
        const StateStore* store = standIn::stateStore();
        const int32_t number = std::stoi(match[1]);
        if (number < 1 || number > store->variableCount) {
            ADD_FAILURE() << "variable " << number << " does not exist";
            return 0;
        }
        const int32_t offset = match[2].matched ? std::stoi(match[3]) * (match[2] == "-" ? -1 : 1) : 0;
        return store->variables[number - 1] + offset;
    }

    bool conditionHolds(const std::string& text) {
        bool holds = true;
        for (const std::string& clause : split(text, " and ")) {
            std::smatch match;
            if (std::regex_match(clause, match, std::regex(R"(switch (\d+) (ON|OFF))"))) {
                const int32_t number = std::stoi(match[1]);
                const StateStore* store = standIn::stateStore();
                EXPECT_LE(number, store->switchCount) << "switch " << number << " exists";
                holds = holds && number <= store->switchCount &&
                        store->switches[number - 1] == (match[2] == "ON" ? 1 : 0);
            } else if (std::regex_match(clause, match, std::regex(R"((.+) = (.+))"))) {
                holds = holds && valueOf(match[1]) == valueOf(match[2]);
            } else {
                ADD_FAILURE() << "a condition of no known form: '" << clause << "'";
                return false;
            }
        }
        return holds;
    }

    void setCurrent(int32_t number, const std::string& value, const std::vector<double>& numbers) {
        Picture* picture = existing(number);
        if (!picture) return;
        const size_t needed = value == "colour" ? 4 : value == "position" ? 2 : 1;
        ASSERT_EQ(numbers.size(), needed) << "numbers for " << value;
        if (value == "colour") {
            std::copy(numbers.begin(), numbers.end(), picture->currentColor);
        } else if (value == "position") {
            picture->currentX = numbers[0];
            picture->currentY = numbers[1];
        } else if (value == "transparency") {
            picture->currentTransparency[0] = picture->currentTransparency[1] = numbers[0];
        } else if (value == "magnification") {
            picture->currentMagnification = numbers[0];
        } else if (value == "effect strength") {
            picture->currentEffectStrength = numbers[0];
        } else {
            ADD_FAILURE() << "no picture value '" << value << "'";
        }
    }

    void checkBox(size_t boxesBefore, const std::string& title, const std::vector<std::string>& lines) {
        const auto& boxes = standIn::messageBoxes();
        ASSERT_EQ(boxes.size(), boxesBefore + 1) << "exactly one error box";
        std::string text;
        for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
        EXPECT_FALSE(text.empty()) << "the guide gives the box's text";
        EXPECT_EQ(boxes.back().text, text) << "box text";
        EXPECT_EQ(boxes.back().title, title) << "box title";
        EXPECT_EQ(boxes.back().style, standIn::errorBoxStyle) << "OK button and error icon";
    }

    void checkOutcome(const std::string& outcome, const std::set<int32_t>& namedVariables) {
        std::smatch match;
        const StateStore* store = standIn::stateStore();
        if (std::regex_match(outcome, match, std::regex(R"(variable (\d+) = (-?\d+))"))) {
            const int32_t number = std::stoi(match[1]);
            ASSERT_LE(number, store->variableCount) << "variable exists";
            EXPECT_EQ(store->variables[number - 1], std::stoi(match[2])) << "variable " << number;
        } else if (std::regex_match(outcome, match, std::regex(R"(variables (\d+) to (\d+) = (.+))"))) {
            const int32_t first = std::stoi(match[1]), last = std::stoi(match[2]);
            const std::vector<double> values = numbersOf(match[3]);
            ASSERT_EQ(values.size(), static_cast<size_t>(last - first + 1)) << "one value a variable";
            ASSERT_LE(last, store->variableCount) << "the variables exist";
            for (int32_t number = first; number <= last; ++number) {
                EXPECT_EQ(store->variables[number - 1], values[number - first]) << "variable " << number;
            }
        } else if (outcome == "no variable changes" || outcome == "no other variable changes") {
            int32_t highest = static_cast<int32_t>(variablesBefore.size());
            for (int32_t named : namedVariables) highest = std::max(highest, named);
            EXPECT_EQ(store->variableCount, highest) << "no variable is added";
            for (size_t k = 0; k < variablesBefore.size(); ++k) {
                if (namedVariables.count(static_cast<int32_t>(k + 1))) continue;
                EXPECT_EQ(store->variables[k], variablesBefore[k]) << "variable " << k + 1 << " unchanged";
            }
        } else if (std::regex_match(outcome, match, std::regex(R"(switch (\d+) is (ON|OFF))"))) {
            const int32_t number = std::stoi(match[1]);
            ASSERT_LE(number, store->switchCount) << "switch exists";
            EXPECT_EQ(store->switches[number - 1], match[2] == "ON" ? 1 : 0) << "switch " << number;
        } else if (std::regex_match(outcome, match, std::regex(R"(picture (-?\d+) gets ([a-z ]+?) (-?[\d.].*))"))) {
            checkTarget(std::stoi(match[1]), match[2], numbersOf(match[3]));
        } else if (std::regex_match(outcome, match, std::regex(R"(picture (-?\d+) is (\d+) x (\d+))"))) {
            if (Picture* picture = existing(std::stoi(match[1]))) {
                EXPECT_EQ(picture->image->width, std::stoi(match[2])) << "picture width";
                EXPECT_EQ(picture->image->height, std::stoi(match[3])) << "picture height";
            }
        } else if (std::regex_match(outcome, match,
                                    std::regex(R"(picture (-?\d+) shows frame (-?\d+), (-?\d+)( mirrored)?)"))) {
            const int32_t number = std::stoi(match[1]);
            ASSERT_TRUE(sheetArt.count(number)) << "picture " << number << " was made a sheet in this example";
            const Artwork& art = sheetArt[number];
            checkShows(number, art, std::stoi(match[2]) * art.frameWidth, std::stoi(match[3]) * art.frameHeight,
                       match[4].matched ? Turn::mirrored : Turn::none);
        } else if (std::regex_match(outcome, match, std::regex(R"(picture (-?\d+) shows frame (-?\d+), (-?\d+) )"
                                                               R"(of its artwork upside down)"))) {
            // A frame of the picture's own artwork, from before it was flipped.
            const int32_t number = std::stoi(match[1]);
            ASSERT_TRUE(sheetArt.count(number) && beforeFlip.count(number))
                << "picture " << number << " was flipped, then made a sheet in this example";
            const Snapshot& own = beforeFlip[number];
            const Artwork artwork{own.pixels, own.width, own.height, sheetArt[number].frameWidth,
                                  sheetArt[number].frameHeight};
            checkShows(number, artwork, std::stoi(match[2]) * artwork.frameWidth,
                       std::stoi(match[3]) * artwork.frameHeight, Turn::upsideDown);
        } else if (std::regex_match(outcome, match,
                                    std::regex(R"(picture (-?\d+) shows the sheet from x (-?\d+), y (-?\d+))"))) {
            const int32_t number = std::stoi(match[1]);
            ASSERT_TRUE(sheetArt.count(number)) << "picture " << number << " was made a sheet in this example";
            checkShows(number, sheetArt[number], std::stoi(match[2]), std::stoi(match[3]), Turn::none);
        } else if (std::regex_match(outcome, match, std::regex(R"(picture (-?\d+) has no sprite sheet)"))) {
            EXPECT_EQ(sheetTable.count(std::stoi(match[1])), 0u) << "sheet dropped";
        } else if (std::regex_match(outcome, match,
                                    std::regex(R"(picture (-?\d+) is (mirrored|upside down|turned half round))"))) {
            const int32_t number = std::stoi(match[1]);
            Picture* picture = existing(number);
            ASSERT_TRUE(picture && beforeFlip.count(number)) << "picture " << number << " was given a flip";
            // Against the picture as it was before its first flip, in a copy.
            const Snapshot& before = beforeFlip[number];
            std::vector<uint8_t> turned = before.pixels;
            if (match[2] != "upside down") turned = mirrored(turned, before.width, before.height);
            if (match[2] != "mirrored") turned = upsideDown(turned, before.width, before.height);
            EXPECT_NE(picture->image, before.image) << "the picture shows a copy";
            EXPECT_EQ(standIn::pixels(picture->image), turned) << "the picture is " << match[2];
            EXPECT_NE(turned, before.pixels) << "the artwork is not symmetric";
        } else if (std::regex_match(outcome, match, std::regex(R"(picture (-?\d+) is back as before)"))) {
            const int32_t number = std::stoi(match[1]);
            Picture* picture = existing(number);
            ASSERT_TRUE(picture && beforeFlip.count(number)) << "picture " << number << " was mirrored before";
            const Snapshot& original = beforeFlip[number];
            EXPECT_EQ(picture->image, original.image) << "its own image is back";
            EXPECT_EQ(picture->secondaryImage, original.secondaryImage) << "its own second image is back";
            EXPECT_EQ(standIn::pixels(picture->image), original.pixels) << "its own pixels";
        } else {
            ADD_FAILURE() << "an outcome of no known form";
        }
    }

    void checkTarget(int32_t number, const std::string& value, const std::vector<double>& numbers) {
        Picture* picture = existing(number);
        if (!picture) return;
        const size_t needed = value == "colour" ? 4 : value == "position" ? 2 : 1;
        ASSERT_EQ(numbers.size(), needed) << "numbers for " << value;
        if (value == "colour") {
            for (int k = 0; k < 4; ++k) EXPECT_EQ(picture->targetColor[k], numbers[k]) << "colour value " << k;
        } else if (value == "position") {
            EXPECT_EQ(picture->targetX, numbers[0]) << "x";
            EXPECT_EQ(picture->targetY, numbers[1]) << "y";
        } else if (value == "transparency") {
            EXPECT_EQ(picture->targetTransparency[0], numbers[0]) << "first transparency value";
            EXPECT_EQ(picture->targetTransparency[1], numbers[0]) << "second transparency value";
        } else if (value == "magnification") {
            EXPECT_EQ(picture->targetMagnification, numbers[0]) << "magnification";
        } else if (value == "effect strength") {
            EXPECT_EQ(picture->targetEffectStrength, numbers[0]) << "effect strength";
        } else if (value == "rotation") {
            EXPECT_EQ(picture->rotationAngle, numbers[0]) << "angle in 256ths of a turn";
        } else {
            ADD_FAILURE() << "no picture value '" << value << "'";
        }
    }

    enum class Turn { none, mirrored, upsideDown };

    // The picture shows the part of the artwork from (x, y), one frame in
    // size, at its top-left corner (mirrored or upside down within the frame
    // if so turned), and palette colour 0 elsewhere.
    void checkShows(int32_t number, const Artwork& art, int32_t x, int32_t y, Turn turn) {
        Picture* picture = existing(number);
        ASSERT_TRUE(picture) << "picture " << number << " is shown";
        const int32_t width = picture->image->width, height = picture->image->height;
        std::vector<uint8_t> expected(static_cast<size_t>(width) * height, 0);
        for (int32_t row = 0; row < std::min(height, art.frameHeight); ++row) {
            for (int32_t column = 0; column < std::min(width, art.frameWidth); ++column) {
                const int32_t sheetX = x + (turn == Turn::mirrored ? art.frameWidth - 1 - column : column);
                const int32_t sheetY = y + (turn == Turn::upsideDown ? art.frameHeight - 1 - row : row);
                if (sheetX < 0 || sheetY < 0 || sheetX >= art.width || sheetY >= art.height) continue;
                expected[row * width + column] = art.pixels[sheetY * art.width + sheetX];
            }
        }
        EXPECT_EQ(standIn::pixels(picture->image), expected) << "the artwork from (" << x << "," << y << ")";
    }
};

// The guide as a whole: it has examples, and among them every command the
// tests know runs.
TEST(authorsGuideCoverage, examplesUseEveryCommand) {
    const std::vector<std::string> lines = readGuide();
    ASSERT_FALSE(lines.empty()) << "cannot read " << HALVOX_AUTHORS_GUIDE;
    std::set<std::string> used;
    for (const Example& example : examplesOf(lines)) {
        for (const Step& step : example.steps) {
            if (step.action.rfind("hvx_", 0) == 0) used.insert(step.action.substr(0, step.action.find(' ')));
        }
    }
    for (const char* name : standIn::commandNames) {
        EXPECT_TRUE(used.count(name)) << name << " has no example in the guide";
    }
}

// The sample sheet tells every frame and its mirror apart, so that a picture
// check of "frame c, r" or "mirrored" on it cannot pass with another frame.
TEST(authorsGuideSampleSheet, everyFrameAndItsMirrorDiffer) {
    std::vector<std::vector<uint8_t>> frames;
    for (int32_t row = 0; row < sampleRows; ++row) {
        for (int32_t column = 0; column < sampleColumns; ++column) {
            std::vector<uint8_t> frame, mirror;
            for (int32_t y = 0; y < sampleFrame; ++y) {
                for (int32_t x = 0; x < sampleFrame; ++x) {
                    frame.push_back(sampleSheet().pixels[(row * sampleFrame + y) * sampleWidth + column * sampleFrame + x]);
                    mirror.push_back(sampleSheet().pixels[(row * sampleFrame + y) * sampleWidth + column * sampleFrame +
                                                          sampleFrame - 1 - x]);
                }
            }
            EXPECT_NE(frame, mirror) << "frame " << column << ", " << row << " is symmetric";
            frames.push_back(frame);
            frames.push_back(mirror);
        }
    }
    const std::set<std::vector<uint8_t>> distinct(frames.begin(), frames.end());
    EXPECT_EQ(distinct.size(), frames.size()) << "two frames, or a frame and a mirror, are alike";
}

// One test per example block, named by the guide line where it starts.
const bool registered = [] {
    for (const Example& example : examplesOf(readGuide())) {
        const std::string name = "exampleAtLine" + std::to_string(example.line);
        ::testing::RegisterTest("authorsGuideExample", name.c_str(), nullptr, nullptr, HALVOX_AUTHORS_GUIDE,
                                example.line, [example]() -> PluginTest* { return new GuideExample(example); });
    }
    return true;
}();

}  // namespace
