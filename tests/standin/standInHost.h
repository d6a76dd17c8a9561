// The stand-in host: plays the host engine for every test tier. It lays out
// the host's address range at its real place, plants the three fixed words and the
// seven routines there (called with the host's register convention, scrambling
// ECX and EDX on return), and keeps the host's records and images in guarded,
// pattern-filled memory so that any stray write, leak or double free shows.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "host/hostRecords.h"
#include "host/hostRoutines.h"

namespace standIn {

// A routine as the log tells it: the address it was called at and its name,
// both from its declaration in host/hostRoutines.h, which converts to it.
struct Routine {
    uintptr_t address;
    const char* name;

    template <uintptr_t at, typename Signature>
    constexpr Routine(const HostRoutine<at, Signature>& declared) : address(at), name(declared.name) {}

    friend constexpr bool operator==(Routine a, Routine b) { return a.address == b.address; }
    friend constexpr bool operator!=(Routine a, Routine b) { return !(a == b); }
    friend constexpr bool operator<(Routine a, Routine b) { return a.address < b.address; }
    friend std::ostream& operator<<(std::ostream& out, Routine routine) { return out << routine.name; }

    // The tests' names for the declarations: Routine::destroyImage is
    // destroyImage.
    static constexpr auto& findPicture = ::findPicture;
    static constexpr auto& resizeBuffer = ::resizeBuffer;
    static constexpr auto& constructImage = ::constructImage;
    static constexpr auto& setImageSize = ::setImageSize;
    static constexpr auto& destroyImage = ::destroyImage;
    static constexpr auto& applyPalette = ::applyPalette;
    static constexpr auto& refreshPicture = ::refreshPicture;
};

inline const char* routineName(Routine routine) { return routine.name; }

// A pointer as the 32-bit word that the log holds it as, in Call.arguments
// and Call.result.
inline uint32_t address(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

struct Call {
    Routine routine;
    uint32_t arguments[3];  // EAX, EDX, ECX as the routine received them; 0 past its arguments
    uint32_t result;        // EAX on return; 0 for routines without a result
    // refreshPicture only: the picture's record as the host was asked to take
    // it (held inline, so that logging a call allocates nothing).
    std::array<uint8_t, sizeof(Picture)> pictureBytes;
};

struct MessageBoxCall {
    std::string text;
    std::string title;
    uint32_t style;
};

// Maps the host range (once per process), plants fixed words, routines and the image
// header, and resets every record, image, log and violation. Call before each
// test; the plugin's module load comes after it.
void install();

// Frees everything the stand-in holds, including images the plugin left live.
void reset();

// --- Routine log
const std::vector<Call>& calls();
void clearCalls();
size_t callCount(Routine routine);
std::vector<Call> callsTo(Routine routine);

// --- Pictures. findPicture gives null for a number without a picture.
// Both images are host-owned, filled with a recognisable non-zero pattern.
Picture* addPicture(int32_t number, int32_t width, int32_t height, int32_t secondaryWidth,
                    int32_t secondaryHeight);
Picture* picture(int32_t number);  // null when absent
void removePicture(int32_t number);
// From now on findPicture finds the picture under another number (a picture
// there goes first, as with addPicture). The record stays as it is, its own
// Picture.number included: the two numbers differ, as the host's may.
void movePicture(int32_t from, int32_t to);
// The game showing new artwork under the number without erasing the picture
// first, which the plugin is not told of: two new host images (filled like
// addPicture's) go into the picture's slots, and the live images the slots
// held are freed, whoever made them, each once. Made first, the new images
// never take the old ones' addresses; freed first, the allocator hands the
// old addresses straight back (an image, and its pixel block, of the same
// size as the one freed from the same slot takes its address). Null when
// there is no picture.
enum class Order { madeFirst, freedFirst };
Picture* showNewImages(int32_t number, int32_t width, int32_t height, int32_t secondaryWidth,
                       int32_t secondaryHeight, Order order = Order::madeFirst);
// The same for one slot only; the other keeps its image (an image both slots
// held stays live for the other).
enum class Slot { image, secondaryImage };
Picture* showNewImage(int32_t number, Slot slot, int32_t width, int32_t height, Order order);
// The game showing in one slot an image it showed before, as a host that
// keeps its images in a cache hands back the very same image: the given
// live image goes into the slot (even one the plugin keeps aside), and the
// image the slot held is freed unless the other slot holds it too.
Picture* showImageAgain(int32_t number, Slot slot, Image* image);
// The game putting one image in both slots: the picture's first image goes
// into its second slot too, and the image the second slot held is freed.
// Null when there is no picture.
Picture* shareFirstImage(int32_t number);

// A host-owned image, as the host would hold in a picture slot.
Image* newHostImage(int32_t width, int32_t height);
// Sets every pixel to the given bytes (size must be width * height).
void setPixels(Image* image, const std::vector<uint8_t>& pixels);
std::vector<uint8_t> pixels(const Image* image);

// The host variables that the fixed words point to. Clearing one makes the host
// "hold no PictureManager / StateStore" at that moment.
void setPictureManagerPresent(bool present);
void setStateStorePresent(bool present);
// The objects themselves, whether or not the host holds them at the moment.
PictureManager* pictureManager();
StateStore* stateStore();
// Gives the store count elements, each pattern-filled, through the stand-in's
// own allocator (the one resizeBuffer uses).
void setVariables(int32_t count);
void setSwitches(int32_t count);

// Whether the program image check should succeed; off makes the stand-in look
// like a process that is not the host (its image header says another base).
void setLooksLikeHost(bool looksLikeHost);

// --- Images
bool isLiveImage(const Image* image);
size_t liveImageCount();
size_t pluginImageCount();  // live images made through constructImage
bool madeByPlugin(const Image* image);
// Which image since install this is, counting from 1 (0 when not live); the
// key to hostPixel and newPaletteByte.
uint32_t imageSerial(const Image* image);

// --- Checks. Guard damage around any block, double or unknown frees, bad
// arguments to a routine (negative sizes, wrong class reference or flags, a
// PictureManager that is not the current one) all land here.
void checkGuards();
const std::vector<std::string>& violations();

// --- Error boxes the plugin showed, in order.
std::vector<MessageBoxCall>& messageBoxes();

// --- Host records handed to the callbacks, in guarded pattern-filled memory.
// Parameter slots not given keep the pattern.
ParsedComment* makeComment(const std::string& name, const std::vector<double>& numbers);
ScriptLine* makeScriptLine(int32_t code, const std::vector<int32_t>& parameters);

// Values left in ECX and EDX (and EAX for routines without a result) when a
// routine returns.
constexpr uint32_t scrambleEcx = 0xDEADBEEF;
constexpr uint32_t scrambleEdx = 0xBAADF00D;
constexpr uint32_t scrambleEax = 0xCAFEBABE;

// Fill bytes, none of them 0 or 1, so that a test can tell which bytes anyone
// wrote and a value that nobody set never passes for a real one.
constexpr uint8_t recordFill = 0xC3;    // host records and objects, before their fields are set
constexpr uint8_t arrayFill = 0x3C;     // switches and variables from setSwitches / setVariables
constexpr uint8_t grownFill = 0xE7;     // bytes that resizeBuffer adds behind the old ones
constexpr uint8_t newPixelFill = 0x6B;  // every pixel that setImageSize hands out
constexpr uint8_t newImageMaskFlag = 0x5A;  // Image.maskFlag of every new image
constexpr uint8_t pictureMaskFlag = 0x37;   // Picture.maskFlag from addPicture

// With zeros on, setImageSize gives pixel i the value newPixelValue(i), which
// is 0 for every fifth pixel, instead of newPixelFill everywhere: index 0 where
// nobody drew shows what a draw with transparent index 0 leaves alone.
void setNewPixelsWithZeros(bool withZeros);
uint8_t newPixelValue(size_t index);

// Pixel (x, y) of the serial-th image the stand-in made since install (host
// images from addPicture / newHostImage get it; never 0, rows differ).
uint8_t hostPixel(uint32_t serial, int32_t x, int32_t y);
// Byte k of the palette that a new image gets (never 0, differs per image).
uint8_t newPaletteByte(uint32_t serial, int32_t k);

}  // namespace standIn
