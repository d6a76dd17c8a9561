// The pixel work of the plugin timed next to a floor it cannot beat, the
// comment lookup next to a search by halves of the same names, all in the
// same run. Each pixel floor is a loop of our own on equal terms with the
// kernel: SSE2 vectors of the same width at the same addresses, built with
// the same flags (a block of stores, a block copy, a pass that reads both
// blocks, an in-place pass, a copy that walks the sheet's cells as the frame
// step does). glibc's memcpy and memset are timed too, as information only:
// they choose string moves, AVX2 or non-temporal stores by processor and
// size, which 32-bit SSE2 code cannot match, so a goal held to them measures
// the library more than the kernel.
//
// Each case's variants share their buffers, so they run under the same cache
// conditions; every variant runs in several repetitions, interleaved at
// random, and the tables at the end give ratios of medians. The whole set
// runs three times (rounds); a goal fails only when it is missed in two of
// the three, so one burst of load from elsewhere does not fail the program.
// It exits with 1 when a goal fails.

#include <benchmark/benchmark.h>
#include <emmintrin.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "commandNames.h"
#include "copyFloor.h"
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

// Bytes at a chosen distance into a 4 KiB page: the host's large images start
// at the same offset into their pages, which is where a store and a later load
// can look alike to the processor.
struct PageBuffer {
    uint8_t* base;
    uint8_t* data;
    size_t size;

    PageBuffer(size_t bytes, size_t pageOffset)
        : base(static_cast<uint8_t*>(std::aligned_alloc(4096, (bytes + pageOffset + 4095) / 4096 * 4096 + 4096))),
          data(base + pageOffset),
          size(bytes) {
        std::memset(data, 1, bytes);
    }
    ~PageBuffer() { std::free(base); }
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
};

// An image the benchmark owns, outside the stand-in host: the kernels need
// only its pixels and size. Pixels start 16 bytes into a page, as the large
// blocks of a heap do.
struct OwnedImage {
    PageBuffer buffer;
    Image image{};

    OwnedImage(int32_t width, int32_t height, size_t pageOffset = 16) : buffer(size_t(width) * height, pageOffset) {
        image.pixels = buffer.data;
        image.width = width;
        image.height = height;
    }
    uint8_t* pixels() { return buffer.data; }
    size_t size() const { return buffer.size; }
};

// Pixels of which about `percent` in 100 are 0 and the rest 1..255.
void fillRandom(uint8_t* pixels, size_t count, int percent, std::mt19937& random) {
    std::uniform_int_distribution<int> share(0, 99), value(1, 255);
    for (size_t i = 0; i < count; ++i) pixels[i] = share(random) < percent ? 0 : static_cast<uint8_t>(value(random));
}

// ------------------------------------------------------------ floors
// Our own SSE2 loops, unaligned vectors of 16 bytes as the kernels use, the
// row's last vector overlapping the one before it as in the kernels. GCC does
// not see these as copies it could hand to the library: each vector is
// passed through an opaque register move first (copyFloor.h).

using benchFloor::copyRowsFloor;
using benchFloor::load16;
using benchFloor::opaque;
using benchFloor::store16;


// count >= 16 bytes zeroed, four vectors a turn: what clearImage's library
// call must at least match. Called, as the kernel is.
[[gnu::noinline]] void storesFloor(uint8_t* to, size_t count) {
    const __m128i zero = opaque(_mm_setzero_si128());
    const size_t last = count - 16;
    size_t i = 0;
    for (; i + 64 <= last; i += 64) {
        store16(to + i, zero);
        store16(to + i + 16, zero);
        store16(to + i + 32, zero);
        store16(to + i + 48, zero);
    }
    for (; i < last; i += 16) store16(to + i, zero);
    store16(to + last, zero);
}

// Rows of width >= 16 bytes: both blocks loaded, the destination stored, with
// one logic operation in between, the width kept out of the loop.
void readBothFloor(uint8_t* to, ptrdiff_t toStride, const uint8_t* from, ptrdiff_t fromStride, size_t width,
                   int32_t height) {
    const size_t last = width - 16;
    for (int32_t r = 0; r < height; ++r, to += toStride, from += fromStride) {
        const __m128i tail = _mm_or_si128(load16(from + last), load16(to + last));
        for (size_t i = 0; i < last; i += 16) store16(to + i, _mm_or_si128(load16(from + i), load16(to + i)));
        store16(to + last, tail);
    }
}

