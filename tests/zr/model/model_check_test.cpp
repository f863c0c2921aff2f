#include "model_check.h"

#include <gtest/gtest.h>

#include <random>

namespace zr {
namespace {

// Random operation sequences over the whole model; the fuzzer runs the same
// check on its own inputs.
TEST(ModelCheck, RandomOperationSequencesAgreeWithTheReferences) {
    std::mt19937 rng(7);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes(size_t(40 + rng() % 200));
        for (uint8_t& b : bytes) b = uint8_t(rng());
        test::ModelCheck check;
        const std::string failure = check.run(bytes.data(), bytes.size());
        ASSERT_EQ(failure, "") << "round " << round;
    }
}

} // namespace
} // namespace zr
