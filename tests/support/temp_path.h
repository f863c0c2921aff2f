#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace zr::test {

// A file name in the test temp folder that no other test process uses:
// CTest runs tests of one fixture side by side, and the sanitizer suites
// may run at the same time as the plain one.
inline std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "/" + std::to_string(getpid()) + "-" + name;
}

} // namespace zr::test
