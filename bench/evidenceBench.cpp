// What the evidence costs: "hvx_next_frame" on a current sheet, through
// onComment, at 640x480 against reading both of the picture's images and
// walking the cell, and at 64x64 against the same step with the checks left
// out; the step against the cell walk alone, the fingerprint alone against a
// memcpy of the frame, and "hvx_restore_state" right after "hvx_save_state",
// as information. Linked into the bench program beside pixelBench.cpp.
//
// Its variants run as one benchmark, "evidence/round", which the program runs
// once per round: inside it every variant runs 15 repetitions, interleaved at
// random, and the round keeps their medians. The goals are judged as
// pixelBench's are (missed only when missed in two of three rounds) when the
// program ends, and a missed one makes it exit with 1. The program's own
// rounds and goals are local to pixelBench.cpp, so this file mirrors them.

#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "common/hostObjects.h"
#include "common/parameters.h"
#include "common/pictureEvidence.h"
#include "pixels/imageOps.h"
#include "plugin/dispatcher.h"
#include "plugin/exports.h"
#include "sheets/sheetTable.h"
#include "copyFloor.h"
#include "standInHost.h"

namespace {

struct FrameSize {
    int32_t width, height;
};

const FrameSize frameSizes[] = {{64, 64}, {640, 480}};

std::string sizeName(FrameSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// The cell walk is pixelBench.cpp's: the rows of the cell shown copied with
// the bench's SSE2 copy (copyFloor.h), the cell moving along the sheet's row
// as "hvx_next_frame" moves it.
using benchFloor::copyRowsFloor;
using benchFloor::readFloor;

// ------------------------------------------------------------ scene

// Per frame size: a picture whose sheet the steps go through, and a twin of
// the same sizes and pixels for the step without the checks. The twin is a
// picture of its own because that step writes without retaking the evidence,
// which would leave the first picture's sheet stale for the real step; the
// cell walk writes into the twin's image too. Each sheet is four frames
// wide, half of its pixels index 0.
struct SizeScene {
    FrameSize size;
    Picture* picture = nullptr;
    Picture* twin = nullptr;
    const ParsedComment* nextFrame = nullptr;
    const ParsedComment* twinNextFrame = nullptr;
    const ParsedComment* saveState = nullptr;
    const ParsedComment* restoreState = nullptr;
    int cell = 0;  // the cell walk's
    std::vector<uint8_t> frameBytes, frameCopy;
};

constexpr int32_t firstNumber = 9001;
constexpr int32_t firstVariable = 1;

void run(const ParsedComment* comment) {
    onComment(nullptr, comment);
    standIn::clearCalls();  // the stand-in logs every host call
}

SizeScene makeScene(int index, std::mt19937& random) {
    SizeScene scene;
    scene.size = frameSizes[index];
    const int32_t w = scene.size.width, h = scene.size.height;
    const int32_t number = firstNumber + 2 * index, twinNumber = number + 1;
    std::uniform_int_distribution<int> share(0, 1), value(1, 255);
    std::vector<uint8_t> art(size_t(4 * w) * 2 * h);
    for (uint8_t& pixel : art) pixel = share(random) != 0 ? 0 : static_cast<uint8_t>(value(random));
    for (const int32_t n : {number, twinNumber}) {
        standIn::addPicture(n, 4 * w, h, 4 * w, h);
        run(standIn::makeComment("hvx_create_sprite_sheet", {double(n), double(w), double(h)}));
        standIn::setPixels(sheetTable.at(n).sheetImage, art);
    }
    scene.picture = standIn::picture(number);
    scene.twin = standIn::picture(twinNumber);
    scene.nextFrame = standIn::makeComment("hvx_next_frame", {double(number)});
    scene.twinNextFrame = standIn::makeComment("hvx_next_frame", {double(twinNumber)});
    const double variable = firstVariable + 5 * index;
    scene.saveState = standIn::makeComment("hvx_save_state", {double(number), variable});
    scene.restoreState = standIn::makeComment("hvx_restore_state", {double(number), variable});
    run(scene.nextFrame);
    run(scene.saveState);
    if (currentSheet(scene.picture) == nullptr || !standIn::messageBoxes().empty()) {
        std::fprintf(stderr, "evidence bench: the scene could not be made\n");
        std::exit(1);
    }
    scene.frameBytes.assign(size_t(w) * h, 1);
    scene.frameCopy.resize(scene.frameBytes.size());
    return scene;
}

// Made at the first round, when the bench program has installed the stand-in
// host and loaded the module.
std::vector<SizeScene>& scenes() {
    static std::vector<SizeScene> made;
    if (made.empty()) {
        standIn::setVariables(5 * int32_t(std::size(frameSizes)));
        std::mt19937 random(20261219);
        for (int index = 0; index < int(std::size(frameSizes)); ++index) made.push_back(makeScene(index, random));
    }
    return made;
}

// What "hvx_next_frame" does with the checks left out, through the same
// public functions: the lookup of the command and of the picture, the
// sheet's entry, the move along the row and the draw of the cell.
void stepWithoutChecks(const ParsedComment* comment) {
    const CommentName& name = comment->name;
    const Command* command = findCommand(name);
    benchmark::DoNotOptimize(command);
    Picture* picture = lookUpPicture(integerParameter(comment, 0));
    const auto entry = sheetTable.find(picture->number);
    SpriteSheet& sheet = entry->second;
    const int64_t sheetWidth = sheet.sheetImage->width;
    sheet.cellX = static_cast<int32_t>((int64_t{sheet.frameWidth} + sheet.cellX) % sheetWidth);
    drawCell(picture->image, sheet.sheetImage, Cell{sheet.cellX, sheet.cellY, sheet.frameWidth, sheet.frameHeight},
             sheet.mirrored);
    standIn::clearCalls();
}

// ------------------------------------------------------------ rounds

struct Variant {
    std::string name;  // case/variant
    std::function<void()> body;
    int64_t iterations = 1;
    std::vector<double> times = {};  // microseconds per iteration, one per repetition
};

std::vector<Variant> variants() {
    std::vector<Variant> list;
    for (SizeScene& scene : scenes()) {
        const std::string at = sizeName(scene.size);
        SizeScene* s = &scene;
        list.push_back({"hvx_next_frame/" + at + "/step", [s] { run(s->nextFrame); }});
        list.push_back({"hvx_next_frame/" + at + "/without checks", [s] { stepWithoutChecks(s->twinNextFrame); }});
        const auto walk = [s] {
            const SpriteSheet& sheet = sheetTable.at(s->twin->number);
            const Image* sheetImage = sheet.sheetImage;
            const int32_t w = s->size.width, h = s->size.height;
            s->cell = (s->cell + 1) % (sheetImage->width / w);
            const uint8_t* from = sheetImage->pixels + size_t(s->cell) * w;
            copyRowsFloor(s->twin->image->pixels, w, from, sheetImage->width, size_t(w), h);
        };
        list.push_back({"hvx_next_frame/" + at + "/cell walk", walk});
        // What the step must at least do: read both of the picture's images,
        // the second first as the check does, then walk the cell into the
        // first.
        list.push_back({"hvx_next_frame/" + at + "/reads and walk", [s, walk] {
                            for (const Image* image : {s->twin->secondaryImage, s->twin->image}) {
                                readFloor(image->pixels, size_t(image->width) * size_t(image->height));
                            }
                            walk();
                        }});
        list.push_back({"hvx_next_frame/" + at + "/hvx_restore_state", [s] { run(s->restoreState); }});
        list.push_back({"fingerprint/" + at + "/pixelFingerprint",
                        [s] { benchmark::DoNotOptimize(pixelFingerprint(s->picture->image)); }});
        list.push_back({"fingerprint/" + at + "/memcpy", [s] {
                            std::memcpy(s->frameCopy.data(), s->frameBytes.data(), s->frameBytes.size());
                            benchmark::ClobberMemory();
                        }});
    }
    return list;
}

double batch(Variant& variant) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t k = 0; k < variant.iterations; ++k) {
        variant.body();
        benchmark::ClobberMemory();
    }
    const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / double(variant.iterations);
}

