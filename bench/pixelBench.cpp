// The pixel work of the plugin timed next to the memory-bound operation that
// bounds it (memcpy or memset of the same bytes) and next to the plain
// per-byte loop, and the comment dispatcher next to a plain call, all in one
// run. Each case's variants share their buffers, so they run under the same
// cache conditions; every variant runs in several repetitions, interleaved at
// random, and the table at the end gives ratios of medians, not absolute
// times. Each goal is checked against the floor its operation cannot beat;
// the program exits with 1 when one is missed.

#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "commandNames.h"
#include "pixels/imageOps.h"
#include "pixels/pixelKernels.h"
#include "plugin/dispatcher.h"
#include "plugin/exports.h"
#include "plugin/lifecycle.h"
#include "sheets/sheetTable.h"
#include "standInHost.h"

namespace {

struct Size {
    int32_t width, height;
};

const Size sizes[] = {{32, 32}, {33, 33}, {64, 64}, {100, 100}, {256, 256}, {640, 480}, {2048, 2048}};
const Size frameSizes[] = {{32, 32}, {64, 64}, {640, 480}};

std::string sizeName(Size size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// An image the benchmark owns, outside the stand-in host: the kernels need
// only its pixels and size.
struct OwnedImage {
    std::vector<uint8_t> pixels;
    Image image{};

    OwnedImage(int32_t width, int32_t height) : pixels(size_t(width) * height) {
        image.pixels = pixels.data();
        image.width = width;
        image.height = height;
    }
};

// Pixels of which about `percent` in 100 are 0 and the rest 1..255.
void fillRandom(std::vector<uint8_t>& pixels, int percent, std::mt19937& random) {
    std::uniform_int_distribution<int> share(0, 99), value(1, 255);
    for (uint8_t& p : pixels) p = share(random) < percent ? 0 : static_cast<uint8_t>(value(random));
}

// ------------------------------------------------------------ cases

// One case: a name and the functions of its variants, all working on the
// same data. Variant names: "kernel", the baseline ("memcpy", "memset" or
// "plain call") and "naive".
struct Case {
    std::string name;
    std::string baseline;
    std::string extra = {};    // a further variant, also shown against the baseline
    std::string heading = {};  // printed above the case's line: what is timed
};
std::vector<Case> cases;

template <class Function>
void addVariant(const std::string& caseName, const std::string& variant, Function function,
                benchmark::TimeUnit unit = benchmark::kMicrosecond) {
    benchmark::RegisterBenchmark((caseName + "/" + variant).c_str(), [function](benchmark::State& state) {
        for (auto _ : state) {
            function();
            benchmark::ClobberMemory();
        }
    })->Unit(unit);
}

void addClearCases() {
    for (const Size size : sizes) {
        const std::string name = "clearImage/" + sizeName(size);
        auto image = std::make_shared<OwnedImage>(size.width, size.height);
        const size_t bytes = image->pixels.size();
        addVariant(name, "kernel", [image] { clearImage(&image->image); });
        addVariant(name, "memset", [image, bytes] { std::memset(image->pixels.data(), 0, bytes); });
        addVariant(name, "naive", [image, bytes] { zeroBytesPlain(image->pixels.data(), bytes); });
        cases.push_back({name, "memset"});
    }
}

// The rectangle goes to (1, 1) of a destination 3 wider and 2 taller, so its
// rows start at every alignment, and comes from (1, 0) of its source. Sources
// rotate through about 256 KiB of data (at least one image), more random
// decisions than a branch predictor holds.
struct DrawData {
    std::vector<std::unique_ptr<OwnedImage>> sources;
    OwnedImage destination;
    size_t next = 0;

    DrawData(Size size, int percent, std::mt19937& random) : destination(size.width + 3, size.height + 2) {
        const size_t pool = std::max<size_t>(1, (size_t(256) << 10) / (size_t(size.width) * size.height));
        for (size_t k = 0; k < pool; ++k) {
            sources.push_back(std::make_unique<OwnedImage>(size.width + 1, size.height));
            fillRandom(sources.back()->pixels, percent, random);
        }
        fillRandom(destination.pixels, 0, random);
    }
    const Image* nextSource() {
        const Image* source = &sources[next]->image;
        next = next + 1 == sources.size() ? 0 : next + 1;
        return source;
    }
};

void addDrawCases(std::mt19937& random) {
    for (const Size size : sizes) {
        for (const int percent : {0, 50, 100}) {
            const std::string name = "drawImage/" + sizeName(size) + "/" + std::to_string(percent) + "%";
            auto data = std::make_shared<DrawData>(size, percent, random);
            const int32_t w = size.width, h = size.height;
            addVariant(name, "kernel", [data, w, h] {
                drawImage(&data->destination.image, 1, 1, data->nextSource(), 1, 0, w, h, 0);
            });
            addVariant(name, "memcpy", [data, w, h] {
                const Image* source = data->nextSource();
                const int32_t toStride = data->destination.image.width;
                uint8_t* to = data->destination.pixels.data() + toStride + 1;
                const uint8_t* from = source->pixels + 1;
                for (int32_t r = 0; r < h; ++r) std::memcpy(to + r * toStride, from + r * source->width, size_t(w));
            });
            addVariant(name, "naive", [data, w, h] {
                const Image* source = data->nextSource();
                const int32_t toStride = data->destination.image.width;
                blendRowsPlain(data->destination.pixels.data() + toStride + 1, toStride, source->pixels + 1,
                               source->width, w, h, 0);
            });
            // Where memory sets the pace: a pass over the same rows that loads
            // both blocks and stores the destination, and does nothing else.
            // drawImage cannot beat it, since a transparent pixel keeps the
            // destination's byte, which must be loaded; a copy only stores
            // there. The widths it runs at are whole vectors.
            if (w % 16 == 0 && size_t(w) * h >= size_t(640) * 480) {
                addVariant(name, "readBoth", [data, w, h] {
                    const Image* source = data->nextSource();
                    const int32_t toStride = data->destination.image.width;
                    uint8_t* to = data->destination.pixels.data() + toStride + 1;
                    const uint8_t* from = source->pixels + 1;
                    for (int32_t r = 0; r < h; ++r, to += toStride, from += source->width) {
                        for (int32_t i = 0; i < w; i += 16) {
                            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
                            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to + i));
                            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(s, d));
                        }
                    }
                });
                cases.push_back({name, "memcpy", "readBoth"});
            } else {
                cases.push_back({name, "memcpy"});
            }
        }
    }
}

