// The command lookup: a text is found exactly when it spells one of the
// names, whole and byte for byte, and then as that name; nothing behind its
// terminator counts; no byte past the longest name and its terminator is
// read. Checked on the plugin's own table and on an index of the same names
// built by the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "commandNames.h"
#include "fencedPage.h"
#include "plugin/dispatcher.h"
#include "plugin/nameIndex.h"

namespace {

// An index built here, from the tests' own list of the names, and read with
// findName directly: the scheme itself, apart from how the plugin's table
// builds its index.
template <size_t count>
constexpr std::array<const char*, count> arrayOf(const char* const (&names)[count]) {
    std::array<const char*, count> copy{};
    for (size_t k = 0; k < count; ++k) copy[k] = names[k];
    return copy;
}
constexpr auto sharedNames = arrayOf(standIn::commandNames);
constexpr size_t sharedWindow = longestOf(sharedNames) + 1;
constexpr auto sharedIndex = makeNameIndex<sharedWindow>(sharedNames);
static_assert(sharedIndex.fault == NameIndexFault::none, "the shared names can be indexed");

// The plugin's names as the tests know them, and the bytes of a name field
// the lookup may read: the longest name and its terminator.
const std::vector<std::string> tableNames(std::begin(standIn::commandNames), std::end(standIn::commandNames));
size_t tableWindow() {
    size_t longest = 0;
    for (const std::string& name : tableNames) longest = std::max(longest, name.size());
    return longest + 1;
}

// Texts as near a name as a text can be without being it: each byte one off
// either way, with its case changed or its high bit set, each byte left out,
// each shorter prefix, and the name with a byte more at either end.
std::vector<std::string> nearMisses(const std::string& name) {
    std::vector<std::string> misses;
    for (size_t i = 0; i < name.size(); ++i) {
        for (int change : {1, -1, 0x80}) {
            std::string miss = name;
            miss[i] = static_cast<char>(static_cast<unsigned char>(miss[i]) + change);
            misses.push_back(miss);
        }
        if (std::isalpha(static_cast<unsigned char>(name[i]))) {
            std::string miss = name;
            miss[i] = static_cast<char>(miss[i] ^ 0x20);
            misses.push_back(miss);
        }
        misses.push_back(name.substr(0, i) + name.substr(i + 1));
        misses.push_back(name.substr(0, i));
    }
    for (const char* more : {"x", "_", " ", "\x80"}) misses.push_back(name + more);
    misses.push_back(" " + name);
    return misses;
}

// The host's name field holding text and its terminator, every byte behind
// them taken from `behind` at the same place: the name the text misses,
// so a lookup that looked past the terminator would find it.
struct NameField {
    CommentName bytes;

    NameField(const std::string& text, const std::string& behind) {
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = i < behind.size() ? behind[i] : 'x';
        text.copy(bytes, text.size());
        bytes[text.size()] = '\0';
    }
};

// The position of text among names, or -1: what a lookup must answer.
template <class Names>
int positionIn(const Names& names, const std::string& text) {
    for (size_t k = 0; k < std::size(names); ++k) {
        if (text == names[k]) return static_cast<int>(k);
    }
    return -1;
}

// What the plugin's lookup finds for a text: its position in the plugin's
// table as the tests list it, or -1 (also for a command the tests do not know).
int tablePositionFound(const char* field) {
    const Command* found = findCommand(*reinterpret_cast<const CommentName*>(field));
    return found == nullptr ? -1 : positionIn(tableNames, found->name);
}
int sharedPositionFound(const char* field) {
    return findName(sharedIndex, field);
}

struct LookupCase {
    const char* context;
    std::vector<std::string> names;
    size_t window;  // the bytes the lookup may read
    int (*lookup)(const char* field);
};

const LookupCase lookups[] = {
    {"the plugin's table", tableNames, tableWindow(), tablePositionFound},
    {"an index of the shared names, read directly",
     std::vector<std::string>(sharedNames.begin(), sharedNames.end()), sharedWindow,
     sharedPositionFound},
};

TEST(NameIndexTest, everyNameIsFoundAsItselfWhateverLiesBehindItsTerminator) {
    for (const LookupCase& c : lookups) {
        SCOPED_TRACE(c.context);
        for (size_t k = 0; k < c.names.size(); ++k) {
            const std::string& name = c.names[k];
            EXPECT_EQ(c.lookup(NameField(name, "").bytes), int(k)) << name << " with x behind it";
            EXPECT_EQ(c.lookup(NameField(name, name + "_more").bytes), int(k))
                << name << " with its own letters behind it";
        }
    }
}

TEST(NameIndexTest, aTextOneByteFromANameIsNotFoundUnlessItIsAnotherName) {
    for (const LookupCase& c : lookups) {
        SCOPED_TRACE(c.context);
        for (const std::string& name : c.names) {
            for (const std::string& miss : nearMisses(name)) {
                EXPECT_EQ(c.lookup(NameField(miss, name).bytes), positionIn(c.names, miss))
                    << "'" << miss << "', near " << name;
            }
        }
    }
}

TEST(NameIndexTest, noByteIsReadPastTheLongestNameAndItsTerminator) {
    FencedPage page;
    ASSERT_TRUE(page.usable()) << "setup: a page with an inaccessible one behind it";
    for (const LookupCase& c : lookups) {
        SCOPED_TRACE(c.context);
        size_t longest = 0;
        for (size_t k = 0; k < c.names.size(); ++k) {
            if (c.names[k].size() > c.names[longest].size()) longest = k;
        }
        const std::string& longestName = c.names[longest];
        auto flushAgainstFence = [&](const std::string& text) {
            return reinterpret_cast<const char*>(page.place(std::vector<uint8_t>(text.begin(), text.end()), true));
        };
        EXPECT_EQ(c.lookup(flushAgainstFence(std::string(c.window, 'h'))), -1) << "no terminator in the window";
        EXPECT_EQ(c.lookup(flushAgainstFence(longestName + "x")), -1) << "the longest name and one byte more";
        EXPECT_EQ(c.lookup(flushAgainstFence(longestName + '\0')), int(longest))
            << "the longest name, its terminator the last byte there is";
        EXPECT_EQ(c.lookup(flushAgainstFence(c.names[0] + '\0' + std::string(c.window - c.names[0].size() - 1, 'x'))),
                  0)
            << "a shorter name, the window's rest behind its terminator";
    }
}

TEST(NameIndexTest, aSetOfNamesThatCannotBeIndexedSaysWhy) {
    using Names = std::array<const char*, 3>;
    const struct {
        const char* context;
        NameIndexFault fault, expected;
    } cases[] = {
        {"a name twice", makeNameIndex<16>(Names{"hvx_set_color", "hvx_get_color", "hvx_set_color"}).fault,
         NameIndexFault::sameNameTwice},
        {"a name of one byte", makeNameIndex<16>(Names{"hvx_set_color", "h", "hvx_get_color"}).fault,
         NameIndexFault::nameTooShort},
        {"a name filling the whole window", makeNameIndex<16>(Names{"hvx_set_color", "hvx_set_position", "hvx"}).fault,
         NameIndexFault::nameTooLong},
        {"names of one length differing only past the shortest name",
         makeNameIndex<20>(Names{"hvx_a", "hvx_set_color_one", "hvx_set_color_two"}).fault,
         NameIndexFault::noDistinguishingBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(c.fault, c.expected) << "the fault the index reports";
    }
}

}  // namespace
