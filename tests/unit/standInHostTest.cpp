// The stand-in host itself: every other test trusts it to behave like the
// host and to catch what the host would choke on, so it is tested first.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "host/hostRoutines.h"
#include "commandNames.h"
#include "errorTexts.h"
#include "platform/platform.h"
#include "standInHost.h"

namespace {

using standIn::Routine;
using standIn::address;
using standIn::erasePictureCode;

std::string allViolations() {
    std::string text;
    for (const std::string& item : standIn::violations()) text += "[" + item + "] ";
    return text.empty() ? "(none)" : text;
}

// Every test starts from a fresh install and ends with a reset, so no picture, image or log entry
// passes from one test to the next. Tests that loop over a table call install() again for each
// row, for the same reason.
class StandInHostTest : public ::testing::Test {
protected:
    void SetUp() override { standIn::install(); }
    void TearDown() override { standIn::reset(); }
};

// An image made the way the plugin makes one.
Image* pluginImage(int32_t width, int32_t height) {
    // Flag 1 asks the routine to allocate the record. A new image is 0 x 0 until setImageSize
    // gives it pixels, so both calls are needed. Both also go into the call log, so a test that
    // counts calls has to allow for them or call clearCalls() first.
    Image* image = constructImage(imageClassReference(), 1);
    setImageSize(image, width, height);
    return image;
}

TEST_F(StandInHostTest, imageCheckPassesOnlyWhileTheProgramLooksLikeTheHost) {
    // This depends on where the test program itself is loaded, not on install(): its image has to
    // sit at hostAddress::imageBase for the fixed host addresses to fall inside it.
    EXPECT_EQ(programImageBase(), reinterpret_cast<const void*>(hostAddress::imageBase))
        << "the test build's program image is the stand-in's range";
    EXPECT_TRUE(hostImageIsPresent()) << "after install";
    standIn::setLooksLikeHost(false);
    EXPECT_FALSE(hostImageIsPresent()) << "with a header that names another base";
    standIn::setLooksLikeHost(true);
    EXPECT_TRUE(hostImageIsPresent()) << "header put back";
    // The header is spoiled a second time so that the following install() has something to repair.
    // Without this line the last check would pass even if install() left the header alone.
    standIn::setLooksLikeHost(false);
    standIn::install();
    EXPECT_TRUE(hostImageIsPresent()) << "install gives the host's header again";
}

TEST_F(StandInHostTest, fixedWordsLeadToTheHostVariables) {
    // There are two levels here: the location is the address of the host's variable, and the
    // variable holds the object or null. The test keeps the locations in locals and reads through
    // them again after each change, as code that looked them up once would.
    PictureManager** managerLocation = pictureManagerLocation();
    StateStore** storeLocation = stateStoreLocation();
    ASSERT_NE(managerLocation, nullptr) << "PictureManager location word";
    ASSERT_NE(storeLocation, nullptr) << "StateStore location word";
    EXPECT_EQ(*managerLocation, standIn::pictureManager()) << "host variable holds the current manager";
    EXPECT_EQ(*storeLocation, standIn::stateStore()) << "host variable holds the store";
    EXPECT_NE(imageClassReference(), nullptr) << "class reference word";
    EXPECT_NE(static_cast<void*>(imageClassReference()), static_cast<void*>(standIn::pictureManager()))
        << "class reference is an object of its own";

    // Taking an object away clears the host's variable but leaves the location valid. Code that
    // checks only the location for null would therefore go on to use a null manager or store.
    standIn::setPictureManagerPresent(false);
    standIn::setStateStorePresent(false);
    EXPECT_EQ(pictureManagerLocation(), managerLocation) << "the word stays when the manager goes";
    EXPECT_EQ(*managerLocation, nullptr) << "host holds no PictureManager";
    EXPECT_EQ(*storeLocation, nullptr) << "host holds no StateStore";
    standIn::setPictureManagerPresent(true);
    standIn::setStateStorePresent(true);
    EXPECT_EQ(*managerLocation, standIn::pictureManager()) << "manager back";
    EXPECT_EQ(*storeLocation, standIn::stateStore()) << "store back";

    // The plugin keeps the locations from its load on, over many installs.
    standIn::install();
    EXPECT_EQ(pictureManagerLocation(), managerLocation) << "PictureManager location after install";
    EXPECT_EQ(stateStoreLocation(), storeLocation) << "StateStore location after install";
    EXPECT_EQ(*managerLocation, standIn::pictureManager()) << "fresh manager behind the same location";
}

// The first half covers a hit, a miss and what the log keeps of both. The second half separates
// the number a picture is registered under from the number in its own record.
TEST_F(StandInHostTest, findPictureGivesThePictureOrNullAndIsLogged) {
    Picture* five = standIn::addPicture(5, 2, 2, 2, 2);
    PictureManager* manager = *pictureManagerLocation();
    EXPECT_EQ(findPicture(manager, 5), five) << "picture 5";
    EXPECT_EQ(findPicture(manager, -5), nullptr) << "no picture -5";

    const auto& log = standIn::calls();
    // An ASSERT, because the lines below index the log and would read past its end if a call were
    // missing.
    ASSERT_EQ(log.size(), 2u) << "two calls logged";
    EXPECT_EQ(log[0].routine, Routine::findPicture) << "routine of the first call";
    EXPECT_EQ(log[0].arguments[0], address(manager)) << "manager in EAX";
    EXPECT_EQ(log[0].arguments[1], 5u) << "number in EDX";
    EXPECT_EQ(log[0].result, address(five)) << "result logged";
    // The log holds raw 32-bit register values, so -5 is compared as 0xFFFFFFFB. A routine that
    // took only the low byte or word of EDX would fail here.
    EXPECT_EQ(log[1].arguments[1], static_cast<uint32_t>(-5)) << "negative number arrives whole";
    EXPECT_EQ(log[1].result, 0u) << "null result logged";

    // A picture found under a number other than its own.
    const Image* displaced = standIn::addPicture(7, 2, 2, 2, 2)->image;
    standIn::movePicture(5, 7);
    // After the move, number 7 leads to the record whose own number field still says 5. Code that
    // looks a picture up and then trusts its number field would get a different number from the
    // one it asked for.
    EXPECT_EQ(findPicture(manager, 7), five) << "the moved picture is found under its new number";
    EXPECT_EQ(five->number, 5) << "and keeps its own Picture.number";
    EXPECT_EQ(findPicture(manager, 5), nullptr) << "nothing is found under its old number";
    EXPECT_FALSE(standIn::isLiveImage(displaced)) << "the picture that was there is gone with its images";
    EXPECT_TRUE(standIn::violations().empty()) << allViolations();
}

// Walks one image through its whole life in the order a caller must keep: construct, size, apply
// the palette, destroy. The log is then compared with that sequence, so adding a routine call to
// this test also means adding a row to the table below.
TEST_F(StandInHostTest, imageRoutinesMakeSizeAndFreeImages) {
    ImageClass* classReference = imageClassReference();
    Image* image = constructImage(classReference, 1);
    ASSERT_TRUE(standIn::isLiveImage(image)) << "constructImage gives a live image";
    EXPECT_TRUE(standIn::madeByPlugin(image)) << "made by the plugin";
    EXPECT_EQ(standIn::pluginImageCount(), 1u) << "one plugin image";
    EXPECT_EQ(image->width, 0) << "new width";
    EXPECT_EQ(image->height, 0) << "new height";
    EXPECT_EQ(image->maskFlag, standIn::newImageMaskFlag) << "new mask flag";
    // Palette bytes are derived from the image's serial and the byte's index, so the expected
    // value has to be computed with this image's serial. The fill is also checked to be non-zero,
    // which lets a palette that was zeroed later be told from an untouched one.
    const uint32_t serial = standIn::imageSerial(image);
    for (int32_t k = 0; k < 1024; ++k) {
        ASSERT_EQ(image->palette[k], standIn::newPaletteByte(serial, k)) << "palette byte " << k;
        ASSERT_NE(image->palette[k], 0) << "palette byte " << k << " is not 0";
    }

    setImageSize(image, 32, 16);
    EXPECT_EQ(image->width, 32) << "width after setImageSize";
    EXPECT_EQ(image->height, 16) << "height after setImageSize";
    // 32 x 16 gives 512 bytes, one per pixel. The whole block is compared, so both a wrong length
    // and a wrong fill fail.
    const std::vector<uint8_t> pixels = standIn::pixels(image);
    EXPECT_EQ(pixels, std::vector<uint8_t>(512, standIn::newPixelFill)) << "512 pixels of the new-pixel fill";

    applyPalette(image);
    destroyImage(image, 1);
    EXPECT_FALSE(standIn::isLiveImage(image)) << "destroyed";
    EXPECT_EQ(standIn::pluginImageCount(), 0u) << "no plugin image left";

    const auto& log = standIn::calls();
    ASSERT_EQ(log.size(), 4u) << "four calls logged";
    // The fields follow the register order of the log: arguments[0] is EAX, arguments[1] is EDX
    // and arguments[2] is ECX. Registers that a wrapper call has no argument for are expected as
    // 0, and so is the result of a routine that returns nothing.
    struct Expected {
        Routine routine;
        uint32_t eax, edx, ecx, result;
    };
    // The image is already destroyed at this point, but address(image) uses only the pointer's
    // value and doesn't touch the record.
    const Expected expected[] = {
        {Routine::constructImage, address(classReference), 1, 0, address(image)},
        {Routine::setImageSize, address(image), 32, 16, 0},
        {Routine::applyPalette, address(image), 0, 0, 0},
        {Routine::destroyImage, address(image), 1, 0, 0},
    };
    for (size_t i = 0; i < 4; ++i) {
        const char* name = standIn::routineName(expected[i].routine);
        SCOPED_TRACE(name);
        EXPECT_EQ(log[i].routine, expected[i].routine) << "call " << i << " is " << name;
        EXPECT_EQ(log[i].arguments[0], expected[i].eax) << "EAX";
        EXPECT_EQ(log[i].arguments[1], expected[i].edx) << "EDX";
        EXPECT_EQ(log[i].arguments[2], expected[i].ecx) << "ECX";
        EXPECT_EQ(log[i].result, expected[i].result) << "result";
    }
    // Damage to guard bytes becomes a violation only when something checks them, so checkGuards()
    // has to come before the list is read.
    standIn::checkGuards();
    EXPECT_TRUE(standIn::violations().empty()) << allViolations();
}

TEST_F(StandInHostTest, refreshPictureIsLoggedForAHostPicture) {
    Picture* picture = standIn::addPicture(3, 1, 1, 1, 1);
    refreshPicture(picture);
    ASSERT_EQ(standIn::callCount(Routine::refreshPicture), 1u) << "one refresh";
    EXPECT_EQ(standIn::callsTo(Routine::refreshPicture)[0].arguments[0], address(picture)) << "picture in EAX";
    EXPECT_TRUE(standIn::violations().empty()) << allViolations();
}

// Resizes each kind of array in the state store and checks four things: the kept bytes, the filled
// bytes, the untouched counts, and that the guard has moved to the new end.
TEST_F(StandInHostTest, resizeBufferKeepsOldBytesAndFillsNewOnes) {
    struct Case {
        const char* context;
        // Variables are 4-byte integers and switches are single bytes. count is in elements while
        // newSize is in bytes, as resizeBuffer expects: "variables grown" goes from 4 elements, 16
        // bytes, to 40 bytes, so bytes 0 to 15 are kept and 16 to 39 are new.
        bool variables;  // else switches
        int32_t count;
        int32_t newSize;
    };
    const Case cases[] = {
        {"variables grown", true, 4, 40},  {"variables shrunk", true, 4, 8},
        {"variables same size", true, 4, 16}, {"variables to nothing", true, 4, 0},
        {"switches grown", false, 3, 9},   {"switches from none", false, 0, 5},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.context);
        standIn::install();
        StateStore* store = standIn::stateStore();
        // The array that is not under test gets 2 elements, so that the checks on the counts below
        // have a known value for it too.
        standIn::setVariables(row.variables ? row.count : 2);
        standIn::setSwitches(row.variables ? 2 : row.count);
        // resizeBuffer takes the address of the store's pointer field, not the block, because it
        // puts the new block's address into that field. Both fields are seen as void** so that one
        // loop serves both arrays.
        void** block = row.variables ? reinterpret_cast<void**>(&store->variables)
                                     : reinterpret_cast<void**>(&store->switches);
        // In bytes: 4 variables make 16, 3 switches make 3. With no switches it is 0, and the
        // comparison below is between two empty vectors.
        const size_t oldSize = row.variables ? row.count * sizeof(int32_t) : row.count;
        EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(*block), static_cast<uint8_t*>(*block) + oldSize),
                  std::vector<uint8_t>(oldSize, standIn::arrayFill))
            << "arrays start with the array fill";
        // Byte i gets i + 1, so each old byte has a value of its own and a copy that is shifted or
        // cut short shows at the first wrong index.
        for (size_t i = 0; i < oldSize; ++i) static_cast<uint8_t*>(*block)[i] = static_cast<uint8_t>(i + 1);
        const void* before = *block;

        resizeBuffer(block, row.newSize);

        // The pointer must be read again through block after the call. A pointer kept from before
        // the resize, like the one in before, no longer leads to the store's array.
        EXPECT_NE(*block, before) << "a fresh block";
        const auto* bytes = static_cast<const uint8_t*>(*block);
        // When shrinking to 8 bytes the loop ends inside the old content, so only kept bytes are
        // compared. When growing, the bytes from oldSize on must hold grownFill. For size 0 there
        // is nothing to compare.
        for (size_t i = 0; i < static_cast<size_t>(row.newSize); ++i) {
            const uint8_t wanted = i < oldSize ? static_cast<uint8_t>(i + 1) : standIn::grownFill;
            ASSERT_EQ(bytes[i], wanted) << "byte " << i;
        }
        // The routine replaces the block and nothing else. Whoever resizes an array has to set its
        // count separately, or the count and the block disagree.
        EXPECT_EQ(store->variableCount, row.variables ? row.count : 2) << "variable count untouched";
        EXPECT_EQ(store->switchCount, row.variables ? 2 : row.count) << "switch count untouched";
        // The new block is guarded exactly at its new size.
        standIn::checkGuards();
        EXPECT_TRUE(standIn::violations().empty()) << "intact at the new size: " << allViolations();
        // bytes[newSize] is the first byte behind the block; for size 0 that is byte 0. XOR with
        // 0xFF changes it whatever its value was, so exactly one violation must follow. The next
        // row's install() starts over from an intact state.
        const_cast<uint8_t*>(bytes)[row.newSize] ^= 0xFF;
        standIn::checkGuards();
        EXPECT_EQ(standIn::violations().size(), 1u) << "write behind the new size found";
    }
}

