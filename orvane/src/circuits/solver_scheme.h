#pragma once

// The numerical scheme shared by the three circuit solvers: the polynomial
// exponential, the damped Newton iteration of one substep and the retry
// ladder of one sample with its snapshot and failure bookkeeping.
//
// Each circuit supplies an `Equations` type (generated straight-line code,
// see tools/gen_circuits.py) with:
//   prepare(a, capHistory)   substep constants for step ratio a
//   iterate(x, d)            true when the residual passes, else d = J^-1 F
//   advanceHistories(x, s)   trapezoidal history update after a substep
// and the solver record supplies the fields named below (solution,
// capHistory, restSolution, rateRatio, failStreak and the two counters).

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// The Newton iteration is most of the engine's time and leans on fused
// multiply-adds; on x86-64 it is built three times and the machine picks the
// variant with hardware FMA at load time (the results are the same, since
// fma rounds once either way). The AVX-512 variant mostly gains its 32
// vector registers: the iteration spills about a quarter fewer values to
// the stack. ThreadSanitizer builds take the baseline
// only: the load-time resolver runs before the sanitizer's runtime is up.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define ORVCIRC_HOT __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define ORVCIRC_HOT
#endif

namespace orvcirc {

inline constexpr int kAttempts = 14;
inline constexpr int kSubsteps[kAttempts] = {1, 2, 4, 8, 16, 32, 64, 1, 2, 4, 8, 16, 32, 64};
inline constexpr int kRestartAttempt = 7;
inline constexpr int kMaxIterations = 100;
inline constexpr int kDampedFrom = 8;
inline constexpr double kRestartStreak = 64.0;

// 2^f for f in [0, 1): the degree-8 polynomial both exponentials share.
[[gnu::always_inline]] inline double exp2OfFraction(double f) {
    double p = 1.8751971559402026e-06;
    p = std::fma(f, p, 1.4159959063044145e-05);
    p = std::fma(f, p, 0.0001551512513777938);
    p = std::fma(f, p, 0.001332710794729864);
    p = std::fma(f, p, 0.009618340748125816);
    p = std::fma(f, p, 0.05550407167452827);
    p = std::fma(f, p, 0.24022650988318256);
    p = std::fma(f, p, 0.6931471804918367);
    return std::fma(f, p, 1.0);
}

// exp(t) as 2^(t log2 e): a degree-8 polynomial on the fractional part of
// the power and an add to its binary exponent. The junction lanes below
// compute exactly this in their middle range.
template <double (*OutOfRange)(double)>
inline double fastExp(double t) {
    if (t < -708.0)
        return 0.0;
    if (!(t < 709.0)) // NaN lands here too
        return OutOfRange(t);
    const double y = t * 1.4426950408889634;
    const double fl = std::floor(y);
    const int64_t k = static_cast<int64_t>(fl);
    const double f = y - fl;
    double p = exp2OfFraction(f);
    uint64_t bits;
    std::memcpy(&bits, &p, sizeof bits);
    bits += static_cast<uint64_t>(k) << 52;
    std::memcpy(&p, &bits, sizeof p);
    return p;
}

// Constants of the junction exponentials of a circuit, one lane per
// junction (and per recombination exponential of a base-emitter junction),
// padded with idle lanes to a multiple of four.
template <int L>
struct JunctionLanes {
    double inv[L];      // 1 / (n Vt)
    double vcrit[L];    // from here up: the tangent continued in a straight line
    double ecrit[L];    // exp(vcrit * inv)
    double acrit[L];    // vcrit * inv
    double vfloor[L];   // below here: exp(-40)
    double isat[L];     // current scale
    double isatInv[L];  // isat * inv, conductance scale
    double gmin[L];     // parallel conductance (0 for recombination lanes)
    double offsetForm[L];  // 1: tangent written as 1 + (v - vcrit) * inv
};

// Currents f and conductances g of every lane at the voltages v. The loop
// has no branches so that it can run four lanes at a time; every lane
// computes exactly what the limited exponential with fastExp in its middle
// range gives (the fast exponential's outer guards are not needed there:
// the limits keep its argument between about -41 and 29).
template <int L>
[[gnu::always_inline]] inline void evaluateJunctions(const JunctionLanes<L>& c, const double* __restrict v,
                                                     double* __restrict f, double* __restrict g) {
    static_assert(L % 4 == 0);
    for (int k = 0; k < L; ++k) {
        const double vk = v[k];
        const double y = vk * c.inv[k] * 1.4426950408889634;
        const double fl = std::floor(y);
        const double fr = y - fl;
        double p = exp2OfFraction(fr);
        // fl << 52 taken from the low bits of fl + 1.5 * 2^52 (exact here).
        const uint64_t kBits = std::bit_cast<uint64_t>(fl + 6755399441055744.0);
        const double mid = std::bit_cast<double>(std::bit_cast<uint64_t>(p) + (kBits << 52));
        const double tangentA = 1.0 + vk * c.inv[k] - c.acrit[k];
        const double tangentB = 1.0 + (vk - c.vcrit[k]) * c.inv[k];
        const double tangent = c.offsetForm[k] != 0.0 ? tangentB : tangentA;
        const double lowOrMid = vk < c.vfloor[k] ? 4.248354255291589e-18 : mid;
        double e = vk >= c.vcrit[k] ? c.ecrit[k] : lowOrMid;
        double ei = vk >= c.vcrit[k] ? c.ecrit[k] * tangent : lowOrMid;
        e = vk != vk ? vk : e;  // a NaN voltage stays NaN
        ei = vk != vk ? vk : ei;
        f[k] = c.isat[k] * (ei - 1.0) + c.gmin[k] * vk;
        g[k] = c.isatInv[k] * e + c.gmin[k];
    }
}

// Newton step test: every |d_k| < rel*|x_k| + abs; a NaN step never passes.
template <int N>
inline bool stepWithin(const double* x, const double* d, double rel, double abs) {
    for (int k = 0; k < N; ++k) {
        if (!(std::fabs(d[k]) < rel * std::fabs(x[k]) + abs))
            return false;
    }
    return true;
}

// One substep: damped Newton on the prepared equations. The filter and the
// amplifier also accept a looser step on the first iteration, because their
// first guess is already a linear prediction.
template <int N, class Eq>
inline bool newtonSubstep(Eq& eq, double* x, bool looseFirst) {
    double d[N];
    for (int j = 0; j < kMaxIterations; ++j) {
        if (eq.iterate(x, d))
            return true;
        bool passed = stepWithin<N>(x, d, 1e-5, 1e-9);
        if (!passed && looseFirst && j == 0)
            passed = stepWithin<N>(x, d, 5e-4, 5e-5);
        const double factor = (j < kDampedFrom || passed) ? 1.0 : 0.5;
        for (int k = 0; k < N; ++k)
            x[k] -= factor * d[k];
        if (passed)
            return true;
    }
    return false;
}

// Integrates one sample period in n substeps; false at the first substep
// that does not converge (the rest are skipped).
template <int N, class Eq>
inline bool runAttempt(Eq& eq, int n, double rateRatio, double* x, double* s, bool looseFirst) {
    const double a = rateRatio * n;
    for (int sub = 0; sub < n; ++sub) {
        eq.prepare(a, s);
        if (!newtonSubstep<N>(eq, x, looseFirst))
            return false;
        Eq::advanceHistories(x, s);
    }
    return true;
}

// Solves one sample with the retry ladder. Returns the attempt that
// converged, or -1 when all failed; then solution and histories are back at
// the snapshot taken after the first failure.
template <int N, int H, class Eq, class Rec>
inline int solveSample(Eq& eq, Rec& rec, bool looseFirst) {
    double snapX[N];
    double snapS[H];
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt == 1) {
            std::memcpy(snapX, rec.solution, sizeof snapX);
            std::memcpy(snapS, rec.capHistory, sizeof snapS);
        } else if (attempt >= 2) {
            std::memcpy(rec.capHistory, snapS, sizeof snapS);
            if (attempt == kRestartAttempt)
                std::memcpy(rec.solution, rec.restSolution, sizeof snapX);
        }
        if (runAttempt<N>(eq, kSubsteps[attempt], rec.rateRatio, rec.solution, rec.capHistory, looseFirst))
            return attempt;
    }
    std::memcpy(rec.solution, snapX, sizeof snapX);
    std::memcpy(rec.capHistory, snapS, sizeof snapS);
    return -1;
}

// Counters and failure streak after a sample. Returns true when the streak
// reached its limit and the caller must put the circuit back to rest.
template <class Rec>
inline bool countSample(Rec& rec, int attempt) {
    if (attempt >= 0) {
        rec.failStreak = 0.0;
        if (attempt > 0)
            ++rec.rescuedCount;
        return false;
    }
    rec.failStreak += 1.0;
    ++rec.nonconvergedCount;
    if (rec.failStreak >= kRestartStreak) {
        rec.failStreak = 0.0;
        return true;
    }
    return false;
}

// Linear prediction of the first guess from the last two sample starts;
// after a failed sample the guess is the restored state itself.
template <int N, class Rec>
inline void predict(Rec& rec) {
    if (rec.extrapolate == 1) {
        for (int k = 0; k < N; ++k) {
            const double now = rec.solution[k];
            rec.solution[k] = 2.0 * now - rec.previous[k];
            rec.previous[k] = now;
        }
    } else {
        std::memcpy(rec.previous, rec.solution, sizeof(double) * N);
    }
}

} // namespace orvcirc
