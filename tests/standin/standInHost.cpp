// The stand-in host's shared core: records, images, guarded memory, the call
// log and the routines' handlers. Builds for the Linux test build and for the
// Windows program alike; what differs lives in standInLinux.cpp and
// standInWindows.cpp.
#include "standInHost.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <map>
#include <type_traits>
#include <utility>

#include "host/hostRoutines.h"
#include "standInPlatform.h"

namespace standIn {

namespace {

// --- Guarded memory. Every block carries guard bytes on both sides; the
// pattern varies byte by byte so that a stray write of any single value shows.
constexpr size_t guardSize = 16;

uint8_t guardByte(size_t index) { return static_cast<uint8_t>(0xF0 | index); }

enum class BlockKind {
    object,  // records and objects of the host, and the arrays of a script line
    pixels,  // Image.pixels
    buffer,  // blocks that resizeBuffer may be given: switches and variables
};

struct Block {
    size_t size;
    BlockKind kind;
    std::string label;
    bool reported;  // guard damage is reported once per block
};

struct ImageInfo {
    bool madeByPlugin;
    uint32_t serial;
};

// Host image bytes that the stand-in planted (fixed words, routines), checked
// for stray writes like any guard.
struct Planted {
    uintptr_t address;
    std::vector<uint8_t> bytes;
    std::string name;
    bool reported;
};

struct State {
    std::map<uint8_t*, Block> blocks;  // by payload address
    // The last freed block, heading a list of every freed block from the
    // newest (see takeFreed). A block on it is not live.
    uint8_t* freed = nullptr;
    std::map<const Image*, ImageInfo> images;
    std::map<int32_t, Picture*> pictures;
    std::vector<Planted> planted;
    std::vector<Call> calls;
    std::vector<std::string> violations;
    std::vector<MessageBoxCall> messageBoxes;
    PictureManager* manager = nullptr;
    StateStore* store = nullptr;
    uint32_t imageSerial = 0;
    bool rangeReady = false;
    bool looksLikeHost = true;
    bool newPixelsWithZeros = false;
};

// Function-local so that a test's static initialiser can already use it.
State& state() {
    static State instance;
    return instance;
}

// The host variables that the two location words point to. They stay at one
// address for the whole process, as the host's own variables would: the
// plugin keeps their locations from its load on.
PictureManager* pictureManagerVariable = nullptr;
StateStore* stateStoreVariable = nullptr;

// What the class reference word holds: an object of the stand-in, so that a
// class reference from anywhere else shows.
alignas(16) uint8_t imageClassObject[64];

// A host Image is larger than the plugin's view of it; the bytes behind
// maskFlag are host bytes that must keep their pattern.
constexpr size_t imageRecordSize = 0x640;
constexpr size_t pictureRecordSize = 0x100;
constexpr size_t storeRecordSize = 0x40;
constexpr size_t managerObjectSize = 0x40;
static_assert(imageRecordSize >= sizeof(Image), "image record holds every field");
static_assert(pictureRecordSize >= sizeof(Picture), "picture record holds every field");
static_assert(storeRecordSize >= sizeof(StateStore), "store record holds every field");

// Larger pixel blocks than this point at a fault, not at a real picture.
constexpr int64_t pixelLimit = 64 * 1024 * 1024;

std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, pattern);
    std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return text;
}

void violation(const std::string& text) { state().violations.push_back(text); }

uint8_t* rawOf(uint8_t* payload) { return payload - guardSize; }

bool guardsIntact(uint8_t* payload, const Block& block) {
    const uint8_t* front = rawOf(payload);
    const uint8_t* back = payload + block.size;
    for (size_t i = 0; i < guardSize; ++i) {
        if (front[i] != guardByte(i) || back[i] != guardByte(i)) return false;
    }
    return true;
}

void checkBlock(uint8_t* payload, Block& block) {
    if (block.reported || guardsIntact(payload, block)) return;
    block.reported = true;
    violation(format("guard damaged around %s at %p (%u bytes)", block.label.c_str(),
                     static_cast<void*>(payload), static_cast<unsigned>(block.size)));
}