TEST_F(StandInHostTest, badArgumentsAreViolations) {
    struct Case {
        const char* context;
        // A std::function and not a plain function pointer, because one of the rows captures a
        // local array.
        std::function<void()> action;
        const char* expected;
    };
    // Memory on the test's own stack, which the host's allocator can't have handed out. One row
    // captures it by reference, so it has to live as long as the loop that runs the rows.
    int32_t notAHostBlock[4] = {};
    const Case cases[] = {
        {"findPicture with another manager",
         [] { findPicture(reinterpret_cast<PictureManager*>(standIn::stateStore()), 1); },
         "findPicture: manager"},
        {"findPicture while the host holds no manager",
         [] {
             // The manager has to go first, so that the call meets a host variable that is already
             // null. The violation is then about the missing manager and not about the argument.
             standIn::setPictureManagerPresent(false);
             findPicture(standIn::pictureManager(), 1);
         },
         "holds no PictureManager"},
        {"constructImage with a foreign class reference",
         [] { constructImage(reinterpret_cast<ImageClass*>(standIn::pictureManager()), 1); },
         "constructImage: class reference"},
        {"constructImage without allocate flag", [] { constructImage(imageClassReference(), 0); },
         "constructImage: flag 0"},
        {"destroyImage without free flag", [] { destroyImage(pluginImage(2, 2), 0); }, "destroyImage: flag 0"},
        {"destroyImage of something that is no image",
         [] { destroyImage(reinterpret_cast<Image*>(standIn::pictureManager()), 1); }, "is not a live image"},
        {"setImageSize with negative width", [] { setImageSize(pluginImage(2, 2), -1, 4); }, "negative size -1 x 4"},
        {"setImageSize with negative height", [] { setImageSize(pluginImage(2, 2), 4, -3); }, "negative size 4 x -3"},
        {"setImageSize of a freed image",
         [] {
             // Making, sizing and freeing the image are all proper calls, so the single violation
             // that is allowed has to come from the last one, which uses the freed record.
             Image* image = pluginImage(1, 1);
             destroyImage(image, 1);
             setImageSize(image, 2, 2);
         },
         "setImageSize: "},
        {"resizeBuffer of a pixel block",
         [] { resizeBuffer(reinterpret_cast<void**>(&pluginImage(2, 2)->pixels), 8); },
         "not allocated by the host's allocator"},
        {"resizeBuffer of a block the host never made",
         [&notAHostBlock] {
             // resizeBuffer wants the address of a pointer, so the array needs a pointer variable
             // to stand in front of it.
             void* block = notAHostBlock;
             resizeBuffer(&block, 8);
         },
         "not allocated by the host's allocator"},
        {"resizeBuffer to a negative size",
         [] { resizeBuffer(reinterpret_cast<void**>(&standIn::stateStore()->variables), -4); },
         "resizeBuffer: negative size -4"},
        {"applyPalette of something that is no image",
         [] { applyPalette(reinterpret_cast<Image*>(standIn::stateStore())); }, "applyPalette: "},
        {"refreshPicture of something that is no picture",
         [] { refreshPicture(reinterpret_cast<Picture*>(standIn::stateStore())); }, "refreshPicture: "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.context);
        // Clears the violations of the previous row; without it the count of exactly one would
        // fail from the second row on.
        standIn::install();
        row.action();
        // Exactly one matters in both directions: none means the fault was missed, two mean that
        // one mistake is reported twice. It is an ASSERT because the next check reads element 0.
        ASSERT_EQ(standIn::violations().size(), 1u) << "one violation: " << allViolations();
        EXPECT_NE(standIn::violations()[0].find(row.expected), std::string::npos)
            << "the violation names the fault: " << allViolations();
        EXPECT_FALSE(standIn::calls().empty()) << "the bad call is logged too";
    }
}

