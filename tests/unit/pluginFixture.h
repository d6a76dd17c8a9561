// Every plugin test starts from a fresh stand-in host and a freshly loaded
// module, and ends by checking that the host saw nothing go wrong.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exports.h"
#include "moduleState.h"
#include "standInHost.h"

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
        return onEventCommand(standIn::makeScriptLine(erasePictureCode, parameters));
    }
};