// Each row of width >= 32 bytes: blocks from both ends exchanged, no
// reversal, as a mirror in place walks it.
void inPlaceFloor(uint8_t* pixels, size_t width, int32_t height) {
    for (int32_t r = 0; r < height; ++r, pixels += width) {
        size_t i = 0, j = width;
        for (; j - i >= 32; i += 16, j -= 16) {
            const __m128i front = load16(pixels + i), back = load16(pixels + j - 16);
            store16(pixels + i, opaque(back));
            store16(pixels + j - 16, opaque(front));
        }
    }
}

// ------------------------------------------------------------ cases

// One case: its name, the floor its goal is held to, and further variants
// shown against the floor as information.
struct Case {
    std::string name;
    std::string floor;
    std::vector<std::string> information = {};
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

// The tables this processor can run, each kernel once: a table whose entry is
// the same function as an earlier table's adds no variant. The variant is
// named after the table.
template <class Entry, class Register>
void eachTable(Entry PixelKernels::*entry, Register add) {
    std::vector<Entry> seen;
    for (const PixelKernels* kernels : runnableKernels()) {
        const Entry function = kernels->*entry;
        if (std::find(seen.begin(), seen.end(), function) != seen.end()) continue;
        seen.push_back(function);
        add(std::string(kernels->name), function);
    }
}

// The names of the table variants the goals check.
const char* const tableNames[] = {"SSE2", "SSSE3"};

// clearImage is the library's memset reached through the table. It is held to
// our own SSE2 stores, which any library's memset should match: a memset
// slower than 16-byte stores, or a loop of our own in its place, misses it.
void addClearCases() {
    for (const Size size : sizes) {
        const std::string name = "clearImage/" + sizeName(size);
        auto image = std::make_shared<OwnedImage>(size.width, size.height);
        const size_t bytes = image->size();
        eachTable(&PixelKernels::zeroBytes, [&](const std::string& table, auto zero) {
            addVariant(name, table, [image, bytes, zero] { zero(image->pixels(), bytes); });
        });
        addVariant(name, "SSE2 stores", [image, bytes] { storesFloor(image->pixels(), bytes); });
        addVariant(name, "memset", [image, bytes] { std::memset(image->pixels(), 0, bytes); });
        addVariant(name, "naive", [image, bytes] { kernelsPlain.zeroBytes(image->pixels(), bytes); });
        cases.push_back({name, "SSE2 stores", {"memset"}});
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
            fillRandom(sources.back()->pixels(), sources.back()->size(), percent, random);
        }
        fillRandom(destination.pixels(), destination.size(), 0, random);
    }
    const Image* nextSource() {
        const Image* source = &sources[next]->image;
        next = next + 1 == sources.size() ? 0 : next + 1;
        return source;
    }
};

// The blend of drawImage for every table, on the rows the operation passes
// it, next to reading both blocks, a row memcpy and the plain loop.
void addDrawCases(std::mt19937& random) {
    for (const Size size : sizes) {
        for (const int percent : {0, 50, 100}) {
            const std::string name = "drawImage/" + sizeName(size) + "/" + std::to_string(percent) + "%";
            auto data = std::make_shared<DrawData>(size, percent, random);
            const int32_t w = size.width, h = size.height;
            // Where the rectangle and its source start, and their strides.
            auto rows = [data](auto body) {
                return [data, body] {
                    const Image* source = data->nextSource();
                    const int32_t toStride = data->destination.image.width;
                    body(data->destination.pixels() + toStride + 1, toStride, source->pixels + 1, source->width);
                };
            };
            eachTable(&PixelKernels::blendRows, [&](const std::string& table, auto blend) {
                addVariant(name, table, rows([blend, w, h](uint8_t* to, ptrdiff_t toStride, const uint8_t* from,
                                                            ptrdiff_t fromStride) {
                               blend(to, toStride, from, fromStride, w, h);
                           }));
            });
            addVariant(name, "readBoth", rows([w, h](uint8_t* to, ptrdiff_t toStride, const uint8_t* from,
                                                     ptrdiff_t fromStride) {
                           readBothFloor(to, toStride, from, fromStride, size_t(w), h);
                       }));
            addVariant(name, "memcpy", rows([w, h](uint8_t* to, ptrdiff_t toStride, const uint8_t* from,
                                                   ptrdiff_t fromStride) {
                           for (int32_t r = 0; r < h; ++r) std::memcpy(to + r * toStride, from + r * fromStride, size_t(w));
                       }));
            addVariant(name, "naive", rows([w, h](uint8_t* to, ptrdiff_t toStride, const uint8_t* from,
                                                  ptrdiff_t fromStride) {
                           kernelsPlain.blendRows(to, toStride, from, fromStride, w, h);
                       }));
            cases.push_back({name, "readBoth", {"memcpy"}});
        }
    }
}