// Damages one guarded byte per row, from pixel blocks and records to routine code and the fixed
// words, and checks that the report names what was hit.
TEST_F(StandInHostTest, guardDamageIsFound) {
    struct Case {
        const char* context;
        // Run after install(), so the block it makes and the address it returns belong to the
        // current row.
        std::function<uint8_t*()> target;  // the byte that a stray write hits
        const char* expected;
    };
    // The offsets point just outside the blocks. A 5 x 3 image has 15 pixels at 0 to 14, so pixels
    // + 15 is the first byte behind them and pixels - 1 the last one before. A 0 x 0 image has no
    // pixels, so its guard starts at pixels itself.
    const Case cases[] = {
        {"one byte behind a pixel block",
         [] { Image* image = pluginImage(5, 3); return image->pixels + 15; }, "pixels of image"},
        {"one byte before a pixel block", [] { return pluginImage(5, 3)->pixels - 1; }, "pixels of image"},
        {"behind an empty pixel block", [] { return pluginImage(0, 0)->pixels; }, "pixels of image"},
        {"behind the variables",
         [] {
             // The count has to be set before the pointer is read. With 3 variables the valid
             // elements are 0 to 2, so variables + 3 points at the first byte behind the block, 12
             // bytes in.
             standIn::setVariables(3);
             return reinterpret_cast<uint8_t*>(standIn::stateStore()->variables + 3);
         },
         "variables"},
        {"behind a comment",
         [] { return reinterpret_cast<uint8_t*>(standIn::makeComment("hvx_x", {1.0})) + sizeof(ParsedComment); },
         "comment hvx_x"},
        {"behind a script line's parameters",
         [] { return reinterpret_cast<uint8_t*>(standIn::makeScriptLine(erasePictureCode, {4, 5})->parameters + 2); },
         "parameters of script line"},
        {"a routine's code", [] { return reinterpret_cast<uint8_t*>(applyPalette.address); },
         "routine applyPalette"},
        {"a fixed word", [] { return reinterpret_cast<uint8_t*>(hostAddress::imageClassReferenceWord) + 3; },
         "image class reference word"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.context);
        standIn::install();
        uint8_t* target = row.target();
        standIn::checkGuards();
        // Proves that building the target did no damage of its own, so the violation found further
        // down can only come from the flipped byte. Inverting all the bits guarantees a change
        // whatever the byte held.
        ASSERT_TRUE(standIn::violations().empty()) << "intact first: " << allViolations();
        *target = static_cast<uint8_t>(~*target);
        standIn::checkGuards();
        ASSERT_EQ(standIn::violations().size(), 1u) << "the damage is found: " << allViolations();
        EXPECT_NE(standIn::violations()[0].find(row.expected), std::string::npos)
            << "the violation names the block: " << allViolations();
        // The damage is still in place here. A second check must not add a second entry, or tests
        // that check guards several times would count one stray write more than once.
        standIn::checkGuards();
        EXPECT_EQ(standIn::violations().size(), 1u) << "reported once";
        *target = static_cast<uint8_t>(~*target);  // the host range must work for the next row
    }
}