// The mirroring loop of mirroredCopy (making the copy is the host's work).
void addMirrorCases(std::mt19937& random) {
    for (const Size size : sizes) {
        const std::string name = "mirroredCopy/" + sizeName(size);
        auto source = std::make_shared<OwnedImage>(size.width, size.height);
        auto copy = std::make_shared<OwnedImage>(size.width, size.height);
        fillRandom(source->pixels, 50, random);
        const int32_t w = size.width, h = size.height;
        addVariant(name, "kernel", [source, copy, w, h] { mirrorRows(copy->pixels.data(), source->pixels.data(), w, h); });
        addVariant(name, "memcpy", [source, copy] {
            std::memcpy(copy->pixels.data(), source->pixels.data(), source->pixels.size());
        });
        addVariant(name, "naive", [source, copy, w, h] {
            mirrorRowsPlain(copy->pixels.data(), source->pixels.data(), w, h);
        });
        cases.push_back({name, "memcpy"});
    }
}

// The top-to-bottom copy behind upsideDownCopy, and both mirrors in place, on
// one image, each next to a memcpy of the image.
void addTurnCases(std::mt19937& random) {
    using Copy = void (*)(uint8_t*, const uint8_t*, int32_t, int32_t);
    using InPlace = void (*)(uint8_t*, int32_t, int32_t);
    struct Turn {
        const char* name;
        Copy copy, copyPlain;
        InPlace inPlace, inPlacePlain;
    };
    const Turn turns[] = {
        {"upsideDownCopy", reverseRowOrder, reverseRowOrderPlain, nullptr, nullptr},
        {"mirrorInPlace", nullptr, nullptr, mirrorRowsInPlace, mirrorRowsInPlacePlain},
        {"turnUpsideDownInPlace", nullptr, nullptr, reverseRowOrderInPlace, reverseRowOrderInPlacePlain},
    };
    for (const Turn& turn : turns) {
        for (const Size size : sizes) {
            const std::string name = std::string(turn.name) + "/" + sizeName(size);
            auto source = std::make_shared<OwnedImage>(size.width, size.height);
            auto copy = std::make_shared<OwnedImage>(size.width, size.height);
            fillRandom(source->pixels, 50, random);
            const int32_t w = size.width, h = size.height;
            if (turn.copy != nullptr) {
                addVariant(name, "kernel", [source, copy, w, h, kernel = turn.copy] {
                    kernel(copy->pixels.data(), source->pixels.data(), w, h);
                });
                addVariant(name, "naive", [source, copy, w, h, plain = turn.copyPlain] {
                    plain(copy->pixels.data(), source->pixels.data(), w, h);
                });
            } else {
                addVariant(name, "kernel", [source, w, h, kernel = turn.inPlace] {
                    kernel(source->pixels.data(), w, h);
                });
                addVariant(name, "naive", [source, w, h, plain = turn.inPlacePlain] {
                    plain(source->pixels.data(), w, h);
                });
            }
            addVariant(name, "memcpy", [source, copy] {
                std::memcpy(copy->pixels.data(), source->pixels.data(), source->pixels.size());
            });
            cases.push_back({name, "memcpy"});
        }
    }
}

