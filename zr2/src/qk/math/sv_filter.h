#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qk {

// Critically damped (damping 1) two-pole state-variable low-pass, split into
// Substeps sub-steps per call; smooths a value chasing a target when the
// frame interval varies. The filter runs relative to `origin` (input minus
// origin in, plus origin out): owners reset it at the start of a movement
// and can move it to translate the whole motion.
template <int Substeps, typename T>
struct SVFilter {
    T origin = 0;
    T s1 = 0; // band-pass integrator
    T s2 = 0; // low-pass integrator

    // Advances by dt seconds towards x with the cutoff in hertz.
    T process(T x, T dt, T cutoff) {
        // The normalised frequency of one sub-step is limited below Nyquist so
        // that a long frame cannot make the prewarped tangent blow up.
        constexpr T kLimit = T(0.47);
        T g = std::tan(std::numbers::pi_v<T> * std::min(dt * cutoff / T(Substeps), kLimit));
        T a1 = T(1) / (T(1) + g * (g + T(1)));
        T a2 = g * a1;
        T twoG = T(2) * g;
        T v = x - origin;
        T low = 0;
        for (int i = 0; i < Substeps; ++i) {
            T w = v - (s2 + (T(1) + g) * s1);
            T band = w * a2 + s1;
            low = band * g + s2;
            s1 = w * twoG * a1 + s1;
            s2 = band * twoG + s2;
            // Each sub-step follows the low-pass output of the one before.
            v = low;
        }
        return low + origin;
    }
};

} // namespace qk