// Freeing an image checks its guards without any call to checkGuards(), and freeing it again is
// refused with a violation of its own.
TEST_F(StandInHostTest, destroyChecksGuardsAndRefusesASecondFree) {
    Image* image = pluginImage(4, 4);
    // A 4 x 4 image has pixels 0 to 15, so index 16 is the first guard byte.
    image->pixels[16] = 0;
    destroyImage(image, 1);
    ASSERT_EQ(standIn::violations().size(), 1u) << "damage found on free: " << allViolations();
    EXPECT_NE(standIn::violations()[0].find("pixels of image"), std::string::npos) << allViolations();

    destroyImage(image, 1);
    // The count rises from 1 to 2: the second free adds its own report and doesn't repeat the
    // damage already found. The old entry stays at index 0, which is why the new one is read at
    // index 1.
    ASSERT_EQ(standIn::violations().size(), 2u) << "second free: " << allViolations();
    EXPECT_NE(standIn::violations()[1].find("destroyImage: "), std::string::npos) << allViolations();
    EXPECT_NE(standIn::violations()[1].find("not a live image"), std::string::npos) << allViolations();
    EXPECT_EQ(standIn::liveImageCount(), 0u) << "nothing live";
}

// What the registers hold after a routine returns, called straight through
// its address as the plugin's wrappers do.
struct Registers {
    uint32_t eax, ecx, edx;
};

// The three parameters are both input and output of the assembly: they are loaded into their
// registers before the call and hold what the routine left there afterwards. The target goes in
// EDI and the saved stack pointer in ESI, so a routine called this way must preserve both. The
// memory clobber is needed because routines write through the pointers they get.
Registers callRaw(uintptr_t address, uint32_t eax, uint32_t edx, uint32_t ecx) {
    // The stack is aligned here as at any call, whatever the compiler did
    // around this statement; ESI keeps the caller's ESP (the handler saves it).
    asm volatile(
        "mov %%esp, %%esi\n\t"
        "and $-16, %%esp\n\t"
        "call *%[target]\n\t"
        "mov %%esi, %%esp"
        : "+a"(eax), "+d"(edx), "+c"(ecx)
        : [target] "D"(address)
        : "esi", "memory", "cc");
    // The struct's order is EAX, ECX, EDX, while the parameters come as EAX, EDX, ECX. The
    // initialiser goes by position, so changing either order without care would swap two values
    // silently.
    return Registers{eax, ecx, edx};
}