// The whole comment through onComment against the stand-in host: a sheet
// four frames wide and two high, half of its pixels index 0. The naive
// variant is the plain clear-then-draw of the same cell.
// The steps beside "hvx_next_frame", each timed against the same memcpy of
// one frame as its line, and against "hvx_next_frame" itself on the same
// sheet (the variant of that name).
const char* const otherSteps[] = {"hvx_previous_frame", "hvx_next_frame_in_sheet", "hvx_previous_frame_in_sheet"};

// Runs a step comment; the stand-in logs every host call, so the log is kept
// from growing.
std::function<void()> stepVariant(const ParsedComment* step) {
    return [step] {
        onComment(nullptr, step);
        standIn::clearCalls();
    };
}

void addFrameCases(std::mt19937& random) {
    standIn::install();
    loadModule();
    int32_t number = 1;
    for (const Size size : frameSizes) {
        const std::string name = "hvx_next_frame/" + sizeName(size);
        const int32_t w = size.width, h = size.height;
        Picture* picture = standIn::addPicture(number, 4 * w, h, 4 * w, h);
        onComment(nullptr, standIn::makeComment("hvx_create_sprite_sheet", {double(number), double(w), double(h)}));
        SpriteSheet& sheet = sheetTable.at(number);
        std::vector<uint8_t> art(size_t(sheet.sheetImage->width) * sheet.sheetImage->height);
        fillRandom(art, 50, random);
        standIn::setPixels(sheet.sheetImage, art);

        const std::function<void()> nextFrame = stepVariant(standIn::makeComment("hvx_next_frame", {double(number)}));
        addVariant(name, "kernel", nextFrame);
        // One frame's bytes into the picture's image, taken in turn from the
        // four frame-sized stretches of the sheet's first row of cells: the
        // same memory, from the same cache level, as the steps read.
        const SpriteSheet* entry = &sheet;
        auto turn = std::make_shared<int>(0);
        const auto frameCopy = [picture, entry, turn, w, h] {
            const size_t frameBytes = size_t(w) * h;
            std::memcpy(picture->image->pixels, entry->sheetImage->pixels + size_t(*turn) * frameBytes, frameBytes);
            *turn = (*turn + 1) % 4;
        };
        addVariant(name, "memcpy", frameCopy);
        // The cell's own rows, copied one by one as the step must: what the
        // sheet's layout alone costs, before any clearing or dispatch.
        addVariant(name, "cellRows", [picture, entry, w, h] {
            const Image* sheetImage = entry->sheetImage;
            const uint8_t* from = sheetImage->pixels + size_t(entry->cellY) * sheetImage->width + entry->cellX;
            for (int32_t r = 0; r < h; ++r) {
                std::memcpy(picture->image->pixels + size_t(r) * w, from + size_t(r) * sheetImage->width, size_t(w));
            }
        });
        addVariant(name, "naive", [picture, entry, w, h] {
            Image* image = picture->image;
            zeroBytesPlain(image->pixels, size_t(image->width) * image->height);
            const Image* sheetImage = entry->sheetImage;
            blendRowsPlain(image->pixels, image->width,
                           sheetImage->pixels + size_t(entry->cellY) * sheetImage->width + entry->cellX,
                           sheetImage->width, w, h, 0);
        });
        cases.push_back({name, "memcpy", "cellRows"});
        // The same step on the sheet played mirrored: mirroring is on for that
        // one step only, so that every other variant times the plain step.
        const std::string mirroredName = "hvx_next_frame mirrored/" + sizeName(size);
        addVariant(mirroredName, "kernel", [nextFrame, mirroring = &sheet] {
            mirroring->mirrored = true;
            nextFrame();
            mirroring->mirrored = false;
        });
        addVariant(mirroredName, "memcpy", frameCopy);
        addVariant(mirroredName, "hvx_next_frame", nextFrame);
        cases.push_back({mirroredName, "memcpy", "hvx_next_frame"});
        for (const char* other : otherSteps) {
            const std::string otherName = std::string(other) + "/" + sizeName(size);
            addVariant(otherName, "kernel", stepVariant(standIn::makeComment(other, {double(number)})));
            addVariant(otherName, "memcpy", frameCopy);
            addVariant(otherName, "hvx_next_frame", nextFrame);
            cases.push_back({otherName, "memcpy", "hvx_next_frame"});
        }
        ++number;
    }
}