// A freed block keeps this in its payload; a byte that differs when the
// block is handed out again was written after the free.
constexpr uint8_t freedFill = 0xDD;

// Freed blocks are not given back to the system: the next request of the
// same size takes the block of that size freed last, as real allocators hand
// a freed address straight back. The list runs through the blocks' own front
// guards (the next block's payload, then the size), so that freeing
// allocates nothing, as the host's free does not.
struct FreedLink {
    uint8_t* next;
    size_t size;
};
static_assert(sizeof(FreedLink) <= guardSize, "the link fits the front guard");

FreedLink& linkOf(uint8_t* payload) { return *reinterpret_cast<FreedLink*>(rawOf(payload)); }

void keepFreed(uint8_t* payload, size_t size) {
    std::memset(payload, freedFill, size);
    linkOf(payload) = FreedLink{state().freed, size};
    state().freed = payload;
}

// The payload of the last block of this size that was freed, if any.
uint8_t* takeFreed(size_t size) {
    for (uint8_t** holder = &state().freed; *holder != nullptr; holder = &linkOf(*holder).next) {
        uint8_t* payload = *holder;
        if (linkOf(payload).size != size) continue;
        *holder = linkOf(payload).next;
        for (size_t i = 0; i < size; ++i) {
            if (payload[i] != freedFill) {
                violation(format("a block of %u bytes at %p was written after it was freed",
                                 static_cast<unsigned>(size), static_cast<void*>(payload)));
                break;
            }
        }
        return payload;
    }
    return nullptr;
}

uint8_t* allocate(size_t size, BlockKind kind, const std::string& label, uint8_t fill) {
    uint8_t* payload = takeFreed(size);
    if (payload == nullptr) {
        auto* raw = static_cast<uint8_t*>(std::malloc(size + 2 * guardSize));
        if (raw == nullptr) platform::fail("out of memory");
        payload = raw + guardSize;
    }
    uint8_t* raw = rawOf(payload);
    for (size_t i = 0; i < guardSize; ++i) {
        raw[i] = guardByte(i);
        payload[size + i] = guardByte(i);
    }
    std::memset(payload, fill, size);
    state().blocks[payload] = Block{size, kind, label, false};
    return payload;
}

const Block* findBlock(const void* payload) {
    auto found = state().blocks.find(static_cast<uint8_t*>(const_cast<void*>(payload)));
    return found == state().blocks.end() ? nullptr : &found->second;
}

// Checks the guards, then frees. A block that is not live is a violation
// named after the context that tried to free it.
void release(void* payload, const char* context) {
    auto found = state().blocks.find(static_cast<uint8_t*>(payload));
    if (found == state().blocks.end()) {
        violation(format("%s: block %p is not live (never allocated by the host, or freed already)",
                         context, payload));
        return;
    }
    checkBlock(found->first, found->second);
    keepFreed(found->first, found->second.size);
    state().blocks.erase(found);
}

template <typename Record>
Record* allocateRecord(size_t size, const std::string& label) {
    return reinterpret_cast<Record*>(allocate(size, BlockKind::object, label, recordFill));
}

// --- Images

Image* makeImage(bool byPlugin) {
    const uint32_t serial = ++state().imageSerial;
    auto* image = allocateRecord<Image>(
        imageRecordSize, format("image #%u (%s)", serial, byPlugin ? "plugin" : "host"));
    image->pixels = allocate(0, BlockKind::pixels, format("pixels of image #%u", serial), newPixelFill);
    for (int32_t k = 0; k < static_cast<int32_t>(sizeof image->palette); ++k) {
        image->palette[k] = newPaletteByte(serial, k);
    }
    image->width = 0;
    image->height = 0;
    image->maskFlag = newImageMaskFlag;
    state().images[image] = ImageInfo{byPlugin, serial};
    return image;
}

