/*
 * Computes how a filter type scales and shifts a sine of one frequency, by evaluating closed
 * formulas instead of running a filter. A two-pole section with shared damping is the main
 * building block; filterTransfer limits its inputs, then combines such sections with one-pole,
 * ladder, comb and formant formulas. Some types reduce to a real magnitude without phase;
 * filterHasPhase names the same types, so it has to change together with the switch.
 */
#include "zraudio/widgets/filter_transfer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {

using C = std::complex<double>;
constexpr double kTwoPi = 2 * std::numbers::pi;
const C kJ(0, 1);

// Resonance 0 gives 2 and resonance 1 the floor 0.02, so a two-pole low pass at its cutoff, 1/k in
// size, goes from 0.5 to 50.
double damping(double r) { return std::max(2 - 2 * r, 0.02); }

// Division with the denominator's squared magnitude kept off zero.
C safeDiv(C num, C den) {
    const double d2 = std::max(std::norm(den), 1e-30);
    return num * std::conj(den) / d2;
}

C svf(int type, double f, double fc, double r) {
    const double w = kTwoPi * f, wc = kTwoPi * fc, k = damping(r);
    const C den(wc * wc - w * w, k * w * wc);
    C num;
    switch (type) {
    case 0: num = wc * wc; break;
    case 1: num = -w * w; break;
    case 2: num = C(0, w * wc); break;
    case 3: num = wc * wc - w * w; break;
    case 4: num = wc * wc + w * w; break;
    default: num = 0; break;
    }
    return safeDiv(num, den);
}

C lowPass1(double x) { return safeDiv(1.0, C(1, x)); }
C highPass1(double x) { return safeDiv(C(0, x), C(1, x)); }
C second(double x, double k, C num) { return safeDiv(num, C(1 - x * x, k * x)); }

// p is one low-pass stage, and the feedback is taken after four of them whichever stage is the
// output. At x = 1, p4 is -1/4 and the denominator 1 - r, so four stages at r 0.9 give a magnitude
// of 0.25 / 0.1 = 2.5.
C ladder(double x, double r, int stages) {
    const C p = lowPass1(x), p4 = p * p * p * p;
    return safeDiv(std::pow(p, stages), 1.0 + 4 * r * p4);
}

double morph(double a, double b, double c, double p) {
    return p < 0.5 ? a + 2 * p * (b - a) : b + 2 * (p - 0.5) * (c - b);
}

constexpr double kFormants[3][5][3] = {
    {{320, 700, 2200}, {500, 900, 2400}, {800, 1150, 2800}, {500, 1800, 2500}, {320, 2200, 3000}},
    {{370, 950, 2670}, {555, 1035, 2830}, {850, 1220, 2810}, {560, 2320, 3000}, {310, 2790, 3310}},
    {{430, 1170, 3260}, {600, 1160, 3330}, {1030, 1370, 3170}, {730, 2530, 3480}, {370, 3200, 3730}},
};
constexpr double kFormantGains[5][3] = {{1, 0.35, 0.2}, {1, 0.4, 0.25}, {1, 0.5, 0.35}, {1, 0.45, 0.3}, {1, 0.5, 0.3}};

double vowel(int set, double f, double fc, double r, double p) {
    // Cutoffs from 80 to 8000 map to a place from 0 to 4 among the five table rows on a log scale:
    // 800 gives 2. i stops at 3 so that row i + 1 exists, and 8000 reaches the last row with t =
    // 1.
    const double s = fc < 80 ? 0 : std::log(std::min(fc, 8000.0) / 80) / std::log(100.0) * 4;
    const int i = std::min(int(s), 3);
    const double t = s - i;
    const double shift = std::pow(2.0, (p - 0.5) * 1.2), k = damping(0.62 + 0.3 * r), w = kTwoPi * f;
    C h = 0;
    for (int n = 0; n < 3; ++n) {
        // Frequencies interpolate by ratio, gains linearly.
        const double freq = kFormants[set][i][n] * std::pow(kFormants[set][i + 1][n] / kFormants[set][i][n], t);
        const double gain = n == 0 ? 1 : kFormantGains[i][n] + t * (kFormantGains[i + 1][n] - kFormantGains[i][n]);
        const double wk = kTwoPi * shift * freq;
        h += gain * safeDiv(C(0, w * wk), C(wk * wk - w * w, k * w * wk));
    }
    return 0.6 * std::abs(h);
}