// The copies of mirroredCopy and upsideDownCopy (making the image is the
// host's work) for every table, next to an SSE2 copy of the same rows, the
// two blocks the same distance into their pages. The mirrored copy also runs
// with the copy half a page further on ("apart"), where a pattern that
// relies on the two lining up would show.
void addCopyCases(std::mt19937& random) {
    using Copy = void (*)(uint8_t*, const uint8_t*, int32_t, int32_t);
    struct Kind {
        const char* name;
        Copy PixelKernels::*entry;
    };
    const Kind kinds[] = {{"mirroredCopy", &PixelKernels::mirrorRows}, {"upsideDownCopy", &PixelKernels::upsideDownRows}};
    for (const Kind& kind : kinds) {
        for (const Size size : sizes) {
            for (const size_t copyOffset : {size_t(16), size_t(2048 + 16)}) {
                const bool apart = copyOffset != 16;
                if (apart && (kind.entry != &PixelKernels::mirrorRows || size.width < 256)) continue;
                const std::string name = std::string(kind.name) + "/" + sizeName(size) + (apart ? "/apart" : "");
                auto source = std::make_shared<OwnedImage>(size.width, size.height);
                auto copy = std::make_shared<OwnedImage>(size.width, size.height, copyOffset);
                fillRandom(source->pixels(), source->size(), 50, random);
                const int32_t w = size.width, h = size.height;
                eachTable(kind.entry, [&](const std::string& table, Copy kernel) {
                    addVariant(name, table, [source, copy, w, h, kernel] { kernel(copy->pixels(), source->pixels(), w, h); });
                });
                addVariant(name, "SSE2 copy", [source, copy, w, h] {
                    copyRowsFloor(copy->pixels(), w, source->pixels(), w, size_t(w), h);
                });
                addVariant(name, "memcpy", [source, copy] { std::memcpy(copy->pixels(), source->pixels(), source->size()); });
                addVariant(name, "naive", [source, copy, w, h, plain = kernelsPlain.*kind.entry] {
                    plain(copy->pixels(), source->pixels(), w, h);
                });
                if (kind.entry != &PixelKernels::upsideDownRows) {
                    cases.push_back({name, "SSE2 copy", {"memcpy"}});
                    continue;
                }
                // The SSE2 copy of the same rows in the same order, the source
                // read from its last row up: the loads and stores then meet
                // at the same offsets into their pages as the kernel's do,
                // which the copy forwards never has them do.
                addVariant(name, "SSE2 copy upwards", [source, copy, w, h] {
                    copyRowsFloor(copy->pixels(), w, source->pixels() + size_t(h - 1) * size_t(w), -ptrdiff_t(w),
                                  size_t(w), h);
                });
                cases.push_back({name, "SSE2 copy upwards", {"SSE2 copy", "memcpy"}});
            }
        }
    }
}

// Both in-place kernels for every table, next to the in-place pass.
void addInPlaceCases(std::mt19937& random) {
    using InPlace = void (*)(uint8_t*, int32_t, int32_t);
    struct Kind {
        const char* name;
        InPlace PixelKernels::*entry;
    };
    const Kind kinds[] = {{"mirrorInPlace", &PixelKernels::mirrorInPlace},
                          {"upsideDownInPlace", &PixelKernels::upsideDownInPlace}};
    for (const Kind& kind : kinds) {
        for (const Size size : sizes) {
            const std::string name = std::string(kind.name) + "/" + sizeName(size);
            auto image = std::make_shared<OwnedImage>(size.width, size.height);
            auto copy = std::make_shared<OwnedImage>(size.width, size.height);
            fillRandom(image->pixels(), image->size(), 50, random);
            const int32_t w = size.width, h = size.height;
            eachTable(kind.entry, [&](const std::string& table, InPlace kernel) {
                addVariant(name, table, [image, w, h, kernel] { kernel(image->pixels(), w, h); });
            });
            addVariant(name, "in-place pass", [image, w, h] { inPlaceFloor(image->pixels(), size_t(w), h); });
            addVariant(name, "memcpy", [image, copy] { std::memcpy(copy->pixels(), image->pixels(), image->size()); });
            addVariant(name, "naive", [image, w, h, plain = kernelsPlain.*kind.entry] { plain(image->pixels(), w, h); });
            cases.push_back({name, "in-place pass", {"memcpy"}});
        }
    }
}