// Bypasses the C++ wrappers to look at the bare register contract: arguments arrive in EAX, EDX
// and ECX, the result comes back in EAX, and the other registers return with known junk.
TEST_F(StandInHostTest, routinesReceiveRegistersAndScrambleThemOnReturn) {
    Picture* picture = standIn::addPicture(9, 2, 2, 2, 2);
    Image* image = pluginImage(2, 2);
    standIn::setVariables(2);
    StateStore* store = standIn::stateStore();
    PictureManager* manager = standIn::pictureManager();
    struct Case {
        Routine routine;
        uintptr_t address;
        uint32_t eax, edx, ecx;
        // How many registers the routine takes, counted in the order EAX, EDX, ECX. Registers
        // beyond that are loaded with marker values such as 0x4444 and are not compared with the
        // log.
        int arguments;
        bool hasResult;
    };
    // The rows share one picture, one image and one store, and there is no install() in the loop
    // because that would invalidate these addresses. The order therefore matters: destroyImage has
    // to stay last, since setImageSize and applyPalette need the same image alive.
    const Case cases[] = {
        {Routine::findPicture, findPicture.address, address(manager), 9, 0x1111, 2, true},
        {Routine::resizeBuffer, resizeBuffer.address, address(&store->variables), 12, 0x2222, 2, false},
        {Routine::constructImage, constructImage.address, address(imageClassReference()), 1, 0x3333, 2, true},
        {Routine::setImageSize, setImageSize.address, address(image), 3, 5, 3, false},
        {Routine::applyPalette, applyPalette.address, address(image), 0x4444, 0x5555, 1, false},
        {Routine::refreshPicture, refreshPicture.address, address(picture), 0x6666, 0x7777, 1, false},
        {Routine::destroyImage, destroyImage.address, address(image), 1, 0x8888, 2, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(standIn::routineName(row.routine));
        // Leaves the log with this row's call alone, so index 0 is the right entry. In the first
        // round it also drops the two calls that pluginImage made above.
        standIn::clearCalls();
        const Registers after = callRaw(row.address, row.eax, row.edx, row.ecx);
        ASSERT_EQ(standIn::calls().size(), 1u) << "one call logged";
        const standIn::Call& call = standIn::calls()[0];
        EXPECT_EQ(call.routine, row.routine) << "routine";
        // Put into the log's order, so that index k means the same register on both sides.
        const uint32_t sent[3] = {row.eax, row.edx, row.ecx};
        for (int k = 0; k < row.arguments; ++k) {
            EXPECT_EQ(call.arguments[k], sent[k]) << "argument " << k << " from EAX, EDX, ECX";
        }
        // Callers may not count on ECX or EDX over a call. Fixed junk values make code that does
        // so fail the same way on each run, instead of working by luck.
        EXPECT_EQ(after.ecx, standIn::scrambleEcx) << "ECX scrambled";
        EXPECT_EQ(after.edx, standIn::scrambleEdx) << "EDX scrambled";
        if (row.hasResult) {
            EXPECT_EQ(after.eax, call.result) << "result in EAX";
            // Rules out that the check above passes merely because a failed call left 0 in both
            // places.
            EXPECT_NE(after.eax, 0u) << "a real result";
        } else {
            // A routine without a result leaves junk in EAX too, so a caller that takes it for a
            // return value gets a recognisable wrong number.
            EXPECT_EQ(after.eax, standIn::scrambleEax) << "EAX scrambled";
        }
    }
    EXPECT_TRUE(standIn::violations().empty()) << allViolations();
}

// Values kept in registers over the wrappers' calls must survive the scramble;
// at -O2 the compiler keeps the loop's state in registers.
TEST_F(StandInHostTest, callersKeepTheirValuesOverRoutineCalls) {
    for (int32_t number = 1; number <= 3; ++number) standIn::addPicture(number, 1, 1, 1, 1);
    PictureManager* manager = *pictureManagerLocation();
    ImageClass* classReference = imageClassReference();
    // Both sums mix in values that live across the calls: the loop counter, the picture's number
    // and the image's size. If a wrapper fails to tell the compiler that a register changes, one
    // of these values is spoiled and the totals move away from the expected ones.
    int64_t numberSum = 0;
    int64_t areaSum = 0;
    for (int32_t i = 0; i < 300; ++i) {
        // Runs through 1, 2, 3 and repeats, which matches the three pictures added above, so a
        // lookup that fails points to a spoiled value.
        const int32_t number = i % 3 + 1;
        Picture* picture = findPicture(manager, number);
        ASSERT_NE(picture, nullptr) << "round " << i;
        numberSum += static_cast<int64_t>(picture->number) * i;
        Image* image = constructImage(classReference, 1);
        // Widths run from 1 to 7 and heights from 1 to 3. The two cycles differ in length, so the
        // combinations repeat only after 21 rounds and swapped or stale arguments don't cancel out
        // easily.
        setImageSize(image, i % 7 + 1, number);
        areaSum += static_cast<int64_t>(image->width) * image->height;
        destroyImage(image, 1);
    }
    // The same sums without any routine call, so the scramble can't reach them. They come to 89900
    // for the numbers and 2398 for the areas.
    int64_t wantedNumbers = 0;
    int64_t wantedArea = 0;
    for (int32_t i = 0; i < 300; ++i) {
        wantedNumbers += static_cast<int64_t>(i % 3 + 1) * i;
        wantedArea += static_cast<int64_t>(i % 7 + 1) * (i % 3 + 1);
    }
    EXPECT_EQ(numberSum, wantedNumbers) << "picture numbers over 300 rounds";
    EXPECT_EQ(areaSum, wantedArea) << "image sizes over 300 rounds";
    const std::vector<standIn::Call> sizes = standIn::callsTo(Routine::setImageSize);
    ASSERT_EQ(sizes.size(), 300u) << "every setImageSize logged";
    // In the last round i is 299: 299 % 7 is 5, so the width is 6, and 299 % 3 is 2, so the height
    // is 3.
    EXPECT_EQ(sizes[299].arguments[1], 299u % 7 + 1) << "last width";
    EXPECT_EQ(sizes[299].arguments[2], 299u % 3 + 1) << "last height";
    // Three pictures with two images each make 6. The 300 images made in the loop were all
    // destroyed in their own round.
    EXPECT_EQ(standIn::liveImageCount(), 6u) << "only the pictures' images live";
    EXPECT_TRUE(standIn::violations().empty()) << allViolations();
}

// Checks that a host picture's content identifies it: pixels, current values and untouched fields
// are all recognisable, so a test can tell which picture, image and position a value came from.
TEST_F(StandInHostTest, picturesHoldRecognisableHostContent) {
    Picture* picture = standIn::addPicture(7, 4, 3, 2, 5);
    ASSERT_EQ(standIn::picture(7), picture) << "picture 7 registered";
    EXPECT_EQ(picture->number, 7) << "number";
    EXPECT_EQ(picture->maskFlag, standIn::pictureMaskFlag) << "mask flag";
    struct Slot {
        const char* context;
        Image* image;
        int32_t width, height;
    };
    // The two images get different sizes, 4 x 3 and 2 x 5, so swapped slots or swapped dimensions
    // fail the size checks.
    const Slot slots[] = {{"image", picture->image, 4, 3}, {"secondary image", picture->secondaryImage, 2, 5}};
    for (const Slot& slot : slots) {
        SCOPED_TRACE(slot.context);
        ASSERT_TRUE(standIn::isLiveImage(slot.image)) << "live";
        EXPECT_FALSE(standIn::madeByPlugin(slot.image)) << "is the host's";
        EXPECT_EQ(slot.image->width, slot.width) << "width";
        EXPECT_EQ(slot.image->height, slot.height) << "height";
        const uint32_t serial = standIn::imageSerial(slot.image);
        const std::vector<uint8_t> pixels = standIn::pixels(slot.image);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(slot.width * slot.height)) << "width x height pixels";
        for (int32_t y = 0; y < slot.height; ++y) {
            for (int32_t x = 0; x < slot.width; ++x) {
                // Rows follow each other without padding, top index first: in the image that is 4
                // wide, pixel x = 1, y = 2 is at 2 * 4 + 1 = 9.
                const uint8_t value = pixels[y * slot.width + x];
                EXPECT_EQ(value, standIn::hostPixel(serial, x, y)) << "pixel " << x << "," << y;
                EXPECT_NE(value, 0) << "pixel " << x << "," << y << " is not 0";
            }
        }
        // Compares the first pixels of rows 0 and 1. If rows looked alike, a test that flips or
        // copies rows could pass with the rows in the wrong place.
        EXPECT_NE(pixels[0], pixels[slot.width]) << "rows differ";
    }
    EXPECT_NE(standIn::pixels(picture->image)[0], standIn::pixels(picture->secondaryImage)[0])
        << "the two images differ";

    // A set drops equal values, so a size of 11 proves that all eleven differ. Code that reads the
    // wrong current field then gets a visibly wrong number. A new field in this list needs the
    // expected size raised with it.
    const double current[] = {picture->currentX, picture->currentY, picture->currentMagnification,
                              picture->currentTransparency[0], picture->currentTransparency[1],
                              picture->currentColor[0], picture->currentColor[1], picture->currentColor[2],
                              picture->currentColor[3], picture->currentEffectStrength, picture->rotationAngle};
    EXPECT_EQ(std::set<double>(std::begin(current), std::end(current)).size(), 11u) << "current fields distinct";
    const auto* bytes = reinterpret_cast<const uint8_t*>(picture);
    // Covers the bytes from targetX up to but not including rotationAngle, and so relies on the
    // order of the fields in Picture. As they hold nothing but the fill, any later write to a
    // target field can be seen.
    for (size_t at = offsetof(Picture, targetX); at < offsetof(Picture, rotationAngle); ++at) {
        ASSERT_EQ(bytes[at], standIn::recordFill) << "target byte " << at << " keeps the fill";
    }
    // The call inside this check also registers picture 8, which the counts below rely on. One
    // step in the picture's number moves currentX by exactly 10000.
    EXPECT_EQ(standIn::addPicture(8, 1, 1, 1, 1)->currentX - picture->currentX, 10000.0)
        << "pictures differ in their current values";

    ASSERT_EQ(standIn::liveImageCount(), 4u) << "two pictures, two images each";
    // Adds a picture under a number already in use. The two old images are freed and two new ones
    // made, so the count stays at 4. The pointer taken at the start is not used after this.
    standIn::addPicture(7, 1, 1, 1, 1);
    EXPECT_EQ(standIn::liveImageCount(), 4u) << "a replaced picture's images go";
    standIn::removePicture(7);
    standIn::removePicture(8);
    EXPECT_EQ(standIn::picture(7), nullptr) << "picture 7 removed";
    EXPECT_EQ(standIn::liveImageCount(), 0u) << "removed pictures' images go";
    standIn::checkGuards();
    EXPECT_TRUE(standIn::violations().empty()) << allViolations();
}

