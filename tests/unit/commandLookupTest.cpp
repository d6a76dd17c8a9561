// The command lookup and the table it searches. A text is found exactly when
// it spells one of the names, whole and byte for byte, and then as that
// name's own line of the table; nothing behind its terminator counts, and no
// byte behind the terminator or past the host's field is read. The table
// holds the very names the tests list, each once, each with its own handler,
// in the list's order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commandNames.h"
#include "fencedPage.h"
#include "plugin/dispatcher.h"

namespace {

const std::vector<std::string> sharedNames(std::begin(standIn::commandNames), std::end(standIn::commandNames));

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
// them taken from `behind` at the same place: the name the text misses, so
// a lookup that looked past the terminator would find it.
struct NameField {
    CommentName bytes;

    NameField(const std::string& text, const std::string& behind) {
        for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = i < behind.size() ? behind[i] : 'x';
        text.copy(bytes, text.size());
        bytes[text.size()] = '\0';
    }
};

// The table's line with that name, or null: what the lookup must answer.
const Command* lineNamed(const std::string& name) {
    for (const Command& command : commandTable()) {
        if (command.name == name) return &command;
    }
    return nullptr;
}

std::string shown(const Command* command) {
    return command == nullptr ? "no command" : std::string(command->name);
}

TEST(CommandLookupTest, everyNameIsFoundAsItsOwnLineWhateverLiesBehindItsTerminator) {
    for (const std::string& name : sharedNames) {
        SCOPED_TRACE(name);
        const Command* line = lineNamed(name);
        ASSERT_NE(line, nullptr) << "setup: the table has the name";
        EXPECT_EQ(findCommand(NameField(name, "").bytes), line) << "x behind it";
        EXPECT_EQ(findCommand(NameField(name, name + "_more").bytes), line) << "its own letters behind it";
    }
}

TEST(CommandLookupTest, aTextOneByteFromANameIsNotFoundUnlessItIsAnotherName) {
    for (const std::string& name : sharedNames) {
        for (const std::string& miss : nearMisses(name)) {
            SCOPED_TRACE("'" + miss + "', near " + name);
            EXPECT_EQ(shown(findCommand(NameField(miss, name).bytes)), shown(lineNamed(miss)));
        }
    }
}

// Each text is placed flush against an inaccessible page, so a read of one
// byte more than the lookup may read faults. With a terminator, the lookup
// may read up to it; without one, up to the field's end.
TEST(CommandLookupTest, noByteIsReadBehindTheTerminatorOrPastTheField) {
    FencedPage page;
    ASSERT_TRUE(page.usable()) << "setup: a page with an inaccessible one behind it";
    const size_t fieldSize = sizeof(CommentName);
    auto againstFence = [&](const std::string& bytes) {
        return reinterpret_cast<const CommentName*>(
            page.place(std::vector<uint8_t>(bytes.begin(), bytes.end()), true));
    };
    std::vector<std::string> terminated = {"", "h", "hv", "hvx", "hvx_", "Show the door"};
    for (const std::string& name : sharedNames) {
        terminated.push_back(name);
        for (const std::string& miss : nearMisses(name)) terminated.push_back(miss);
    }
    for (const std::string& text : terminated) {
        SCOPED_TRACE("'" + text + "' and its terminator, the last bytes there are");
        EXPECT_EQ(shown(findCommand(*againstFence(text + '\0'))), shown(lineNamed(text)));
    }
    const struct {
        const char* context;
        std::string field;  // the whole field, its last byte the last there is
        std::string found;
    } fields[] = {
        {"no terminator in the field", std::string(fieldSize, 'h'), "no command"},
        {"a command's name and letters to the field's end", sharedNames[0] + std::string(fieldSize - sharedNames[0].size(), 'x'),
         "no command"},
        {"a command's name, the field's rest behind its terminator",
         sharedNames[0] + '\0' + std::string(fieldSize - sharedNames[0].size() - 1, 'x'), sharedNames[0]},
        {"a terminator in the field's last byte", std::string(fieldSize - 1, 'h') + '\0', "no command"},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(c.context);
        ASSERT_EQ(c.field.size(), fieldSize) << "setup: one whole field";
        EXPECT_EQ(shown(findCommand(*againstFence(c.field))), c.found);
    }
}

TEST(CommandTableTest, holdsTheSharedNamesEachOnceEachWithAHandlerOfItsOwn) {
    std::multiset<std::string> tableNames;
    std::map<void (*)(const ParsedComment*), std::vector<std::string>> namesByHandler;
    for (const Command& command : commandTable()) {
        tableNames.emplace(command.name);
        namesByHandler[command.handler].emplace_back(command.name);
    }
    const std::multiset<std::string> listedNames(sharedNames.begin(), sharedNames.end());
    for (const std::string& name : tableNames) {
        EXPECT_EQ(listedNames.count(name), 1u) << "'" << name << "' in the plugin's table: times the tests list it";
    }
    for (const std::string& name : listedNames) {
        EXPECT_EQ(tableNames.count(name), 1u) << "'" << name << "' in the tests' list: times the table has it";
    }
    for (const auto& [handler, names] : namesByHandler) {
        EXPECT_NE(handler, nullptr) << names.front() << ": a handler";
        EXPECT_EQ(names.size(), 1u) << names.front() << " and " << names.back() << ": one handler";
    }
}

// The lookup loops over the table in its order, and the bench times the
// list's first and last names as the loop's cheapest and dearest: the list
// must stand in the table's order. Its names and the table's are checked
// above; here the first place where the orders part.
TEST(CommandTableTest, listsTheNamesInTheTablesOrder) {
    std::vector<std::string> tableNames;
    for (const Command& command : commandTable()) tableNames.emplace_back(command.name);
    for (size_t k = 0; k < std::min(tableNames.size(), sharedNames.size()); ++k) {
        ASSERT_EQ(sharedNames[k], tableNames[k])
            << "name " << k + 1 << " of the tests' list, and of the plugin's table: the list stands in the table's order";
    }
}

}  // namespace
