// Every plugin test starts from a fresh stand-in host and a freshly loaded
// module, and ends by checking that the host saw nothing go wrong.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/hostObjects.h"
#include "effects/flipTable.h"
#include "plugin/exports.h"
#include "plugin/lifecycle.h"
#include "sheets/sheetTable.h"
#include "commandNames.h"
#include "errorTexts.h"
#include "standInHost.h"

// Every byte of a picture's record, to tell what a command changed.
inline std::vector<uint8_t> bytesOf(const Picture* picture) {
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(picture);
    return std::vector<uint8_t>(begin, begin + sizeof(Picture));
}

// Whether two images' pixels (rows width apart) are the same; on a difference,
// how many differ and where the first one is.
inline ::testing::AssertionResult samePixels(const std::vector<uint8_t>& actual,
                                             const std::vector<uint8_t>& expected, int32_t width) {
    if (actual.size() != expected.size()) {
        return ::testing::AssertionFailure() << actual.size() << " pixels, expected " << expected.size();
    }
    size_t differing = 0, first = 0;
    for (size_t k = 0; k < actual.size(); ++k) {
        if (actual[k] != expected[k] && differing++ == 0) first = k;
    }
    if (differing == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << differing << " pixels differ, the first at (" << first % width << "," << first / width << "): "
           << int{actual[first]} << " instead of " << int{expected[first]};
}

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override {
        standIn::install();
        loadModule();
    }

    void TearDown() override {
        standIn::checkGuards();
        for (const std::string& violation : standIn::violations()) {
            ADD_FAILURE() << "stand-in host saw: " << violation;
        }
        unloadModule();
        standIn::reset();
    }

    // Hands a comment to the plugin as the host would and gives its answer.
    static bool comment(const std::string& name, const std::vector<double>& numbers = {}) {
        return onComment(nullptr, standIn::makeComment(name, numbers));
    }

    static bool eraseLine(const std::vector<int32_t>& parameters) {
        return onEventCommand(standIn::makeScriptLine(standIn::erasePictureCode, parameters));
    }
};