// The dispatcher's lookup on its own, findCommand, against a plain call: an
// indirect call of an empty function of the same signature. Both are called
// through a pointer the compiler cannot see through, so the difference is the
// lookup's own work. Timing the lookup keeps the handlers out: what they do is
// the commands' cost, not the dispatcher's. onComment adds to it one direct
// call, one test and, for a command, the indirect call of its handler.
template <class Result, class... Arguments>
auto emptyFunctionLike(Result (*)(Arguments...)) -> Result (*)(Arguments...) {
    return [](Arguments...) -> Result { return Result{}; };
}

void addDispatchCases() {
    const size_t count = sizeof standIn::commandNames / sizeof standIn::commandNames[0];
    std::string nearMiss = standIn::commandNames[count - 1];
    nearMiss.back() = static_cast<char>(nearMiss.back() + 1);  // its last letter one off
    const struct {
        const char* name;
        std::string text;
    } comments[] = {
        {"foreign", "Show the door"},
        {"nearMiss", nearMiss},
        {"first", standIn::commandNames[0]},
        {"last", standIn::commandNames[count - 1]},
    };
    const std::string heading =
        "The lookup alone (findCommand, no handler run) against an indirect call of an empty function of its "
        "signature:";
    // Each variant copies the pointer and hides the copy from the optimiser,
    // so the call stays indirect and nothing about its target is known.
    auto callThrough = [](auto function, std::shared_ptr<ParsedComment> record) {
        return [function, record] {
            auto called = function;
            benchmark::DoNotOptimize(called);
            const Command* found = called(record->name);
            benchmark::DoNotOptimize(found);
        };
    };
    bool first = true;
    for (const auto& c : comments) {
        const std::string name = std::string("dispatch/") + c.name;
        auto record = std::make_shared<ParsedComment>();
        c.text.copy(record->name, c.text.size());
        addVariant(name, "kernel", callThrough(&findCommand, record), benchmark::kNanosecond);
        addVariant(name, "plain call", callThrough(emptyFunctionLike(&findCommand), record), benchmark::kNanosecond);
        cases.push_back({name, "plain call", {}, first ? heading : ""});
        first = false;
    }
}