using Medians = std::map<std::string, double>;
std::vector<Medians> rounds;

// As pixelBench's defaults: 15 repetitions of at least 10 ms each.
constexpr int repetitions = 15;
constexpr double batchMicroseconds = 10000;

void runRound(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<Variant> list = variants();
        for (Variant& variant : list) {
            // Warms the caches and finds how many iterations fill a batch.
            for (double perIteration = batch(variant); perIteration * variant.iterations < batchMicroseconds;
                 perIteration = batch(variant)) {
                variant.iterations = std::max<int64_t>(
                    2 * variant.iterations, int64_t(1.2 * batchMicroseconds / std::max(perIteration, 1e-3)));
            }
        }
        std::mt19937 random(static_cast<unsigned>(20261219 + rounds.size()));
        std::vector<size_t> order(list.size());
        std::iota(order.begin(), order.end(), size_t(0));
        for (int repetition = 0; repetition < repetitions; ++repetition) {
            std::shuffle(order.begin(), order.end(), random);
            for (const size_t k : order) list[k].times.push_back(batch(list[k]));
        }
        Medians medians;
        for (Variant& variant : list) {
            std::nth_element(variant.times.begin(), variant.times.begin() + repetitions / 2, variant.times.end());
            medians[variant.name] = variant.times[repetitions / 2];
            std::printf("evidence %-46s %10.3f us (median of %d)\n", variant.name.c_str(), medians[variant.name],
                        repetitions);
        }
        rounds.push_back(medians);
    }
}

