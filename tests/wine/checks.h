// A tiny check reporter for the programs that run under wine, where GoogleTest
// does not build: one line per failed check, and a closing count.
#pragma once

#include <cstdio>
#include <string>

namespace checks {

inline int passed = 0;
inline int failed = 0;
inline std::string group;

inline void check(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
    } else {
        ++failed;
        std::printf("FAILED [%s] %s\n", group.c_str(), what.c_str());
    }
}

inline void startGroup(const std::string& name) {
    group = name;
    std::printf("-- %s\n", name.c_str());
}

inline int finish() {
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}

}  // namespace checks