// The whole comment through onComment against the stand-in host: a sheet
// of four frames in a row, half of its pixels index 0. The floor copies the
// rows of the cell the step shows, with the SSE2 copy, walking the cells of
// the sheet's row as "hvx_next_frame" does, so that it reads the same memory
// from the same cache level: at 640x480 the four cells do not fit in a
// 1 MiB L2.
// The steps beside "hvx_next_frame", and the mirrored step, are each timed
// against "hvx_next_frame" itself on the same sheet.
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
        standIn::addPicture(number, 4 * w, h, 4 * w, h);
        onComment(nullptr, standIn::makeComment("hvx_create_sprite_sheet", {double(number), double(w), double(h)}));
        SpriteSheet& sheet = sheetTable.at(number);
        std::vector<uint8_t> art(size_t(sheet.sheetImage->width) * sheet.sheetImage->height);
        fillRandom(art.data(), art.size(), 50, random);
        standIn::setPixels(sheet.sheetImage, art);

        const std::function<void()> nextFrame = stepVariant(standIn::makeComment("hvx_next_frame", {double(number)}));
        addVariant(name, "kernel", nextFrame);
        const SpriteSheet* entry = &sheet;
        // The floors write into an image of the frame's size of their own: a
        // write into the picture's image that the evidence did not see would
        // leave the sheet stale, and the step would drop it.
        auto frame = std::make_shared<OwnedImage>(w, h);
        auto cell = std::make_shared<int32_t>(0);
        addVariant(name, "cell walk", [frame, entry, cell, w, h] {
            const Image* sheetImage = entry->sheetImage;
            *cell = (*cell + 1) % (sheetImage->width / w);
            const uint8_t* from = sheetImage->pixels + size_t(entry->cellY) * sheetImage->width + size_t(*cell) * w;
            copyRowsFloor(frame->pixels(), w, from, sheetImage->width, size_t(w), h);
        });
        // One frame's bytes into the picture's image by glibc, taken in turn
        // from the four frame-sized stretches of the sheet's first row.
        auto turn = std::make_shared<int>(0);
        addVariant(name, "memcpy", [frame, entry, turn, w, h] {
            const size_t frameBytes = size_t(w) * h;
            std::memcpy(frame->pixels(), entry->sheetImage->pixels + size_t(*turn) * frameBytes, frameBytes);
            *turn = (*turn + 1) % 4;
        });
        addVariant(name, "naive", [frame, entry, w, h] {
            Image* image = &frame->image;
            kernelsPlain.zeroBytes(image->pixels, size_t(image->width) * image->height);
            const Image* sheetImage = entry->sheetImage;
            kernelsPlain.blendRows(image->pixels, image->width,
                                   sheetImage->pixels + size_t(entry->cellY) * sheetImage->width + entry->cellX,
                                   sheetImage->width, w, h);
        });
        cases.push_back({name, "cell walk", {"memcpy"}});
        // The same step on the sheet played mirrored: mirroring is on for that
        // one step only, so that every other variant times the plain step.
        const std::string mirroredName = "hvx_next_frame mirrored/" + sizeName(size);
        addVariant(mirroredName, "kernel", [nextFrame, mirroring = &sheet] {
            mirroring->mirrored = true;
            nextFrame();
            mirroring->mirrored = false;
        });
        addVariant(mirroredName, "hvx_next_frame", nextFrame);
        cases.push_back({mirroredName, "hvx_next_frame"});
        for (const char* other : otherSteps) {
            const std::string otherName = std::string(other) + "/" + sizeName(size);
            addVariant(otherName, "kernel", stepVariant(standIn::makeComment(other, {double(number)})));
            addVariant(otherName, "hvx_next_frame", nextFrame);
            cases.push_back({otherName, "hvx_next_frame"});
        }
        ++number;
    }
}