// What setImageSize does, without its argument checks; the new pixels are
// newPixelFill.
void resizeImage(Image* image, int32_t width, int32_t height) {
    const uint32_t serial = state().images[image].serial;
    release(image->pixels, "setImageSize (old pixels)");
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    image->pixels = allocate(count, BlockKind::pixels, format("pixels of image #%u", serial), newPixelFill);
    if (state().newPixelsWithZeros) {
        for (size_t i = 0; i < count; ++i) image->pixels[i] = newPixelValue(i);
    }
    image->width = width;
    image->height = height;
}

void destroyLiveImage(Image* image, const char* context) {
    release(image->pixels, context);
    release(image, context);
    state().images.erase(image);
}

bool isPicture(const Picture* picture) {
    for (const auto& entry : state().pictures) {
        if (entry.second == picture) return true;
    }
    return false;
}

bool sizeAcceptable(const char* context, int32_t width, int32_t height) {
    if (width < 0 || height < 0) {
        violation(format("%s: negative size %d x %d", context, width, height));
        return false;
    }
    if (static_cast<int64_t>(width) * height > pixelLimit) {
        violation(format("%s: size %d x %d is beyond any picture", context, width, height));
        return false;
    }
    return true;
}

// --- The routines' handlers, one per declared routine, told apart by the
// declaration's type in front of exactly the routine's parameters. They check
// what the plugin passes, as the real host would crash or corrupt on it; the
// entry that calls them (below) has logged the call already.

Picture* handle(decltype(findPicture), PictureManager* manager, int32_t number) {
    if (pictureManagerVariable == nullptr) {
        violation("findPicture: called while the host holds no PictureManager");
    } else if (manager != pictureManagerVariable) {
        violation(format("findPicture: manager %p is not the current PictureManager %p",
                         static_cast<void*>(manager), static_cast<void*>(pictureManagerVariable)));
    }
    auto found = state().pictures.find(number);
    return found == state().pictures.end() ? nullptr : found->second;
}

void handle(decltype(resizeBuffer), void** block, int32_t newSize) {
    if (block == nullptr) {
        violation("resizeBuffer: null address of the block pointer");
        return;
    }
    if (newSize < 0) {
        violation(format("resizeBuffer: negative size %d", newSize));
        return;
    }
    // A null block is allowed, as the host's allocator takes it for a new one.
    auto* old = static_cast<uint8_t*>(*block);
    const Block* oldBlock = old == nullptr ? nullptr : findBlock(old);
    if (old != nullptr && (oldBlock == nullptr || oldBlock->kind != BlockKind::buffer)) {
        violation(format("resizeBuffer: block %p was not allocated by the host's allocator (or is freed)",
                         static_cast<void*>(old)));
        return;
    }
    const std::string label = oldBlock ? oldBlock->label : std::string("buffer");
    const size_t oldSize = oldBlock ? oldBlock->size : 0;
    uint8_t* fresh = allocate(static_cast<size_t>(newSize), BlockKind::buffer, label, grownFill);
    if (old != nullptr) {
        std::memcpy(fresh, old, oldSize < static_cast<size_t>(newSize) ? oldSize : newSize);
        release(old, "resizeBuffer");
    }
    *block = fresh;
}

Image* handle(decltype(constructImage), ImageClass* classReference, int32_t allocateFlag) {
    if (reinterpret_cast<uint8_t*>(classReference) != imageClassObject) {
        violation(format("constructImage: class reference %p is not the host's image class",
                         static_cast<void*>(classReference)));
    }
    if (allocateFlag != 1) violation(format("constructImage: flag %d, not 1", allocateFlag));
    return makeImage(true);
}

void handle(decltype(setImageSize), Image* image, int32_t width, int32_t height) {
    if (!isLiveImage(image)) {
        violation(format("setImageSize: %p is not a live image", static_cast<void*>(image)));
        return;
    }
    if (!sizeAcceptable("setImageSize", width, height)) return;
    resizeImage(image, width, height);
}

