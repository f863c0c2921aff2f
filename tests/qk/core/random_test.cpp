/*
 * Checks the random helpers against the C library generator they draw from. Each test seeds first,
 * because the generator's state is global and carries over between calls.
 */
#include "qk/core/random.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace {

// The generator is the C library's: a draw is visible as a change of the
// next std::rand value after reseeding.
int nextRawAfter(unsigned int seed, void (*action)()) {
    qk::seedRand(seed);
    action();
    return std::rand();
}

TEST(Random, DegenerateRangesReturnWithoutDrawing) {
    // The baseline is the first raw value after seeding. An action that draws even once moves the
    // sequence on and gives a different next value.
    int const untouched = nextRawAfter(11, [] {});
    EXPECT_EQ(nextRawAfter(11, [] { EXPECT_EQ(qk::rand(0), 0); }), untouched);
    EXPECT_EQ(nextRawAfter(11, [] { EXPECT_EQ(qk::rand(-5), 0); }), untouched);
    EXPECT_EQ(nextRawAfter(11, [] { EXPECT_EQ(qk::randRange(3, 3), 3); }), untouched);
    EXPECT_EQ(nextRawAfter(11, [] { EXPECT_EQ(qk::randRange(5, 2), 5); }), untouched);
    EXPECT_NE(nextRawAfter(11, [] { qk::rand(10); }), untouched);
}

TEST(Random, ValuesFollowTheModuloMappingOfTheCLibraryDraw) {
    qk::seedRand(3);
    std::vector<int> raw;
    for (int i = 0; i < 200; ++i)
        raw.push_back(std::rand());

    // Reseeding replays the recorded draws. The upper bound is inclusive, so rand(6) has seven
    // outcomes and uses modulo 7, and -3 to 3 does too. One draw per call keeps raw[i] in step.
    qk::seedRand(3);
    for (int i = 0; i < 100; ++i) {
        int const v = qk::rand(6);
        ASSERT_EQ(v, raw[i] % 7);
    }
    for (int i = 100; i < 200; ++i) {
        int const v = qk::randRange(-3, 3);
        ASSERT_EQ(v, -3 + raw[i] % 7);
    }
}

TEST(Random, FullRangesDoNotOverflow) {
    qk::seedRand(5);
    for (int i = 0; i < 1000; ++i) {
        // An inclusive limit of INT_MAX means 2^31 outcomes, a count that does not fit in int.
        int const r = qk::rand(INT_MAX);
        ASSERT_GE(r, 0);
        int const v = qk::randRange(INT_MIN, INT_MAX);
        // The C library's draw stays below 2^31, so min + draw is negative.
        ASSERT_LE(v, -1);
    }
}

TEST(Random, SameSeedGivesSameSequence) {
    auto run = [] {
        // Seeding inside the lambda makes both calls start from the same state.
        qk::seedRand(7);
        std::vector<int> values;
        for (int i = 0; i < 32; ++i)
            values.push_back(qk::randRange(-100, 100));
        return values;
    };
    EXPECT_EQ(run(), run());
}

} // namespace