// The dispatcher's lookup on its own, findCommand, against the same names
// sorted and searched by halves (the choice between the two rests on that
// comparison), and a foreign comment, which the lookup turns away at its
// first bytes, against a plain call: an indirect call of an empty function of
// the same signature. All are called through a pointer the compiler cannot
// see through. Timing the lookup keeps the handlers out: what they do is the
// commands' cost, not the dispatcher's. onComment adds to it one direct call,
// one test and, for a command, the indirect call of its handler.
template <class Result, class... Arguments>
auto emptyFunctionLike(Result (*)(Arguments...)) -> Result (*)(Arguments...) {
    return [](Arguments...) -> Result { return Result{}; };
}

// The floor of the lookup of a name: the dispatcher's names sorted once and
// searched by halves, the name read up to its terminator or the field's end,
// as findCommand reads it.
std::vector<const Command*> sortedCommands;

const Command* findBySortedHalves(const CommentName& field) {
    const std::string_view name(field, std::find(std::begin(field), std::end(field), '\0') - std::begin(field));
    const auto found = std::lower_bound(sortedCommands.begin(), sortedCommands.end(), name,
                                        [](const Command* command, std::string_view key) { return command->name < key; });
    return found != sortedCommands.end() && (*found)->name == name ? *found : nullptr;
}

void addDispatchCases() {
    for (const Command& command : commandTable()) sortedCommands.push_back(&command);
    std::sort(sortedCommands.begin(), sortedCommands.end(),
              [](const Command* a, const Command* b) { return a->name < b->name; });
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
        "signature (a foreign comment) or the names sorted and searched by halves:";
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
        addVariant(name, "sorted halves", callThrough(&findBySortedHalves, record), benchmark::kNanosecond);
        const bool foreign = c.text.compare(0, 4, "hvx_") != 0;
        cases.push_back({name, foreign ? "plain call" : "sorted halves", {foreign ? "sorted halves" : "plain call"},
                         first ? heading : ""});
        first = false;
    }
}

// ------------------------------------------------------------ report

// Passes only the medians on to the console and keeps them for the tables.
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

using Medians = std::map<std::string, double>;

double median(const Medians& medians, const std::string& name) {
    const auto found = medians.find(name);
    return found == medians.end() ? -1.0 : found->second;
}