void handle(decltype(destroyImage), Image* image, int32_t freeFlag) {
    if (freeFlag != 1) violation(format("destroyImage: flag %d, not 1", freeFlag));
    if (!isLiveImage(image)) {
        violation(format("destroyImage: %p is not a live image (freed already, or never made)",
                         static_cast<void*>(image)));
        return;
    }
    destroyLiveImage(image, "destroyImage");
}

void handle(decltype(applyPalette), Image* image) {
    if (!isLiveImage(image)) {
        violation(format("applyPalette: %p is not a live image", static_cast<void*>(image)));
    }
}

void handle(decltype(refreshPicture), Picture* picture) {
    if (!isPicture(picture)) {
        violation(format("refreshPicture: %p is not a picture of the host", static_cast<void*>(picture)));
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(picture);
    std::memcpy(state().calls.back().pictureBytes.data(), bytes, sizeof(Picture));
}

// --- Planting fixed words and routines in the host range

// sub esp,12 keeps the handler's stack 16-byte aligned when the caller's was
// (the call pushed 4); the scrambles afterwards make any caller that keeps a
// value in ECX or EDX (or in EAX over a routine without result) fail.
std::vector<uint8_t> thunkBytes(uintptr_t address, const void* handler, bool hasResult) {
    std::vector<uint8_t> bytes{0x83, 0xEC, 0x0C};  // sub esp, 12
    auto put32 = [&bytes](uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    bytes.push_back(0xE8);  // call rel32, relative to the next instruction
    put32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handler) - (address + bytes.size() + 4)));
    bytes.insert(bytes.end(), {0x83, 0xC4, 0x0C});  // add esp, 12
    bytes.push_back(0xB9);                           // mov ecx, imm32
    put32(scrambleEcx);
    bytes.push_back(0xBA);  // mov edx, imm32
    put32(scrambleEdx);
    if (!hasResult) {
        bytes.push_back(0xB8);  // mov eax, imm32
        put32(scrambleEax);
    }
    bytes.push_back(0xC3);  // ret
    return bytes;
}

std::vector<uint8_t> cellBytes(const void* value) {
    const uint32_t held = address(value);
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &held, 4);
    return bytes;
}

// A register or result as the log holds it.
template <typename Value>
uint32_t logWord(Value value) {
    if constexpr (std::is_pointer_v<Value>) {
        return address(value);
    } else {
        return static_cast<uint32_t>(value);
    }
}

// The entry that a declared routine's thunk calls, with the host's register
// convention and exactly the routine's parameters: it logs the call, then
// hands it to the routine's handler, which must take exactly those
// parameters (a routine in hostRoutine::All without one does not compile).
template <const auto& routine, typename Signature = typename std::decay_t<decltype(routine)>::Signature>
struct Entry;
template <const auto& routine, typename Result, typename... Arguments>
struct Entry<routine, Result(Arguments...)> {
    using Declared = std::decay_t<decltype(routine)>;
    static constexpr bool hasResult = !std::is_void_v<Result>;

    static Result HOST_REGISTER_CONVENTION enter(Arguments... arguments) {
        Result (*const handler)(Declared, Arguments...) = &handle;
        std::vector<Call>& log = state().calls;
        log.push_back(Call{routine, {logWord(arguments)...}, 0, {}});
        const size_t logged = log.size() - 1;
        if constexpr (hasResult) {
            const Result result = handler(routine, arguments...);
            log[logged].result = logWord(result);
            return result;
        } else {
            handler(routine, arguments...);
        }
    }
};

struct RoutineSite {
    const char* name;
    uintptr_t address;
    const void* entry;
    bool hasResult;
};

template <const auto& routine>
RoutineSite siteOf() {
    const typename Entry<routine>::Declared::Pointer entry = &Entry<routine>::enter;
    return RoutineSite{routine.name, routine.address, reinterpret_cast<const void*>(entry),
                       Entry<routine>::hasResult};
}