TEST_F(StandInHostTest, showingNewImagesReplacesAndFreesWhatThePictureHeld) {
    Picture* picture = standIn::addPicture(3, 4, 2, 4, 2);
    Image* const oldFirst = picture->image;
    Image* const oldSecond = picture->secondaryImage;
    // A plugin image in a slot, as a flip leaves one, goes the same way.
    Image* const pluginMade = pluginImage(4, 2);
    // Written straight into the record, without any routine. The image that was in the slot stays
    // alive but belongs to no slot any more, which the check on oldSecond below makes use of.
    picture->secondaryImage = pluginMade;
    standIn::clearCalls();

    // No order is passed, so the default applies: the new images are made before the old ones are
    // freed. The record itself stays where it is; only its image pointers change, so a caller may
    // keep the Picture pointer but not the Image pointers.
    EXPECT_EQ(standIn::showNewImages(3, 2, 2, 5, 1), picture) << "the same picture record";

    EXPECT_TRUE(standIn::calls().empty()) << "the host's own work calls no routine";
    EXPECT_FALSE(standIn::isLiveImage(oldFirst)) << "the old first image is freed";
    EXPECT_FALSE(standIn::isLiveImage(pluginMade)) << "the plugin's image in the slot is freed";
    EXPECT_TRUE(standIn::isLiveImage(oldSecond)) << "an image no slot holds is not the picture's to free";
    ASSERT_TRUE(standIn::isLiveImage(picture->image) && standIn::isLiveImage(picture->secondaryImage))
        << "two new images";
    // Image records are all of one size, so a freed record's address could be handed straight to a
    // new image. Different addresses here show that the old images were still held while the new
    // ones were made.
    EXPECT_TRUE(picture->image != oldFirst && picture->secondaryImage != pluginMade)
        << "at addresses of their own";
    EXPECT_FALSE(standIn::madeByPlugin(picture->image) || standIn::madeByPlugin(picture->secondaryImage))
        << "the new images are the host's";
    EXPECT_TRUE(picture->image->width == 2 && picture->image->height == 2) << "first image size";
    EXPECT_TRUE(picture->secondaryImage->width == 5 && picture->secondaryImage->height == 1)
        << "second image size";
    EXPECT_EQ(standIn::pixels(picture->image)[1], standIn::hostPixel(standIn::imageSerial(picture->image), 1, 0))
        << "filled like any host image";
    EXPECT_EQ(standIn::showNewImages(4, 1, 1, 1, 1), nullptr) << "no picture 4, nothing shown";
    standIn::checkGuards();
    EXPECT_TRUE(standIn::violations().empty()) << allViolations();
}

