// What keeping a flip entry's evidence costs a frame step: "hvx_next_frame"
// on a flipped sheet (the copy is fingerprinted before and after the draw)
// against the same step on the same sheet not flipped (one lookup in the
// table of tracked images, which holds the flipped picture's copies), and the
// fingerprint alone against a memcpy of the frame's bytes. Linked into the
// bench program; its benchmarks are registered with the others and run
// interleaved with them, and the ratios of medians are printed when the
// program ends.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/imageEvidence.h"
#include "plugin/exports.h"
#include "standInHost.h"

namespace {

struct FrameSize {
    int32_t width, height;
};

const FrameSize frameSizes[] = {{64, 64}, {640, 480}};

// Two pictures per frame size, each a sheet four frames wide; the first is
// flipped after its sheet is made. Made at the first run, when the bench
// program has installed the stand-in host and loaded the module.
struct Scene {
    ParsedComment* flippedStep = nullptr;
    ParsedComment* plainStep = nullptr;
    const Image* flippedFrame = nullptr;
    std::vector<uint8_t> frameBytes, frameCopy;
};

std::map<int, Scene> scenes;

void step(const ParsedComment* comment) {
    onComment(nullptr, comment);
    standIn::clearCalls();  // the stand-in logs every host call
}

Scene& sceneFor(int index) {
    Scene& scene = scenes[index];
    if (scene.flippedStep != nullptr) return scene;
    const FrameSize size = frameSizes[index];
    const double flipped = 9001 + 2 * index, plain = flipped + 1;
    for (const double number : {flipped, plain}) {
        standIn::addPicture(static_cast<int32_t>(number), 4 * size.width, size.height, 4 * size.width, size.height);
        step(standIn::makeComment("hvx_create_sprite_sheet", {number, double(size.width), double(size.height)}));
    }
    step(standIn::makeComment("hvx_flip_picture", {flipped}));
    scene.flippedStep = standIn::makeComment("hvx_next_frame", {flipped});
    scene.plainStep = standIn::makeComment("hvx_next_frame", {plain});
    scene.flippedFrame = standIn::picture(static_cast<int32_t>(flipped))->image;
    if (!standIn::madeByPlugin(scene.flippedFrame) || !standIn::messageBoxes().empty()) {
        std::fprintf(stderr, "flip evidence bench: the scene could not be made\n");
        std::exit(1);
    }
    scene.frameBytes.assign(size_t(size.width) * size.height, 1);
    scene.frameCopy.resize(scene.frameBytes.size());
    return scene;
}

// Each variant's time per iteration in every run, for the ratios at the end.
std::map<std::string, std::vector<double>> timings;

template <class Function>
void addVariant(const std::string& name, int index, Function function) {
    benchmark::RegisterBenchmark(("flip evidence/" + name).c_str(), [name, index, function](benchmark::State& state) {
        Scene& scene = sceneFor(index);
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            function(scene);
            benchmark::ClobberMemory();
        }
        const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
        if (state.iterations() > 0) timings[name].push_back(elapsed.count() / double(state.iterations()));
    })->Unit(benchmark::kMicrosecond);
}

double median(const std::string& name) {
    const auto found = timings.find(name);
    if (found == timings.end() || found->second.empty()) return -1.0;
    std::vector<double> values = found->second;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void printRatios() {
    bool any = false;
    for (size_t index = 0; index < std::size(frameSizes); ++index) {
        const FrameSize size = frameSizes[index];
        const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
        const double flipped = median("hvx_next_frame flipped/" + at), plain = median("hvx_next_frame/" + at);
        const double fingerprint = median("imageFingerprint/" + at), copy = median("memcpy/" + at);
        if (flipped > 0 && plain > 0) {
            if (!any) std::printf("\nFlip evidence, medians as ratios (measured in this run):\n");
            any = true;
            std::printf("hvx_next_frame on a flipped sheet/%s: %.2fx the step not flipped\n", at.c_str(),
                        flipped / plain);
        }
        if (fingerprint > 0 && copy > 0) {
            if (!any) std::printf("\nFlip evidence, medians as ratios (measured in this run):\n");
            any = true;
            std::printf("imageFingerprint/%s: %.2fx memcpy of the frame\n", at.c_str(), fingerprint / copy);
        }
    }
}

bool registerCases() {
    for (int index = 0; index < static_cast<int>(std::size(frameSizes)); ++index) {
        const FrameSize size = frameSizes[index];
        const std::string at = std::to_string(size.width) + "x" + std::to_string(size.height);
        addVariant("hvx_next_frame flipped/" + at, index, [](Scene& scene) { step(scene.flippedStep); });
        addVariant("hvx_next_frame/" + at, index, [](Scene& scene) { step(scene.plainStep); });
        addVariant("imageFingerprint/" + at, index, [](Scene& scene) {
            benchmark::DoNotOptimize(imageFingerprint(scene.flippedFrame));
        });
        addVariant("memcpy/" + at, index, [](Scene& scene) {
            std::memcpy(scene.frameCopy.data(), scene.frameBytes.data(), scene.frameBytes.size());
        });
    }
    // After the bench program's own table: its main is not this file's.
    std::atexit(printRatios);
    return true;
}

[[maybe_unused]] const bool registered = registerCases();

}  // namespace
