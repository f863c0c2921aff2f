#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>

#include "child_process.h"

namespace detached::test {
namespace {

// A program that never ends (xclip waiting for an owner that never answers)
// must fail the test quickly, not hold it until the runner's timeout.
TEST(ChildProcess, CaptureEndsAProgramThatOutlivesItsLimitAndFails) {
    const auto start = std::chrono::steady_clock::now();
    int exitCode = 0;
    std::string output;
    EXPECT_NONFATAL_FAILURE(output = ChildProcess::capture({"sh", "-c", "echo early; exec sleep 30"}, &exitCode,
                                                           std::chrono::milliseconds(2000)),
                            "sh did not finish within 2000 ms");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(output, "early\n") << "what it wrote before the limit is kept";
    EXPECT_EQ(exitCode, -1);
}

TEST(ChildProcess, CaptureGivesOutputAndStatusOfAProgramThatEnds) {
    int exitCode = -1;
    EXPECT_EQ(ChildProcess::capture({"sh", "-c", "printf 'a\\nb'; exit 3"}, &exitCode), "a\nb");
    EXPECT_EQ(exitCode, 3);
}

// A program that ignores SIGTERM is still ended.
TEST(ChildProcess, StopEndsAProgramThatIgnoresTerminate) {
    ChildProcess stubborn({"sh", "-c", "trap '' TERM; echo ready; while :; do sleep 1; done"}, {}, true);
    ASSERT_TRUE(stubborn.isRunning());
    ASSERT_EQ(stubborn.readLine(), "ready");
    const auto start = std::chrono::steady_clock::now();
    stubborn.stop();
    EXPECT_FALSE(stubborn.isRunning());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
} // namespace detached::test