// ------------------------------------------------------------ report

// Passes only the medians on to the console and keeps them for the table.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians;

    void ReportRuns(const std::vector<Run>& reports) override {
        std::vector<Run> shown;
        for (const Run& run : reports) {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
                shown.push_back(run);
            }
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
    }
};

// A goal: the ratio of one variant's median to that of the floor it is held
// to, for every case named, must stay within the limit.
struct Goal {
    const char* text;
    std::vector<std::string> caseNames;
    std::string measured, floor;
    double limit;
    enum Kind { atMost, below, atLeast } kind;
};

std::vector<Goal> goals() {
    using Names = std::vector<std::string>;
    auto named = [](const std::string& prefix, const Names& middles, const Names& suffixes = {""}) {
        Names names;
        for (const std::string& middle : middles) {
            for (const std::string& suffix : suffixes) names.push_back(prefix + middle + suffix);
        }
        return names;
    };
    auto draws = [&](const Names& sizeNames) { return named("drawImage/", sizeNames, {"/0%", "/50%", "/100%"}); };
    Names allSizes;
    for (const Size size : sizes) allSizes.push_back(sizeName(size));
    Names otherStepCases;
    for (const char* step : otherSteps) {
        for (const char* size : {"/64x64", "/640x480"}) otherStepCases.push_back(std::string(step) + size);
    }
    return {
        {"clearImage at 32x32 and 33x33 at most 1.2x memset (a call is the difference)",
         named("clearImage/", {"32x32", "33x33"}), "kernel", "memset", 1.2, Goal::atMost},
        {"clearImage from 64x64 at most 1.1x memset",
         named("clearImage/", {"64x64", "100x100", "256x256", "640x480", "2048x2048"}), "kernel", "memset", 1.1,
         Goal::atMost},
        {"drawImage at 640x480 at most 1.5x row memcpy", draws({"640x480"}), "kernel", "memcpy", 1.5, Goal::atMost},
        // At 2048 square loading the destination alone costs more than the
        // goal of 1.5x row memcpy left room for: readBoth is the floor there.
        {"drawImage at 2048x2048 at most 1.15x reading both blocks (readBoth)", draws({"2048x2048"}), "kernel",
         "readBoth", 1.15, Goal::atMost},
        {"drawImage at 256x256 at most 1.2x row memcpy", draws({"256x256"}), "kernel", "memcpy", 1.2, Goal::atMost},
        {"drawImage 32 to 100 wide below 1.0x row memcpy", draws({"32x32", "33x33", "64x64", "100x100"}), "kernel",
         "memcpy", 1.0, Goal::below},
        {"drawImage on 50% data at least 5x faster than the naive loop", named("drawImage/", allSizes, {"/50%"}),
         "naive", "kernel", 5.0, Goal::atLeast},
        {"mirroredCopy at 640x480 and larger at most 2x memcpy", named("mirroredCopy/", {"640x480", "2048x2048"}),
         "kernel", "memcpy", 2.0, Goal::atMost},
        {"mirroredCopy at 64x64 to 256x256 at most 3x memcpy",
         named("mirroredCopy/", {"64x64", "100x100", "256x256"}), "kernel", "memcpy", 3.0, Goal::atMost},
        {"hvx_next_frame at 640x480 at most 1.3x its cell's rows copied (cellRows)",
         {"hvx_next_frame/640x480"}, "kernel", "cellRows", 1.3, Goal::atMost},
        {"the other frame steps at 64x64 and 640x480 at most 1.2x hvx_next_frame",
         otherStepCases, "kernel", "hvx_next_frame", 1.2, Goal::atMost},
        {"the mirrored step at 64x64 and 640x480 at most 1.3x hvx_next_frame",
         {"hvx_next_frame mirrored/64x64", "hvx_next_frame mirrored/640x480"}, "kernel", "hvx_next_frame", 1.3,
         Goal::atMost},
        {"upsideDownCopy at 640x480 and larger at most 1.2x memcpy",
         named("upsideDownCopy/", {"640x480", "2048x2048"}), "kernel", "memcpy", 1.2, Goal::atMost},
        {"mirrorInPlace at 256x256 and larger at most 2x memcpy",
         named("mirrorInPlace/", {"256x256", "640x480", "2048x2048"}), "kernel", "memcpy", 2.0, Goal::atMost},
        {"turnUpsideDownInPlace at 256x256 and larger at most 2x memcpy",
         named("turnUpsideDownInPlace/", {"256x256", "640x480", "2048x2048"}), "kernel", "memcpy", 2.0,
         Goal::atMost},
        {"dispatch: every lookup at most 5x a plain call",
         named("dispatch/", {"foreign", "nearMiss", "first", "last"}), "kernel", "plain call", 5.0, Goal::atMost},
    };
}

