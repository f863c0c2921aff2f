#include "circuits/solver_scheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "circuits/env_processor.h"
#include "circuits/vca_processor.h"
#include "circuits/vcf_processor.h"

namespace {

double libraryExp(double x) {
    return std::exp(x);
}

double fastExp(double t) {
    return orvcirc::fastExp<libraryExp>(t);
}

TEST(FastExp, ExactAndBoundaryPoints) {
    EXPECT_EQ(fastExp(0.0), 1.0);
    // The degree-8 polynomial is good to about 1.6e-12 relative.
    EXPECT_NEAR(fastExp(1.0), std::exp(1.0), 2e-12 * std::exp(1.0));
    EXPECT_EQ(fastExp(-708.5), 0.0);
    EXPECT_EQ(fastExp(709.0), std::exp(709.0));
    EXPECT_TRUE(std::isinf(fastExp(800.0)));
    EXPECT_TRUE(std::isnan(fastExp(std::numeric_limits<double>::quiet_NaN())));
    // Just inside the lower bound the result is still a normal number.
    EXPECT_GT(fastExp(-708.0), 0.0);
    EXPECT_NEAR(fastExp(-708.0) / std::exp(-708.0), 1.0, 2e-12);
}

TEST(FastExp, MatchesLibraryAcrossJunctionRange) {
    // The junction limits keep arguments between -40 and about 28.6.
    double worst = 0.0;
    for (double t = -40.0; t <= 28.7; t += 0.0137) {
        const double rel = std::fabs(fastExp(t) / std::exp(t) - 1.0);
        worst = std::max(worst, rel);
    }
    EXPECT_LT(worst, 2e-12);
}

TEST(FastExp, EveryCircuitFallbackIsTheLibraryExponential) {
    for (double x : {709.0, 709.5, 1.0, -3.0}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(orvenv::fastExpOutOfRange(x), std::exp(x));
        EXPECT_EQ(orvvcf::fastExpOutOfRange(x), std::exp(x));
        EXPECT_EQ(orvvca::fastExpOutOfRange(x), std::exp(x));
    }
}

} // namespace