// A goal: the ratio of the measured variants' medians (every table's, or
// the step's or lookup's "kernel") to that of the floor, for every case
// named, must stay within the limit.
struct Goal {
    std::string text;
    std::vector<std::string> caseNames;
    std::string floor;
    double limit;
    enum Kind { atMost, atLeast } kind = atMost;
    // For atLeast: the floor's median over the measured variant's, so that
    // "the naive loop at least 5x the kernel" reads as a speed-up.
    std::vector<std::string> measured = {"SSE2", "SSSE3", "kernel"};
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
    const Names fromSmall = {"64x64", "100x100", "256x256", "640x480", "2048x2048"};
    const Names fromMiddle = {"256x256", "640x480", "2048x2048"};
    Names allSizes;
    for (const Size size : sizes) allSizes.push_back(sizeName(size));
    auto otherStepsAt = [](const char* size) {
        Names names;
        for (const char* step : otherSteps) names.push_back(std::string(step) + "/" + size);
        return names;
    };
    Names lookups = named("dispatch/", {"nearMiss", "first", "last"});
    return {
        {"clearImage from 64x64 at most 1.25x the SSE2 stores", named("clearImage/", fromSmall), "SSE2 stores", 1.25},
        {"clearImage at 32x32 and 33x33 at most 2x the SSE2 stores (the call's cost)",
         named("clearImage/", {"32x32", "33x33"}), "SSE2 stores", 2.0},
        {"drawImage at 256x256 and 640x480 at most 1.3x readBoth", draws({"256x256", "640x480"}), "readBoth", 1.3},
        {"drawImage 32 to 100 wide at most 3.5x readBoth (the call's cost)",
         draws({"32x32", "33x33", "64x64", "100x100"}), "readBoth", 3.5},
        {"drawImage on 50% data at least 5x faster than the naive loop", named("drawImage/", allSizes, {"/50%"}),
         "naive", 5.0, Goal::atLeast},
        // The SSE2 table reverses 16 bytes with three shuffles and a byte
        // swap, whose cost differs by processor, and runs only where there is
        // no SSSE3: from 256x256 its mirrors are held to what they must beat,
        // the byte loop (their ratios to the floors are printed above).
        {"mirroredCopy (SSSE3) from 256x256 at most 1.5x the SSE2 copy",
         named("mirroredCopy/", fromMiddle, {"", "/apart"}), "SSE2 copy", 1.5, Goal::atMost, {"SSSE3"}},
        {"mirroredCopy (SSSE3) at 64x64 and 100x100 at most 2.5x the SSE2 copy",
         named("mirroredCopy/", {"64x64", "100x100"}), "SSE2 copy", 2.5, Goal::atMost, {"SSSE3"}},
        {"mirroredCopy (SSE2) from 256x256 at least 4x faster than the naive loop",
         named("mirroredCopy/", fromMiddle, {"", "/apart"}), "naive", 4.0, Goal::atLeast, {"SSE2"}},
        {"mirroredCopy (SSE2) at 64x64 and 100x100 at most 4x the SSE2 copy",
         named("mirroredCopy/", {"64x64", "100x100"}), "SSE2 copy", 4.0, Goal::atMost, {"SSE2"}},
        {"upsideDownCopy from 256x256 at most 1.5x the SSE2 copy of the same rows upwards",
         named("upsideDownCopy/", fromMiddle), "SSE2 copy upwards", 1.5},
        {"mirrorInPlace (SSSE3) from 256x256 at most 1.5x the in-place pass", named("mirrorInPlace/", fromMiddle),
         "in-place pass", 1.5, Goal::atMost, {"SSSE3"}},
        {"mirrorInPlace (SSE2) from 256x256 at least 4x faster than the naive loop",
         named("mirrorInPlace/", fromMiddle), "naive", 4.0, Goal::atLeast, {"SSE2"}},
        {"upsideDownInPlace from 256x256 at most 1.5x the in-place pass",
         named("upsideDownInPlace/", fromMiddle), "in-place pass", 1.5},
        // "hvx_next_frame" itself is held by the evidence's goals
        // (evidenceBench.cpp): every step checks both of the picture's images
        // before it draws, so it is held there, with the checks counted; its
        // ratio to the cell walk is printed above.
        // The other steps look up a later, longer name and work out their
        // cell in 64-bit arithmetic: at 64x64, where the redraw is half of a
        // step, that shows beside "hvx_next_frame" (docs/maintainers.md,
        // Performance). At 640x480 they and the mirrored step are reported,
        // not gated: both variants read a sheet larger than the L2 from an L3
        // that other processes share, and swing against each other by more
        // than the room a goal needs.
        {"the other frame steps at 64x64 at most 1.3x hvx_next_frame", otherStepsAt("64x64"), "hvx_next_frame", 1.3},
        {"the mirrored step at 64x64 at most 1.3x hvx_next_frame", {"hvx_next_frame mirrored/64x64"},
         "hvx_next_frame", 1.3},
        {"dispatch: a name not starting with hvx_ at most 3x a plain call", {"dispatch/foreign"}, "plain call", 3.0},
        {"dispatch: any other name at most 1.25x the sorted halves", lookups, "sorted halves", 1.25},
        // Frames by number.
        {"hvx_play_frames at 64x64 and 640x480 at most 1.2x hvx_next_frame",
         {"hvx_play_frames/64x64", "hvx_play_frames/640x480"}, "hvx_next_frame", 1.2},
    };
}

// The worst ratio of a goal in one round, and where; false when nothing of
// it was measured (filtered out).
struct Verdict {
    bool measured = false;
    double worst = 0;
    std::string where;
};

Verdict judge(const Goal& goal, const Medians& medians) {
    Verdict verdict;
    for (const std::string& name : goal.caseNames) {
        const double floor = median(medians, name + "/" + goal.floor);
        for (const std::string& variant : goal.measured) {
            const double measured = median(medians, name + "/" + variant);
            if (measured <= 0 || floor <= 0) continue;
            const double ratio = goal.kind == Goal::atLeast ? floor / measured : measured / floor;
            const bool worse = goal.kind == Goal::atLeast ? ratio < verdict.worst : ratio > verdict.worst;
            if (!verdict.measured || worse) {
                verdict.worst = ratio;
                verdict.where = name + "/" + variant;
            }
            verdict.measured = true;
        }
    }
    return verdict;
}

