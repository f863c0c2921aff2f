#include "tree_model_check.h"
#include "widget_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace zr::test {
namespace {

class TreeModelChecks : public WidgetFixture {};

// Random source changes, scrolls, jumps, expands and collapses, each
// followed by a frame checked against the naive pre-order.
TEST_F(TreeModelChecks, RandomSequencesKeepTheBandTrue) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        std::vector<uint8_t> bytes(3 * 150);
        for (uint8_t& b : bytes) b = uint8_t(rng());
        TreeModelCheck check;
        EXPECT_EQ(check.run(bytes.data(), bytes.size()), "") << "seed " << seed;
    }
}

// Hand-written sequences for the cases a random walk meets rarely.
TEST_F(TreeModelChecks, NamedSequences) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"expand the first parent, then remove it", {2, 0, 0, 1, 0, 0}},
        {"expand, scroll to the end, insert above", {2, 0, 0, 5, 255, 0, 0, 0, 2}},
        {"collapse while scrolled into the children", {2, 0, 0, 4, 140, 0, 3, 0, 0}},
        {"reset to nothing, then insert", {9, 0, 0, 0, 0, 1}},
        {"sort keeps expansion", {2, 0, 0, 6, 1, 0}},
        {"scroll into view far below", {8, 200, 5}},
    };
    for (const Case& c : cases) {
        TreeModelCheck check;
        EXPECT_EQ(check.run(c.bytes.data(), c.bytes.size()), "") << c.what;
    }
}

} // namespace
} // namespace zr::test