// Section types for filter types 23 to 34: the first runs at the cutoff, the second at the
// frequency that p sets.
constexpr int kPairs[12][2] = {{0, 1}, {0, 2}, {0, 4}, {0, 3}, {1, 2}, {1, 4},
                               {1, 3}, {2, 4}, {2, 3}, {4, 4}, {4, 3}, {3, 3}};

} // namespace

void svf2pole(int type, double freq, double cutoff, double resonance, double& re, double& im) {
    const C h = svf(type, freq, cutoff, resonance);
    re = h.real();
    im = h.imag();
}

double svf2poleMag(int type, double freq, double cutoff, double resonance) {
    return std::abs(svf(type, freq, cutoff, resonance));
}

bool filterHasPhase(int type) {
    if (type < 0 || type > 46) return false;
    return !(type == 6 || (type >= 13 && type <= 16) || type == 21 || type == 22 || type == 35 || type >= 44);
}

std::complex<double> filterTransfer(int type, double f, double fc, double r, double p) {
    f = std::max(f, 0.000001);
    fc = std::max(fc, 1.0);
    r = std::clamp(r, 0.0, 1.0);
    p = std::clamp(p, 0.0, 1.0);
    const double x = f / fc, k = damping(r);
    // p as -18 to 18 dB; 0.5 gives gain 1, which makes types 36 to 40 flat.
    const double gain = std::pow(10.0, (p - 0.5) * 36 / 20);
    const auto mag = [&](int t) { return std::abs(svf(t, f, fc, r)); };
    switch (type) {
    case 0: case 1: case 2: case 3: return svf(type, f, fc, r);
    case 7: return svf(4, f, fc, r);
    case 4: return ladder(x, r, 4);
    case 41: case 42: case 43: return ladder(x, r, type - 40);
    case 5: return safeDiv(1.0, 1.0 - (0.5 + 0.47 * r) * std::exp(C(0, -kTwoPi * x)));
    case 6: return vowel(0, f, fc, r, p);
    case 21: return vowel(1, f, fc, r, p);
    case 22: return vowel(2, f, fc, r, p);
    // The second pass has no resonance, so the resonant peak is not squared.
    case 8: case 9: case 10: case 11: case 12: return svf(type - 8, f, fc, r) * svf(type - 8, f, fc, 0);
    case 13: return morph(mag(0), mag(2), mag(1), p);
    case 14: return morph(mag(0), mag(4), mag(1), p);
    case 15: return morph(mag(0), mag(3), mag(1), p);
    case 16: return morph(mag(2), mag(4), mag(3), p);
    case 17: return lowPass1(x);
    case 18: return highPass1(x);
    case 19: return lowPass1(x) * svf(0, f, fc, r);
    case 20: return highPass1(x) * svf(1, f, fc, r);
    case 35: {
        // Moves the low pass down and the high pass up by 2 * p octaves each.
        const double s = std::pow(2.0, 2 * p);
        return std::abs(svf(0, f, fc / s, r) + svf(1, f, fc * s, r));
    }
    case 36: return 1.0 + (gain - 1) * lowPass1(x);
    case 37: return 1.0 + (gain - 1) * second(x, k, 1.0);
    case 38: return 1.0 + (gain - 1) * highPass1(x);
    case 39: return 1.0 + (gain - 1) * second(x, k, -x * x);
    case 44: case 45: case 46: return 1.0;
    default: break;
    }
    if (type >= 23 && type <= 34) {
        const int* pair = kPairs[type - 23];
        // The second cutoff runs from 20 to 20000, about 632 at p 0.5.
        return svf(pair[0], f, fc, r) * svf(pair[1], f, 20 * std::pow(1000.0, p), r);
    }
    // Numbers outside the set answer flat.
    if (type != 40) return 1.0;
    return 1.0 + (gain - 1) * second(x, k, C(0, x));
}

} // namespace zr