bool meets(const Goal& goal, const Verdict& verdict) {
    return goal.kind == Goal::atLeast ? verdict.worst >= goal.limit : verdict.worst <= goal.limit;
}

// Prints every case's ratios, round by round, and every goal's verdict;
// false when a goal is missed in more than half of the rounds.
bool printTables(const std::vector<Medians>& rounds) {
    std::printf("\nMedians, as ratios to the case's floor (round by round, measured in this run):\n");
    for (const Case& c : cases) {
        std::vector<std::string> variants;
        for (const char* table : tableNames) variants.push_back(table);
        variants.push_back("kernel");
        variants.insert(variants.end(), c.information.begin(), c.information.end());
        variants.push_back("naive");
        bool headed = false;
        for (const std::string& variant : variants) {
            std::string line;
            for (const Medians& medians : rounds) {
                const double value = median(medians, c.name + "/" + variant);
                const double floor = median(medians, c.name + "/" + c.floor);
                if (value <= 0 || floor <= 0) continue;
                char figure[32];
                std::snprintf(figure, sizeof figure, "%s%.2f", line.empty() ? "" : " / ", value / floor);
                line += figure;
            }
            if (line.empty()) continue;
            if (!headed && !c.heading.empty()) std::printf("%s\n", c.heading.c_str());
            headed = true;
            std::printf("%s %s: %sx %s\n", c.name.c_str(), variant.c_str(), line.c_str(), c.floor.c_str());
        }
    }

    std::printf("\nGoals, each held to its floor; missed when missed in %zu of %zu rounds:\n",
                rounds.size() / 2 + 1, rounds.size());
    bool allMet = true;
    for (const Goal& goal : goals()) {
        size_t missed = 0, measured = 0;
        std::string figures, worstWhere;
        for (const Medians& medians : rounds) {
            const Verdict verdict = judge(goal, medians);
            if (!verdict.measured) continue;
            ++measured;
            if (!meets(goal, verdict)) ++missed;
            char figure[32];
            std::snprintf(figure, sizeof figure, "%s%.2f", figures.empty() ? "" : " / ", verdict.worst);
            figures += figure;
            worstWhere = verdict.where;
        }
        if (measured == 0) continue;
        const bool met = 2 * missed <= measured;
        allMet = allMet && met;
        std::printf("%-74s %s (worst %sx; last at %s)\n", goal.text.c_str(), met ? "met   " : "MISSED", figures.c_str(),
                    worstWhere.c_str());
    }
    return allMet;
}

// ------------------------------------------------------------ frames by number

// A step of "hvx_play_frames" looping over the four frames of the sheets that
// addFrameCases made (picture k + 1 for frame size k), beside "hvx_next_frame"
// on the same sheet, which walks the same four cells. The step also writes
// its switch, as every loop step does.
void addFramesByNumberCases() {
    standIn::setSwitches(1);
    int32_t number = 1;
    for (const Size size : frameSizes) {
        const std::string name = "hvx_play_frames/" + sizeName(size);
        addVariant(name, "kernel",
                   stepVariant(standIn::makeComment("hvx_play_frames", {double(number), 0, 3, 0, 1})));
        addVariant(name, "hvx_next_frame", stepVariant(standIn::makeComment("hvx_next_frame", {double(number)})));
        cases.push_back({name, "hvx_next_frame"});
        ++number;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults first, so that flags given on the command line win.
    std::vector<char*> arguments{argv[0]};
    std::string defaults[] = {"--benchmark_repetitions=15", "--benchmark_min_time=0.01",
                              "--benchmark_enable_random_interleaving=true"};
    for (std::string& flag : defaults) arguments.push_back(flag.data());
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;

    std::mt19937 random(20261218);
    addClearCases();
    addDrawCases(random);
    addCopyCases(random);
    addInPlaceCases(random);
    addFrameCases(random);
    addDispatchCases();
    addFramesByNumberCases();

    const int roundCount = 3;
    std::vector<Medians> rounds;
    for (int round = 0; round < roundCount; ++round) {
        std::printf("\nRound %d of %d\n", round + 1, roundCount);
        MedianReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        rounds.push_back(reporter.medians);
    }
    const bool allMet = printTables(rounds);
    benchmark::Shutdown();
    standIn::reset();
    return allMet ? 0 : 1;
}
