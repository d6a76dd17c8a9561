// The real Halvox.dll under load, in the stand-in host program under wine:
// 1,000 load and unload cycles with entries in both tables, whose memory and
// kernel handles are measured against a plain C DLL's 1,000 cycles, then one
// million mixed commands against one loaded module, with the process's
// private memory and handles at the end compared with their values after the
// first ten thousand commands.
#include <windows.h>
#define PSAPI_VERSION 2
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "checks.h"
#include "loadedImage.h"
#include "loadedPlugin.h"
#include "commandNames.h"
#include "standInHost.h"

namespace {

using standIn::commandNames;
using standIn::erasePictureCode;

using checks::check;
using standIn::Routine;

const char* dllPath = "Halvox.dll";

// Bytes in use in every heap of the process, by a heap walk: unlike private
// bytes, this does not move with how fragmented the heaps are.
size_t heapBusyBytes() {
    HANDLE heaps[256];
    const DWORD count = GetProcessHeaps(256, heaps);
    size_t busy = 0;
    for (DWORD i = 0; i < count && i < 256; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heaps[i], &entry)) {
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) busy += entry.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return busy;
}

struct Memory {
    long long privateBytes;
    long long heapBusyBytes;
    long long handles;  // kernel handles the process holds
};

Memory memoryNow();

// Private bytes of this process.
size_t privateBytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PagefileUsage;
}

// Kernel handles of this process, found by asking about every handle value
// below 0x10000 (wine's GetProcessHandleCount answers 0). The process holds
// a few dozen; a leak large enough to pass the bound would still count far
// more than the cycles.
long long handleCount() {
    long long count = 0;
    for (uintptr_t value = 4; value < 0x10000; value += 4) {
        DWORD flags;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) ++count;
    }
    return count;
}

Memory memoryNow() {
    return Memory{static_cast<long long>(privateBytes()), static_cast<long long>(heapBusyBytes()), handleCount()};
}

Memory operator-(const Memory& a, const Memory& b) {
    return Memory{a.privateBytes - b.privateBytes, a.heapBusyBytes - b.heapBusyBytes, a.handles - b.handles};
}

// One comment record and one script line, rewritten for every call as the
// host rewrites its own: records made afresh would pile up in the stand-in
// until its reset and hide the plugin's memory behind the harness's.
struct Records {
    ParsedComment* comment;
    ScriptLine* line;
};

Records makeRecords() {
    return Records{standIn::makeComment("", {0, 0, 0, 0, 0}), standIn::makeScriptLine(erasePictureCode, {0, 0})};
}

bool send(const LoadedPlugin& plugin, const Records& records, const char* name, std::initializer_list<double> numbers) {
    std::strncpy(records.comment->name, name, sizeof records.comment->name - 1);
    size_t k = 0;
    for (double number : numbers) records.comment->parameters[k++].number = number;
    for (; k < 5; ++k) records.comment->parameters[k].number = 0;
    return plugin.onComment("soak", records.comment);
}

bool erase(const LoadedPlugin& plugin, const Records& records, int32_t code, int32_t number, int32_t count) {
    records.line->code = code;
    records.line->parameters[0] = number;
    records.line->parameterCount = count;
    return plugin.onEventCommand(records.line);
}

bool hostSawNothing(const std::string& when) {
    standIn::checkGuards();
    for (const std::string& violation : standIn::violations()) {
        check(false, when + ": stand-in host saw: " + violation);
        return false;
    }
    return true;
}

void addPictures() {
    standIn::addPicture(1, 8, 4, 8, 4);
    standIn::addPicture(2, 16, 8, 16, 0);
    standIn::addPicture(3, 4, 4, 4, 4);
    standIn::addPicture(4, 6, 2, 12, 3);
    standIn::addPicture(5, 8, 8, 8, 8);
    standIn::addPicture(6, 1, 1, 1, 1);
    standIn::addPicture(7, 0, 4, 0, 4);
    standIn::addPicture(8, 12, 6, 6, 12);
}

// Memory growth over every cycle after the tenth, each with a fresh host
// holding the same pictures, measured at the same point of the cycle: after
// `cycle`, which loads and unloads a DLL and answers whether all went as it
// should. The first ten cycles take what the process keeps once (wine's first
// load of a module, the harness's own) and are left out. ok turns false, and
// the run stops, when a cycle fails.
template <typename Cycle>
Memory growthOverCycles(int cycles, Cycle cycle, bool& ok) {
    Memory afterTen{0, 0, 0};
    for (int number = 0; number < cycles; ++number) {
        standIn::install();  // frees what the last cycle left with the host
        addPictures();
        if (!cycle(number)) {
            ok = false;
            return Memory{0, 0, 0};
        }
        if (number == 9) afterTen = memoryNow();
    }
    const Memory growth = memoryNow() - afterTen;
    standIn::install();
    return growth;
}

