#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qk {

// One-pole update with trapezoidal integration. Assuming the input ramps
// linearly within the sub-step, it blends the last input (with last step's
// coefficient) and the current one.
template <typename T>
struct FilterLerp {
    static T step(T y, T lastInput, T input, T gPrev, T g, T a) { return (y + gPrev * (lastInput - y) + g * input) * a; }
};

// A cascade of Stages one-pole low-passes run in Substeps sub-steps per call,
// for values that follow a moving target with a varying time step. The fields
// are open: owners reset the stages, and may shift every stage output and
// input and prevInput by one constant to re-base a growing position.
template <int Stages, int Substeps, typename T, typename Interp, typename Coef>
struct Filter {
    struct Stage {
        T y = 0;
        T u = 0;
    };

    Coef scale = std::numbers::pi_v<Coef>;
    Coef limit = Coef(0.47);
    Stage stages[Stages];
    Coef prevCutoff = 1;
    T prevInput = 0;

    T process(T x, Coef dt, Coef cutoff) {
        Coef subDt = dt / Coef(Substeps);
        Coef gPrev = std::tan(scale * std::min(limit, subDt * prevCutoff));
        Coef g = std::tan(scale * std::min(limit, subDt * cutoff));
        Coef a = Coef(1) / (Coef(1) + g);
        for (int i = 0; i < Substeps; ++i) {
            // Only the first sub-step carries the coefficient of the last call.
            Coef gFrom = i == 0 ? gPrev : g;
            T input = x;
            for (Stage& stage : stages) {
                stage.y = Interp::step(stage.y, stage.u, input, gFrom, g, a);
                stage.u = input;
                input = stage.y;
            }
        }
        prevCutoff = cutoff;
        prevInput = x;
        return stages[Stages - 1].y;
    }
};

} // namespace qk
