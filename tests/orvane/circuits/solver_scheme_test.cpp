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

// The limited exponential of a junction written out with branches, as the
// junction model defines it: tangent from vcrit up, exp(-40) below the floor,
// the fast exponential between.
struct Limited {
    double e;
    double ei;
};

Limited branchy(double v, double inv, double vcrit, double ecrit, double vfloor, bool offsetForm) {
    if (v >= vcrit) {
        const double tangent = offsetForm ? 1.0 + (v - vcrit) * inv : 1.0 + v * inv - vcrit * inv;
        return {ecrit, ecrit * tangent};
    }
    if (v < vfloor)
        return {4.248354255291589e-18, 4.248354255291589e-18};
    const double e = fastExp(v * inv);
    return {e, e};
}

TEST(JunctionLanes, MatchTheLimitedExponentialBitForBitAtEveryRange) {
    // Lane 0: a transistor junction (n = 1); lane 1: a diode (n = 1.752);
    // lane 2: a recombination exponential (NE = 1.35, offset tangent form,
    // no GMIN); lane 3 idle.
    const double inv[4] = {38.66350114911384, 22.068208418443973, 1.0 / (1.35 * 0.02586418638455146), 1.0};
    const double vcrit[4] = {0.6527859261500799, 0.7412606857442852, 0.8730761983261021, 1.0};
    const double vfloor[4] = {-1.0345674553820585, -1.8125621818293665, -1.396666064765779, -1.0};
    const double isat[4] = {2e-13, 2.52e-9, 1e-13, 0.0};
    const double gmin[4] = {1e-12, 1e-12, 0.0, 0.0};
    const bool offset[4] = {false, false, true, false};
    orvcirc::JunctionLanes<4> lanes{};
    for (int k = 0; k < 4; ++k) {
        lanes.inv[k] = inv[k];
        lanes.vcrit[k] = vcrit[k];
        lanes.ecrit[k] = std::exp(vcrit[k] * inv[k]);
        lanes.acrit[k] = vcrit[k] * inv[k];
        lanes.vfloor[k] = vfloor[k];
        lanes.isat[k] = isat[k];
        lanes.isatInv[k] = isat[k] * inv[k];
        lanes.gmin[k] = gmin[k];
        lanes.offsetForm[k] = offset[k] ? 1.0 : 0.0;
    }
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        // Exactly vcrit takes the tangent; exactly the floor takes the fast
        // exponential; just below the floor is exp(-40).
        const double points[] = {vcrit[k], std::nextafter(vcrit[k], 0.0), vfloor[k], std::nextafter(vfloor[k], -2.0),
                                 0.0, 0.3, -0.5, 2.5, -30.0, 0.61};
        for (double v : points) {
            SCOPED_TRACE(v);
            double vs[4] = {0.0, 0.0, 0.0, 0.0}, f[4], g[4];
            vs[k] = v;
            orvcirc::evaluateJunctions(lanes, vs, f, g);
            const Limited ref = branchy(v, inv[k], vcrit[k], lanes.ecrit[k], vfloor[k], offset[k]);
            EXPECT_EQ(f[k], isat[k] * (ref.ei - 1.0) + gmin[k] * v);
            EXPECT_EQ(g[k], isat[k] * inv[k] * ref.e + gmin[k]);
        }
    }
    double vs[4] = {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0, 0.0}, f[4], g[4];
    orvcirc::evaluateJunctions(lanes, vs, f, g);
    EXPECT_TRUE(std::isnan(f[0]));
    EXPECT_TRUE(std::isnan(g[0]));
}

} // namespace