// The path of the plain C DLL built beside this program.
std::string plainDllPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return "plainDll.dll";
    std::string program(path, length);
    return program.substr(0, program.find_last_of("\\/") + 1) + "plainDll.dll";
}

// A plain C DLL loaded and unloaded: what any DLL's load costs this process.
bool plainCycle(const std::string& path, int number) {
    const HMODULE module = LoadLibraryA(path.c_str());
    if (!module) {
        check(false, "cycle " + std::to_string(number) + ": the plain C DLL " + path + " loads");
        return false;
    }
    FreeLibrary(module);
    return GetModuleHandleA("plainDll.dll") == nullptr;
}

// Halvox.dll loaded, two sheets and two flips made (one picture both), and
// unloaded. Unloading must call nothing and leave every image to the host; the
// next load must start with empty tables.
bool halvoxCycle(int number) {
    const std::string when = "cycle " + std::to_string(number);
    LoadedPlugin plugin;
    if (!loadPlugin(dllPath, plugin)) {
        check(false, when + ": the DLL loads with its exports");
        return false;
    }
    const Records records = makeRecords();
    bool ok = !send(plugin, records, "hvx_is_flipped", {3, 1}) && standIn::stateStore()->switches[0] == 0;
    ok = ok && !send(plugin, records, "hvx_next_frame", {1}) && standIn::messageBoxes().size() == 1;
    send(plugin, records, "hvx_create_sprite_sheet", {1, 4, 4});
    send(plugin, records, "hvx_create_sprite_sheet", {2, 8, 8});
    send(plugin, records, "hvx_flip_picture", {3});
    send(plugin, records, "hvx_flip_picture", {1});
    send(plugin, records, "hvx_next_frame", {1});
    send(plugin, records, "hvx_is_flipped", {3, 1});
    ok = ok && standIn::messageBoxes().size() == 1 && standIn::stateStore()->switches[0] == 1;
    // Two sheet images and two mirrored copies for each of two pictures.
    ok = ok && standIn::pluginImageCount() == 6;
    standIn::clearCalls();
    const size_t live = standIn::liveImageCount();
    FreeLibrary(plugin.module);
    ok = ok && GetModuleHandleA("Halvox.dll") == nullptr;
    ok = ok && standIn::calls().empty() && standIn::liveImageCount() == live;
    ok = ok && hostSawNothing(when);
    if (!ok) check(false, when + ": fresh tables at load, entries made, nothing called or freed at unload");
    return ok;
}

void loadCycles() {
    checks::startGroup("1000 load and unload cycles");
    constexpr int cycles = 1000;
    // Under wine loading any DLL may cost the process something that is not
    // the DLL's to give back; a plain C DLL loaded the same way measures that,
    // and what Halvox.dll takes beyond it must come back at unload.
    const std::string plainPath = plainDllPath();
    bool plainOk = true;
    bool halvoxOk = true;
    const Memory plain = growthOverCycles(cycles, [&](int number) { return plainCycle(plainPath, number); }, plainOk);
    const Memory halvox = growthOverCycles(cycles, halvoxCycle, halvoxOk);
    check(plainOk, "every cycle: the plain C DLL loads and unloads");
    check(halvoxOk, "every cycle: fresh tables, entries in both, unload calls and frees nothing");
    std::printf("load cycles: over the last %d of %d cycles heap in use grows by %lld bytes with Halvox.dll and "
                "%lld with a plain C DLL; private bytes by %lld and %lld; handles by %lld and %lld\n",
                cycles - 10, cycles, halvox.heapBusyBytes, plain.heapBusyBytes, halvox.privateBytes,
                plain.privateBytes, halvox.handles, plain.handles);
    // Any allocation kept at every unload, five bytes or more, exceeds the heap
    // bound over these cycles. Private bytes move a page at a time, and the
    // toolchain's unwinder leaves one semaphore per load (the lock that the
    // static libgcc makes when the DLL's frames are registered, and never
    // closes), which wine books at about 8 bytes: some 8 KiB over the cycles
    // that are not the plugin's own. That semaphore is the one handle a cycle
    // may leave; a second one is the plugin's.
    constexpr long long heapBound = 4 * 1024;
    constexpr long long privateBound = 16 * 1024;
    constexpr long long handleBound = cycles - 10;
    const bool measured = plainOk && halvoxOk;
    check(measured && halvox.heapBusyBytes - plain.heapBusyBytes <= heapBound,
          "unloading gives back the heap that loading took: heap in use grows at most 4 KiB more than with a "
          "plain C DLL over the cycles");
    check(measured && halvox.privateBytes - plain.privateBytes <= privateBound,
          "unloading gives back the memory that loading took: private bytes grow at most 16 KiB more than with a "
          "plain C DLL over the cycles");
    check(measured && handleCount() > 0 && halvox.handles - plain.handles <= handleBound,
          "unloading closes the handles that loading opened: at most one a cycle more than with a plain C DLL, "
          "the unwinder's lock");
}