// Prints every case's ratios and every goal's verdict; false when a goal is
// missed.
bool printTable(const std::map<std::string, double>& medians) {
    auto median = [&](const std::string& name) {
        const auto found = medians.find(name);
        return found == medians.end() ? -1.0 : found->second;
    };
    std::printf("\nMedians, as ratios (measured in this run):\n");
    for (const Case& c : cases) {
        const double kernel = median(c.name + "/kernel"), baseline = median(c.name + "/" + c.baseline);
        const double naive = median(c.name + "/naive");
        if (kernel <= 0 || baseline <= 0) continue;  // filtered out
        if (!c.heading.empty()) std::printf("%s\n", c.heading.c_str());
        std::printf("%s: %.2fx %s\n", c.name.c_str(), kernel / baseline, c.baseline.c_str());
        const double extra = c.extra.empty() ? -1.0 : median(c.name + "/" + c.extra);
        if (extra > 0) {
            std::printf("%s %s: %.2fx %s\n", c.name.c_str(), c.extra.c_str(), extra / baseline, c.baseline.c_str());
        }
        if (naive > 0) {
            std::printf("%s naive: %.2fx %s (kernel %.1fx faster)\n", c.name.c_str(), naive / baseline,
                        c.baseline.c_str(), naive / kernel);
        }
    }

    std::printf("\nGoals, each against the floor its operation cannot beat:\n");
    bool allMet = true;
    for (const Goal& goal : goals()) {
        std::string worstName;
        double worst = 0;
        bool any = false;
        for (const std::string& name : goal.caseNames) {
            const double measured = median(name + "/" + goal.measured), floor = median(name + "/" + goal.floor);
            if (measured <= 0 || floor <= 0) continue;  // filtered out
            const double ratio = measured / floor;
            const bool worse = goal.kind == Goal::atLeast ? ratio < worst : ratio > worst;
            if (!any || worse) {
                worst = ratio;
                worstName = name;
            }
            any = true;
        }
        if (!any) continue;
        const bool met = goal.kind == Goal::atMost  ? worst <= goal.limit
                         : goal.kind == Goal::below ? worst < goal.limit
                                                    : worst >= goal.limit;
        allMet = allMet && met;
        std::printf("%-76s %s (worst %.2fx, %s)\n", goal.text, met ? "met   " : "MISSED", worst, worstName.c_str());
    }
    return allMet;
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults first, so that flags given on the command line win.
    std::vector<char*> arguments{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=7", "--benchmark_min_time=0.02",
                              "--benchmark_enable_random_interleaving=true"};
    for (std::string& flag : defaults) arguments.push_back(flag.data());
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

    std::mt19937 random(20261218);
    addClearCases();
    addDrawCases(random);
    addMirrorCases(random);
    addTurnCases(random);
    addFrameCases(random);
    addDispatchCases();

    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool allMet = printTable(reporter.medians);
    benchmark::Shutdown();
    standIn::reset();
    return allMet ? 0 : 1;
}