template <const auto&... routines>
std::vector<RoutineSite> sitesOf(hostRoutine::List<routines...>) {
    return {siteOf<routines>()...};
}

// Every routine of the host, from its one list.
const std::vector<RoutineSite>& routineSites() {
    static const std::vector<RoutineSite> sites = sitesOf(hostRoutine::All{});
    return sites;
}

void plantAll(const platform::Span& span) {
    std::vector<Planted> planted;
    planted.push_back({hostAddress::pictureManagerLocationWord, cellBytes(&pictureManagerVariable),
                       "the PictureManager location word", false});
    planted.push_back({hostAddress::stateStoreLocationWord, cellBytes(&stateStoreVariable),
                       "the StateStore location word", false});
    planted.push_back({hostAddress::imageClassReferenceWord, cellBytes(imageClassObject),
                       "the image class reference word", false});
    for (const RoutineSite& routine : routineSites()) {
        planted.push_back({routine.address, thunkBytes(routine.address, routine.entry, routine.hasResult),
                           std::string("routine ") + routine.name, false});
    }

    // The fixed addresses must fit the range and leave each other room; a
    // change of address that broke this would otherwise corrupt silently.
    for (size_t i = 0; i < planted.size(); ++i) {
        const uintptr_t begin = planted[i].address;
        const uintptr_t end = begin + planted[i].bytes.size();
        if (begin < reinterpret_cast<uintptr_t>(span.begin) || end > reinterpret_cast<uintptr_t>(span.end)) {
            platform::fail(format("%s lies outside the host range", planted[i].name.c_str()).c_str());
        }
        for (size_t j = 0; j < i; ++j) {
            const uintptr_t otherBegin = planted[j].address;
            const uintptr_t otherEnd = otherBegin + planted[j].bytes.size();
            if (begin < otherEnd && otherBegin < end) {
                platform::fail(format("%s overlaps %s", planted[i].name.c_str(), planted[j].name.c_str()).c_str());
            }
        }
    }

    // Everything else in the range is int3, so that a call or jump to a wrong
    // host address stops at once instead of running into whatever lies there.
    std::memset(span.begin, 0xCC, static_cast<size_t>(span.end - span.begin));
    for (const auto& item : planted) {
        std::memcpy(reinterpret_cast<void*>(item.address), item.bytes.data(), item.bytes.size());
    }
    state().planted = std::move(planted);
}

}  // namespace

// --- Life cycle

void install() {
    static const platform::Span span = platform::prepareHostRange();
    reset();
    state().rangeReady = true;
    plantAll(span);
    platform::writeImageHeader(true);
    state().looksLikeHost = true;
    std::memset(imageClassObject, recordFill, sizeof imageClassObject);

    state().manager = reinterpret_cast<PictureManager*>(
        allocate(managerObjectSize, BlockKind::object, "the PictureManager", recordFill));
    StateStore* store = allocateRecord<StateStore>(storeRecordSize, "the StateStore");
    store->switchCount = 0;
    store->switches = allocate(0, BlockKind::buffer, "switches", arrayFill);
    store->variableCount = 0;
    store->variables = reinterpret_cast<int32_t*>(allocate(0, BlockKind::buffer, "variables", arrayFill));
    state().store = store;
    pictureManagerVariable = state().manager;
    stateStoreVariable = store;
}

void reset() {
    State& current = state();
    // Nothing is checked here: a test that cares calls checkGuards first.
    for (auto& entry : current.blocks) std::free(rawOf(entry.first));
    current.blocks.clear();
    while (current.freed != nullptr) {
        uint8_t* payload = current.freed;
        current.freed = linkOf(payload).next;
        std::free(rawOf(payload));
    }
    current.images.clear();
    current.pictures.clear();
    current.calls.clear();
    current.violations.clear();
    current.messageBoxes.clear();
    current.manager = nullptr;
    current.store = nullptr;
    current.imageSerial = 0;
    pictureManagerVariable = nullptr;
    stateStoreVariable = nullptr;
    if (current.rangeReady && !current.looksLikeHost) platform::writeImageHeader(true);
    current.looksLikeHost = true;
    current.newPixelsWithZeros = false;
}

