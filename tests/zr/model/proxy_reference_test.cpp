#include "proxy_check.h"
#include "support/runtime_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace zr {
namespace {

class ProxyReference : public test::RuntimeFixture {};

// Random changes of the input, the filter and the order: after each step
// the proxy must equal the input filtered and sorted by plain rules, and a
// view that knows only the proxy's notifications must agree with it.
TEST_F(ProxyReference, RandomChangesAgreeWithThePlainRulesAndTheNotifications) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        std::vector<uint8_t> bytes(200);
        for (uint8_t& b : bytes) b = uint8_t(random());
        test::ProxyCheck check;
        check.check();
        ASSERT_TRUE(check.error.empty()) << "initial: " << check.error;
        EXPECT_TRUE(check.run(bytes.data(), bytes.size())) << "seed " << seed << ": " << check.error << " after "
                                                           << check.log;
        if (HasFailure()) break;
    }
}

} // namespace
} // namespace zr