// Shows that a pointer kept past a free can point at a different, valid image later on, so
// comparing addresses is not enough to recognise an image.
TEST_F(StandInHostTest, aFreedBlockIsHandedBackToTheNextRequestOfItsSize) {
    Image* const first = pluginImage(4, 2);
    const uint8_t* const firstPixels = first->pixels;
    destroyImage(first, 1);
    // The same 4 x 2 size matters: reuse goes by block size, and 8 bytes are needed to get the
    // 8-byte pixel block back.
    Image* const again = pluginImage(4, 2);
    EXPECT_EQ(again, first) << "the image record takes the freed address";
    EXPECT_EQ(again->pixels, firstPixels) << "so does its pixel block";
    EXPECT_EQ(standIn::pixels(again), std::vector<uint8_t>(8, standIn::newPixelFill))
        << "handed out filled like any new block";

    destroyImage(again, 1);
    // 3 x 3 needs 9 pixel bytes, so the waiting 8-byte block doesn't fit the request. The image
    // record has the same size as before and is reused.
    Image* const other = pluginImage(3, 3);
    EXPECT_EQ(other, first) << "records are all of one size";
    EXPECT_NE(other->pixels, firstPixels) << "a pixel block of another size is a block of its own";
    standIn::checkGuards();
    EXPECT_TRUE(standIn::violations().empty()) << allViolations();

    // A freed block is kept for reuse, but the image counts as dead from the free on. The second
    // destroyImage must therefore give one violation and not pass as a normal free.
    Image* const freed = pluginImage(5, 1);
    destroyImage(freed, 1);
    destroyImage(freed, 1);
    EXPECT_EQ(standIn::violations().size(), 1u) << "a block waiting to be handed back is not live: "
                                                << allViolations();
    // The double free above has already left an entry, so the next check counts from here instead
    // of from zero.
    const size_t before = standIn::violations().size();
    Image* const written = pluginImage(6, 1);
    uint8_t* const stale = written->pixels;
    destroyImage(written, 1);
    stale[2] = 7;  // a write through a pointer kept past the free
    // The returned image is not needed, only the request itself: it has to be 6 bytes again to
    // draw the written block, as a request of another size would get a different one.
    pluginImage(6, 1);
    EXPECT_EQ(standIn::violations().size(), before + 1) << "the write after the free shows when the block comes back: "
                                                        << allViolations();
}

// Runs the same replacement in both orders. Freed first is the harder case for code that remembers
// images by address, because nothing in the pointers shows that the images are new.
TEST_F(StandInHostTest, newImagesTakeTheOldAddressesOnlyWhenTheOldAreFreedFirst) {
    struct Case {
        const char* context;
        standIn::Order order;
        bool sameAddresses;
    };
    const Case cases[] = {
        {"made first", standIn::Order::madeFirst, false},
        {"freed first", standIn::Order::freedFirst, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.context);
        standIn::install();
        Picture* picture = standIn::addPicture(3, 4, 2, 4, 2);
        Image* const oldFirst = picture->image;
        Image* const oldSecond = picture->secondaryImage;
        // The pixel addresses are copied out now, because the old records may be freed or refilled
        // by the replacement.
        const uint8_t* const oldPixels[] = {oldFirst->pixels, oldSecond->pixels};
        // Read while the old image is alive. The serial tells two images apart even when the
        // second one sits at the first one's address.
        const uint32_t oldSerial = standIn::imageSerial(oldFirst);

        // The new images have the size of the old ones, 4 x 2. With other sizes the pixel blocks
        // could not come back at the old addresses, even when freed first.
        standIn::showNewImages(3, 4, 2, 4, 2, row.order);

        EXPECT_EQ(picture->image == oldFirst && picture->secondaryImage == oldSecond, row.sameAddresses)
            << "each slot's new image at the old one's address";
        EXPECT_EQ(picture->image->pixels == oldPixels[0] && picture->secondaryImage->pixels == oldPixels[1],
                  row.sameAddresses)
            << "and its pixel block at the old block's";
        EXPECT_NE(standIn::imageSerial(picture->image), oldSerial) << "a new image all the same";
        EXPECT_EQ(standIn::pixels(picture->image)[0], standIn::hostPixel(standIn::imageSerial(picture->image), 0, 0))
            << "with the new image's pixels";
        EXPECT_EQ(standIn::liveImageCount(), 2u) << "the old images are freed";
        standIn::checkGuards();
        EXPECT_TRUE(standIn::violations().empty()) << allViolations();
    }
}

// One image held by both slots must be freed once when both let go of it, and not at all while one
// slot still holds it. The rows cover each way a slot can lose it.
TEST_F(StandInHostTest, oneImageInBothSlotsIsFreedOnceWhateverReplacesIt) {
    struct Case {
        const char* context;
        std::function<void()> replace;
        bool pictureStays;  // with two new images; else the picture is gone
    };
    const Case cases[] = {
        {"both slots anew, made first", [] { standIn::showNewImages(5, 2, 2, 2, 2); }, true},
        {"both slots anew, freed first",
         [] { standIn::showNewImages(5, 2, 2, 2, 2, standIn::Order::freedFirst); }, true},
        {"the second slot anew",
         [] { standIn::showNewImage(5, standIn::Slot::secondaryImage, 2, 2, standIn::Order::freedFirst); }, true},
        {"the picture erased", [] { standIn::removePicture(5); }, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.context);
        standIn::install();
        // The second image is 3 x 1, unlike the first, and is the one that gives way when the
        // first is shared. After sharing, one live image is left.
        Picture* picture = standIn::addPicture(5, 2, 2, 3, 1);
        Image* const first = picture->image;
        Image* const displaced = picture->secondaryImage;
        EXPECT_EQ(standIn::shareFirstImage(5), picture) << "the same record";
        EXPECT_TRUE(picture->image == first && picture->secondaryImage == first) << "one image in both slots";
        EXPECT_FALSE(standIn::isLiveImage(displaced)) << "the image the second slot held is freed";
        EXPECT_EQ(standIn::shareFirstImage(6), nullptr) << "no picture 6";

        row.replace();

        // Replacing both slots frees the shared image and makes two. Replacing only the second
        // keeps the shared one for the first slot and adds one, which is also two. Erasing the
        // picture leaves none.
        EXPECT_EQ(standIn::liveImageCount(), row.pictureStays ? 2u : 0u) << "live: what the slots hold, no more";
        if (row.pictureStays) {
            EXPECT_TRUE(standIn::isLiveImage(picture->image) && standIn::isLiveImage(picture->secondaryImage))
                << "the slots hold live images";
        }
        standIn::checkGuards();
        // Freeing the shared image once per slot would show here as a violation for an image that
        // is no longer live.
        EXPECT_TRUE(standIn::violations().empty()) << "freed once: " << allViolations();
    }
}