// --- Routine log

const std::vector<Call>& calls() { return state().calls; }

void clearCalls() { state().calls.clear(); }

size_t callCount(Routine routine) {
    size_t count = 0;
    for (const Call& call : state().calls) count += call.routine == routine;
    return count;
}

std::vector<Call> callsTo(Routine routine) {
    std::vector<Call> found;
    for (const Call& call : state().calls) {
        if (call.routine == routine) found.push_back(call);
    }
    return found;
}

// --- Patterns

uint8_t hostPixel(uint32_t serial, int32_t x, int32_t y) {
    const uint32_t mixed = static_cast<uint32_t>(x) * 7u + static_cast<uint32_t>(y) * 13u + serial * 29u;
    return static_cast<uint8_t>(mixed % 255u + 1u);
}

uint8_t newPaletteByte(uint32_t serial, int32_t k) {
    const uint32_t mixed = static_cast<uint32_t>(k) * 5u + serial * 17u;
    return static_cast<uint8_t>(mixed % 255u + 1u);
}

// --- Pictures

Image* newHostImage(int32_t width, int32_t height) {
    if (!sizeAcceptable("newHostImage", width, height)) width = height = 0;
    Image* image = makeImage(false);
    resizeImage(image, width, height);
    const uint32_t serial = state().images[image].serial;
    // An empty image may still be tall; there is nothing to fill.
    for (int32_t y = 0; width > 0 && y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) image->pixels[y * width + x] = hostPixel(serial, x, y);
    }
    return image;
}

namespace {

// The game letting go of the images that slots held: each live one is freed
// once, however many of the slots held it, whoever made it.
void freeSlots(std::initializer_list<Image*> images, const char* context) {
    for (Image* image : images) {
        if (isLiveImage(image)) destroyLiveImage(image, context);
    }
}

}  // namespace

Picture* addPicture(int32_t number, int32_t width, int32_t height, int32_t secondaryWidth,
                    int32_t secondaryHeight) {
    removePicture(number);
    auto* picture = allocateRecord<Picture>(pictureRecordSize, format("picture %d", number));
    picture->number = number;
    picture->image = newHostImage(width, height);
    picture->secondaryImage = newHostImage(secondaryWidth, secondaryHeight);
    picture->maskFlag = pictureMaskFlag;
    // Distinct values per field and per picture, so that a reader that takes
    // the wrong field or the wrong picture shows; the target fields keep the
    // fill, so that every byte a setter writes shows too.
    const double base = number * 10000.0;
    picture->currentX = base + 101.25;
    picture->currentY = base + 202.5;
    picture->currentMagnification = base + 303.75;
    picture->currentTransparency[0] = base + 404.125;
    picture->currentTransparency[1] = base + 505.375;
    for (int k = 0; k < 4; ++k) picture->currentColor[k] = base + 606.5 + 101.0 * k;
    picture->currentEffectStrength = base + 1010.625;
    picture->rotationAngle = base + 1111.875;
    state().pictures[number] = picture;
    return picture;
}

Picture* picture(int32_t number) {
    auto found = state().pictures.find(number);
    return found == state().pictures.end() ? nullptr : found->second;
}

// The host erasing its picture slot: the record goes, and so does any live
// image still in it, whoever made it.
void removePicture(int32_t number) {
    auto found = state().pictures.find(number);
    if (found == state().pictures.end()) return;
    Picture* record = found->second;
    freeSlots({record->image, record->secondaryImage}, "removePicture");
    release(record, "removePicture");
    state().pictures.erase(found);
}

