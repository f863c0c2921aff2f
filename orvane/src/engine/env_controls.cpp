/*
 * Converts control positions into circuit values with stateless formulas that expect x within 0 to
 * 1.
 */
#include "engine/env_controls.h"

#include <cmath>

namespace orvane {

double envTimeConductance(double x) {
    constexpr double kLn81 = 4.394449154672439;
    return 1.0 / (1.0 + 470000.0 * (std::exp(x * kLn81) - 1.0) / 80.0);
}

double envLevelVolts(double x) {
    return 10.0 * x;
}

double envLevelConductance(double x, double potOhms) {
    // The two pot halves act in parallel: x = 0.5 of 4700 Ohm gives 1175, so 5875 in total.
    return 1.0 / (potOhms * x * (1.0 - x) + 4700.0);
}

double decaySwitchConductance(int switchValue) {
    return switchValue != 0 ? 1.0 : 1e-9;
}

} // namespace orvane