TEST_F(StandInHostTest, oneSlotAnewLeavesTheOtherAsItWas) {
    for (const standIn::Slot slot : {standIn::Slot::image, standIn::Slot::secondaryImage}) {
        const bool first = slot == standIn::Slot::image;
        SCOPED_TRACE(first ? "the first slot" : "the second slot");
        standIn::install();
        Picture* picture = standIn::addPicture(2, 4, 2, 4, 2);
        // Both pointers are saved before the change; afterwards the slots are read again and
        // compared with them. Both images are 4 x 2, so the address check holds for either slot.
        Image* const replaced = first ? picture->image : picture->secondaryImage;
        Image* const kept = first ? picture->secondaryImage : picture->image;
        standIn::showNewImage(2, slot, 4, 2, standIn::Order::freedFirst);
        Image* const now = first ? picture->image : picture->secondaryImage;
        EXPECT_EQ(first ? picture->secondaryImage : picture->image, kept) << "the other slot keeps its image";
        EXPECT_TRUE(standIn::isLiveImage(kept)) << "alive";
        EXPECT_EQ(now, replaced) << "freed first: the new image at the old address";
        // The address is the old one, so the content has to prove that the image is new: the pixel
        // must match the serial the image has now.
        EXPECT_EQ(standIn::pixels(now)[0], standIn::hostPixel(standIn::imageSerial(now), 0, 0)) << "a new image";
        EXPECT_EQ(standIn::liveImageCount(), 2u) << "the replaced image is freed";
        EXPECT_TRUE(standIn::violations().empty()) << allViolations();
    }
}

TEST_F(StandInHostTest, commentsAndScriptLinesAreFilledHostRecords) {
    ParsedComment* comment = standIn::makeComment("hvx_next_frame", {5.0, -2.5});
    EXPECT_STREQ(comment->name, "hvx_next_frame") << "name with NUL";
    // The name has 14 characters at 0 to 13 and its NUL at 14, so index 15 is the first byte after
    // the text. The cast keeps a signed char from turning the fill into a negative number in the
    // comparison.
    EXPECT_EQ(static_cast<uint8_t>(comment->name[15]), standIn::recordFill) << "behind the NUL: fill";
    EXPECT_EQ(comment->parameters[0].number, 5.0) << "parameter 0";
    EXPECT_EQ(comment->parameters[1].number, -2.5) << "parameter 1";
    // The fill is compared as bytes and not as a double, because a bit pattern that happens to be
    // a NaN is not equal even to itself.
    uint8_t untouched[sizeof(double)];
    std::memset(untouched, standIn::recordFill, sizeof untouched);
    EXPECT_EQ(std::memcmp(&comment->parameters[2].number, untouched, sizeof untouched), 0)
        << "parameter 2 not given: fill";
    EXPECT_TRUE(standIn::violations().empty()) << allViolations();
    // More parameters than the record takes give a violation. The list was checked to be empty
    // just before, so the count of one belongs to this call.
    standIn::makeComment("hvx_too_many", {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(standIn::violations().size(), 1u) << "six parameters: " << allViolations();

    ScriptLine* line = standIn::makeScriptLine(erasePictureCode, {4, -1});
    EXPECT_EQ(line->code, erasePictureCode) << "code";
    ASSERT_EQ(line->parameterCount, 2) << "count";
    EXPECT_EQ(line->parameters[0], 4) << "parameter 0";
    EXPECT_EQ(line->parameters[1], -1) << "parameter 1";
    // A line without parameters has a null array, so code that reads parameters[0] without looking
    // at the count first fails at once instead of reading leftover bytes.
    ScriptLine* empty = standIn::makeScriptLine(erasePictureCode, {});
    EXPECT_EQ(empty->parameterCount, 0) << "empty line count";
    EXPECT_EQ(empty->parameters, nullptr) << "empty line has no array to read";
}

TEST_F(StandInHostTest, installGivesFreshState) {
    // The steps up to the ASSERT leave something behind in each kind of state that is checked
    // after install(): pictures, images, variables, calls, violations, message boxes and the
    // header.
    standIn::addPicture(1, 2, 2, 2, 2);
    pluginImage(3, 3);
    standIn::setVariables(5);
    // Null is not a live image, so this records a violation. The ASSERT below makes sure of it, as
    // otherwise the later check for an empty list would prove nothing.
    destroyImage(nullptr, 1);
    showMessageBox("text", "title", 16);
    standIn::setLooksLikeHost(false);
    ASSERT_FALSE(standIn::violations().empty()) << "the bad destroy";

    standIn::install();
    EXPECT_TRUE(standIn::calls().empty()) << "log";
    EXPECT_TRUE(standIn::violations().empty()) << allViolations();
    EXPECT_TRUE(standIn::messageBoxes().empty()) << "message boxes";
    EXPECT_EQ(standIn::liveImageCount(), 0u) << "images";
    EXPECT_EQ(standIn::picture(1), nullptr) << "pictures";
    EXPECT_EQ(standIn::stateStore()->variableCount, 0) << "variables";
    EXPECT_TRUE(hostImageIsPresent()) << "header";

    // TearDown() resets again after this, so reset() has to bear being called twice in a row. The
    // location of the manager can still be read afterwards; the variable behind it is null.
    standIn::reset();
    EXPECT_EQ(standIn::pictureManager(), nullptr) << "reset leaves no manager";
    EXPECT_EQ(*pictureManagerLocation(), nullptr) << "nor does the host variable";
}

// Boxes are kept oldest first, with text, title and style as separate fields. The two calls differ
// in text, title and style, so swapped entries would be noticed.
TEST_F(StandInHostTest, messageBoxesAreRecordedInOrder) {
    showMessageBox("first", standIn::errorBoxTitle, standIn::errorBoxStyle);
    showMessageBox("second", "other", 0);
    ASSERT_EQ(standIn::messageBoxes().size(), 2u) << "two boxes";
    EXPECT_EQ(standIn::messageBoxes()[0].text, "first") << "text";
    EXPECT_EQ(standIn::messageBoxes()[0].title, standIn::errorBoxTitle) << "title";
    EXPECT_EQ(standIn::messageBoxes()[0].style, standIn::errorBoxStyle) << "style";
    EXPECT_EQ(standIn::messageBoxes()[1].text, "second") << "order";
}

}  // namespace