void movePicture(int32_t from, int32_t to) {
    auto found = state().pictures.find(from);
    if (found == state().pictures.end()) {
        violation(format("movePicture: no picture %d", from));
        return;
    }
    Picture* record = found->second;
    state().pictures.erase(found);
    removePicture(to);
    state().pictures[to] = record;
}

Picture* showNewImages(int32_t number, int32_t width, int32_t height, int32_t secondaryWidth,
                       int32_t secondaryHeight, Order order) {
    Picture* record = picture(number);
    if (record == nullptr) return nullptr;
    if (order == Order::freedFirst) {
        // The second goes first, so that the first new image takes the old
        // first one's address (the last freed is the first handed back).
        freeSlots({record->secondaryImage, record->image}, "showNewImages");
        record->image = newHostImage(width, height);
        record->secondaryImage = newHostImage(secondaryWidth, secondaryHeight);
        return record;
    }
    Image* const old[] = {record->image, record->secondaryImage};
    record->image = newHostImage(width, height);
    record->secondaryImage = newHostImage(secondaryWidth, secondaryHeight);
    freeSlots({old[0], old[1]}, "showNewImages");
    return record;
}

Picture* showNewImage(int32_t number, Slot slot, int32_t width, int32_t height, Order order) {
    Picture* record = picture(number);
    if (record == nullptr) return nullptr;
    Image*& held = slot == Slot::image ? record->image : record->secondaryImage;
    Image* const old = held;
    // An image the other slot holds too stays for that slot.
    const bool stillHeld = (slot == Slot::image ? record->secondaryImage : record->image) == old;
    if (order == Order::freedFirst && !stillHeld) freeSlots({old}, "showNewImage");
    held = newHostImage(width, height);
    if (order == Order::madeFirst && !stillHeld) freeSlots({old}, "showNewImage");
    return record;
}

Picture* showImageAgain(int32_t number, Slot slot, Image* image) {
    Picture* record = picture(number);
    if (record == nullptr) return nullptr;
    if (!isLiveImage(image)) {
        violation("showImageAgain: not a live image");
        return record;
    }
    Image*& held = slot == Slot::image ? record->image : record->secondaryImage;
    Image* const old = held;
    const bool stillHeld = (slot == Slot::image ? record->secondaryImage : record->image) == old;
    held = image;
    if (old != image && !stillHeld) freeSlots({old}, "showImageAgain");
    return record;
}

Picture* shareFirstImage(int32_t number) {
    Picture* record = picture(number);
    if (record == nullptr) return nullptr;
    if (record->secondaryImage != record->image) freeSlots({record->secondaryImage}, "shareFirstImage");
    record->secondaryImage = record->image;
    return record;
}

void setPixels(Image* image, const std::vector<uint8_t>& pixels) {
    if (!isLiveImage(image)) {
        violation("setPixels: not a live image");
        return;
    }
    const size_t size = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    if (pixels.size() != size) {
        violation(format("setPixels: %u bytes for an image of %u", static_cast<unsigned>(pixels.size()),
                         static_cast<unsigned>(size)));
        return;
    }
    std::memcpy(image->pixels, pixels.data(), size);
}

std::vector<uint8_t> pixels(const Image* image) {
    if (!isLiveImage(image)) {
        violation("pixels: not a live image");
        return {};
    }
    const size_t size = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    return std::vector<uint8_t>(image->pixels, image->pixels + size);
}

void setPictureManagerPresent(bool present) {
    pictureManagerVariable = present ? state().manager : nullptr;
}

void setStateStorePresent(bool present) { stateStoreVariable = present ? state().store : nullptr; }

PictureManager* pictureManager() { return state().manager; }

StateStore* stateStore() { return state().store; }

void setVariables(int32_t count) {
    StateStore* store = state().store;
    if (store == nullptr || count < 0) {
        violation("setVariables: no store or a negative count");
        return;
    }
    release(store->variables, "setVariables");
    store->variables = reinterpret_cast<int32_t*>(
        allocate(static_cast<size_t>(count) * sizeof(int32_t), BlockKind::buffer, "variables", arrayFill));
    store->variableCount = count;
}