// ------------------------------------------------------------ report

double median(const Medians& medians, const std::string& name) {
    const auto found = medians.find(name);
    return found == medians.end() ? -1.0 : found->second;
}

struct Ratio {
    std::string caseName, measured, floor;
};

const Ratio shown[] = {
    {"hvx_next_frame/640x480", "step", "reads and walk"},
    {"hvx_next_frame/640x480", "step", "cell walk"},
    {"hvx_next_frame/640x480", "reads and walk", "cell walk"},
    {"hvx_next_frame/640x480", "without checks", "cell walk"},
    {"hvx_next_frame/64x64", "step", "without checks"},
    {"hvx_next_frame/64x64", "step", "cell walk"},
    {"hvx_next_frame/64x64", "hvx_restore_state", "step"},
    {"hvx_next_frame/640x480", "hvx_restore_state", "step"},
    {"fingerprint/64x64", "pixelFingerprint", "memcpy"},
    {"fingerprint/640x480", "pixelFingerprint", "memcpy"},
};

struct Goal {
    std::string text;
    Ratio ratio;
    double limit;
};

// At 640x480 the step is held to what it must at least do, read both images
// with the vectors its fingerprint reads with and walk the cell: the cell
// walk alone leaves the reads out, and where the images stay in a large L2
// the reads alone are most of a walk (docs/maintainers.md, Performance). The
// fingerprint multiplies every two bytes on top of the reads, which is work
// beyond the floor's as the mirrors' shuffles are, so the limit is theirs.
const Goal goals[] = {
    {"evidence: hvx_next_frame at 640x480 at most 1.5x reading both images and the cell walk",
     {"hvx_next_frame/640x480", "step", "reads and walk"}, 1.5},
    {"evidence: hvx_next_frame at 64x64 at most 2x the step without the checks",
     {"hvx_next_frame/64x64", "step", "without checks"}, 2.0},
};

double ratioIn(const Medians& medians, const Ratio& ratio) {
    const double measured = median(medians, ratio.caseName + "/" + ratio.measured);
    const double floor = median(medians, ratio.caseName + "/" + ratio.floor);
    return measured > 0 && floor > 0 ? measured / floor : -1.0;
}

std::string figures(const Ratio& ratio, double limit, size_t* missed) {
    std::string line;
    for (const Medians& medians : rounds) {
        const double value = ratioIn(medians, ratio);
        if (value < 0) continue;
        if (missed != nullptr && value > limit) ++*missed;
        char figure[32];
        std::snprintf(figure, sizeof figure, "%s%.2f", line.empty() ? "" : " / ", value);
        line += figure;
    }
    return line;
}

void report() {
    if (rounds.empty()) return;
    std::printf("\nEvidence, medians as ratios (round by round, measured in this run):\n");
    for (const Ratio& ratio : shown) {
        std::printf("%s %s: %sx %s\n", ratio.caseName.c_str(), ratio.measured.c_str(),
                    figures(ratio, 0, nullptr).c_str(), ratio.floor.c_str());
    }
    std::printf("\nEvidence goals; missed when missed in %zu of %zu rounds:\n", rounds.size() / 2 + 1,
                rounds.size());
    bool allMet = true;
    for (const Goal& goal : goals) {
        size_t missed = 0;
        const std::string line = figures(goal.ratio, goal.limit, &missed);
        const bool met = 2 * missed <= rounds.size();
        allMet = allMet && met;
        std::printf("%-74s %s (worst %sx)\n", goal.text.c_str(), met ? "met   " : "MISSED", line.c_str());
    }
    std::fflush(stdout);
    // After the program's own verdict, which stands when these goals are met.
    if (!allMet) std::_Exit(1);
}

bool registerRound() {
    // One run a round: the repetitions are this file's own.
    benchmark::RegisterBenchmark("evidence/round", runRound)->Iterations(1)->Repetitions(1)->Unit(
        benchmark::kMillisecond);
    // Runs when the program's main returns: its main is not this file's.
    std::atexit(report);
    return true;
}

[[maybe_unused]] const bool registered = registerRound();

}  // namespace