// A small deterministic generator, so that every run soaks the same way.
struct Random {
    uint32_t state = 0x12345678u;
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    uint32_t below(uint32_t bound) { return next() % bound; }
};

void millionCommands() {
    checks::startGroup("one million mixed commands");
    standIn::install();
    addPictures();
    standIn::setVariables(20);
    standIn::setSwitches(20);
    LoadedPlugin plugin;
    if (!loadPlugin(dllPath, plugin)) {
        check(false, "the DLL loads with its exports");
        return;
    }
    const Records records = makeRecords();
    Random random;
    const double frames[] = {1, 2, 4, 3, 6, 8, 0, -2};
    constexpr int total = 1000000;
    Memory afterFirst{0, 0, 0};
    bool answersRight = true;
    size_t imagesMade = 0, imagesFreed = 0, refreshes = 0, boxes = 0;
    bool clean = true;
    for (int i = 1; i <= total && clean; ++i) {
        const uint32_t choice = random.below(100);
        const double picture = 1 + random.below(9);  // 9 has no picture
        if (choice < 86) {
            const uint32_t command = random.below(std::size(commandNames));
            const double a = static_cast<double>(random.below(24)) - 2.0 + (random.below(4) == 0 ? 0.5 : 0.0);
            const double b = static_cast<double>(random.below(24)) - 2.0;
            double first = a;
            double second = b;
            if (commandNames[command] == std::string("hvx_create_sprite_sheet")) {  // frame sizes that often divide
                first = frames[random.below(8)];
                second = frames[random.below(8)];
            }
            answersRight = answersRight && !send(plugin, records, commandNames[command], {picture, first, second, b, a});
        } else if (choice < 88) {
            answersRight = answersRight && send(plugin, records, "hvx_set_colour", {picture, 1, 2, 3, 4});
        } else if (choice < 97) {
            const int32_t code = random.below(4) == 0 ? erasePictureCode + 1 : erasePictureCode;
            answersRight = answersRight && erase(plugin, records, code, static_cast<int32_t>(picture),
                                                 static_cast<int32_t>(random.below(3)));
        } else {
            plugin.onInitTitleScreen();
        }
        imagesMade += standIn::callCount(Routine::constructImage);
        imagesFreed += standIn::callCount(Routine::destroyImage);
        refreshes += standIn::callCount(Routine::refreshPicture);
        standIn::clearCalls();
        boxes += standIn::messageBoxes().size();
        standIn::messageBoxes().clear();
        if (i % 10000 == 0) clean = hostSawNothing("after " + std::to_string(i) + " commands");
        if (i == 10000) afterFirst = memoryNow();
    }
    check(answersRight, "every comment and script line answered as specified");
    std::printf("soak: %zu images made, %zu freed, %zu refreshes, %zu error boxes\n", imagesMade, imagesFreed,
                refreshes, boxes);
    check(imagesMade > 10000 && refreshes > 10000 && boxes > 1000, "the soak made sheets and flips, set and reported");
    const Memory atEnd = memoryNow();
    const Memory growth = atEnd - afterFirst;
    std::printf("soak: after 10000 commands private bytes %lld, heap in use %lld, handles %lld; after %d: %lld, "
                "%lld and %lld; growth %lld, %lld and %lld\n",
                afterFirst.privateBytes, afterFirst.heapBusyBytes, afterFirst.handles, total, atEnd.privateBytes,
                atEnd.heapBusyBytes, atEnd.handles, growth.privateBytes, growth.heapBusyBytes, growth.handles);
    constexpr long long soakBound = 256 * 1024;
    check(afterFirst.privateBytes != 0 && growth.privateBytes <= soakBound && growth.heapBusyBytes <= soakBound,
          "private bytes and heap in use grow by at most 256 KiB over the soak");
    check(afterFirst.handles > 0 && growth.handles <= 0, "commands open no handle that they keep");

    // Erasing every picture gives back all flipped images and drops every
    // sheet: no image the plugin made may be left.
    for (int32_t number = 1; number <= 9; ++number) erase(plugin, records, erasePictureCode, number, 1);
    check(standIn::pluginImageCount() == 0, "after erasing every picture no plugin image is live (" +
                                                std::to_string(standIn::pluginImageCount()) + " are)");
    hostSawNothing("at the end");
    FreeLibrary(plugin.module);
    standIn::install();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) dllPath = argv[1];
    const DWORD start = GetTickCount();
    loadCycles();
    const DWORD cyclesDone = GetTickCount();
    millionCommands();
    std::printf("load cycles %.1f s, soak %.1f s\n", (cyclesDone - start) / 1000.0,
                (GetTickCount() - cyclesDone) / 1000.0);
    return checks::finish();
}