void setSwitches(int32_t count) {
    StateStore* store = state().store;
    if (store == nullptr || count < 0) {
        violation("setSwitches: no store or a negative count");
        return;
    }
    release(store->switches, "setSwitches");
    store->switches = allocate(static_cast<size_t>(count), BlockKind::buffer, "switches", arrayFill);
    store->switchCount = count;
}

void setNewPixelsWithZeros(bool withZeros) { state().newPixelsWithZeros = withZeros; }

uint8_t newPixelValue(size_t index) { return index % 5 == 0 ? 0 : newPixelFill; }

void setLooksLikeHost(bool looksLikeHost) {
    if (!state().rangeReady) {
        violation("setLooksLikeHost: called before install");
        return;
    }
    platform::writeImageHeader(looksLikeHost);
    state().looksLikeHost = looksLikeHost;
}

// --- Images

bool isLiveImage(const Image* image) { return state().images.count(image) != 0; }

size_t liveImageCount() { return state().images.size(); }

size_t pluginImageCount() {
    size_t count = 0;
    for (const auto& entry : state().images) count += entry.second.madeByPlugin;
    return count;
}

bool madeByPlugin(const Image* image) {
    auto found = state().images.find(image);
    return found != state().images.end() && found->second.madeByPlugin;
}

uint32_t imageSerial(const Image* image) {
    auto found = state().images.find(image);
    return found == state().images.end() ? 0 : found->second.serial;
}

// --- Checks

void checkGuards() {
    for (auto& entry : state().blocks) checkBlock(entry.first, entry.second);
    for (Planted& item : state().planted) {
        if (item.reported) continue;
        if (std::memcmp(reinterpret_cast<const void*>(item.address), item.bytes.data(), item.bytes.size()) != 0) {
            item.reported = true;
            violation(format("%s at 0x%X was overwritten", item.name.c_str(), static_cast<unsigned>(item.address)));
        }
    }
}

const std::vector<std::string>& violations() { return state().violations; }

std::vector<MessageBoxCall>& messageBoxes() { return state().messageBoxes; }

// --- Records handed to the callbacks

ParsedComment* makeComment(const std::string& name, const std::vector<double>& numbers) {
    auto* comment = allocateRecord<ParsedComment>(sizeof(ParsedComment), "comment " + name);
    size_t length = name.size();
    if (length >= sizeof comment->name) {
        violation("makeComment: name longer than the host's field");
        length = sizeof comment->name - 1;
    }
    std::memcpy(comment->name, name.data(), length);
    comment->name[length] = '\0';
    const size_t slots = sizeof comment->parameters / sizeof comment->parameters[0];
    if (numbers.size() > slots) violation("makeComment: more parameters than the host's record holds");
    for (size_t k = 0; k < numbers.size() && k < slots; ++k) comment->parameters[k].number = numbers[k];
    return comment;
}

// A line without parameters gets a null array, so that a read of a parameter
// that does not exist faults instead of finding a plausible value.
ScriptLine* makeScriptLine(int32_t code, const std::vector<int32_t>& parameters) {
    auto* line = allocateRecord<ScriptLine>(sizeof(ScriptLine) + 16, format("script line %d", code));
    line->code = code;
    line->parameterCount = static_cast<int32_t>(parameters.size());
    line->parameters = nullptr;
    if (!parameters.empty()) {
        line->parameters = reinterpret_cast<int32_t*>(allocate(parameters.size() * sizeof(int32_t), BlockKind::object,
                                                               format("parameters of script line %d", code), recordFill));
        std::memcpy(line->parameters, parameters.data(), parameters.size() * sizeof(int32_t));
    }
    return line;
}

namespace platform {

void fail(const char* reason) {
    std::fprintf(stderr, "stand-in host: %s\n", reason);
    std::fflush(stderr);
    std::abort();
}

}  // namespace platform

}  // namespace standIn
