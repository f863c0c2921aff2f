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

// Partly revealed subtrees: their hidden rows are not built, their shown
// rows are nested and clipped, and the band still covers the viewport,
// also where the clipped bands shorten the content under a view at its end.
TEST_F(TreeModelChecks, NamedSequencesWithReveals) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"top-first band of the first parent", {2, 0, 0, 9, 34, 2}},
        {"drawer band of the first parent", {2, 0, 0, 9, 34, 10}},
        {"band at the end, scrolled to the end", {2, 27, 0, 5, 255, 0, 9, 27, 3, 9, 27, 5}},
        {"drawer at the end, scrolled to the end", {2, 27, 0, 5, 255, 0, 9, 27, 13}},
        {"reveal ends", {2, 0, 0, 9, 34, 2, 9, 34, 7}},
        {"scroll through a band", {2, 0, 0, 9, 34, 4, 4, 170, 0, 4, 120, 0}},
    };
    for (const Case& c : cases) {
        TreeModelCheck check(true);
        EXPECT_EQ(check.run(c.bytes.data(), c.bytes.size()), "") << c.what;
    }
}

} // namespace
} // namespace zr::test
