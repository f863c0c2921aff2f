#pragma once

// Panel laws of the envelope controls: the values the envelope circuit's
// parameter slots take for a control position x in 0..1.

namespace orvane {

// Attack or decay: a 470 kOhm exponential-taper pot (0 at x = 0, 47 kOhm at
// x = 0.5) in series with 1 Ohm, as a conductance in S.
double envTimeConductance(double x);

// Level: Thevenin equivalent of a pot across 10 V with its wiper behind
// 4.7 kOhm. potOhms is 4700 for the amplifier and 10000 for the filter.
double envLevelVolts(double x);
double envLevelConductance(double x, double potOhms);

inline constexpr double kAmpLevelPotOhms = 4700.0;
inline constexpr double kFilterLevelPotOhms = 10000.0;

// The Decay Switch: closed is 1 S, open 1e-9 S.
double decaySwitchConductance(int switchValue);

} // namespace orvane
