// Runs every example of the authors' guide against the stand-in host, one
// test per example block, and checks each outcome the guide states. The
// guide's examples follow one fixed form (see "How to read the examples"):
//   picture N is W x H                      a host picture, no second image
//   picture N is W x H with a second image W x H
//   the game shows picture N again, W x H   new images in the picture under that
//                                           number, without erasing it
//   picture N now has <value> a, b, ...     what the picture shows now
//   the title screen starts / the engine (or host) erases picture N
//   your event sets variable N to V / turns switch N ON   (the engine's own commands)
//   is <condition>?         -> yes          what the author's event would ask
//   hvx_name n, n, ...      -> outcome; outcome
//       | error box line                    (one per line of the box)
// A value V is a number, "variable N" or "variable N + K" / "- K"; a condition
// is "V = V" or "switch N ON" / "OFF", several joined by " and ". A picture
// flipped is "mirrored", "upside down" or "turned half round" against its own
// artwork; a sheet's frame is shown as it is, "mirrored", or "of its artwork
// upside down" (a frame of the artwork before a top-to-bottom flip).
// A line or an outcome in another form fails the test, so the guide cannot
// state a result that nobody checked.
#include <algorithm>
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
                examples.push_back({number, {}});
            }
            continue;
        }
        if (line == "```") {
            inside = false;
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
        }
    }

private:
    Example example;
    std::map<int32_t, Artwork> sheetArt;        // the artwork each sheet was made from
    std::map<int32_t, Snapshot> beforeFlip;     // each mirrored picture as it was before
    std::set<int32_t> shownAgain;               // pictures the game showed again since their snapshot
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
            if (match[2].matched && standIn::picture(number)) {
                // Shown again: new images in the picture's place, and the ones
                // it held freed, as the host does. The plugin is not told.
                standIn::showNewImages(number, width, height, width, 0);
                shownAgain.insert(number);
            } else {
                standIn::addPicture(number, width, height, width, 0);
            }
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
        } else if (step.action == "the title screen starts") {
            onInitTitleScreen();
        } else if (std::regex_match(step.action, match, std::regex(R"(the (?:engine|host) erases picture (-?\d+))"))) {
            EXPECT_TRUE(eraseLine({std::stoi(match[1])})) << "the erase line is answered true";
        } else if (std::regex_match(step.action, match, std::regex(R"((hvx_[a-z_]+)(?: (.*))?)"))) {
            const std::string name = match[1];
            const std::vector<double> numbers = numbersOf(match[2]);
            if ((name == "hvx_flip_picture" || name == "hvx_flip_picture_vertically") && !numbers.empty()) {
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
