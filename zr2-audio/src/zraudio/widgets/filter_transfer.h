#pragma once

#include <complex>

namespace zr {

// Analytic transfer functions of the instrument's filter types, evaluated
// in double precision at one frequency.

// A two-pole state-variable response: 0 low pass, 1 high pass, 2 band pass,
// 3 notch, 4 peak (other types give 0).
void svf2pole(int type, double freq, double cutoff, double resonance, double& re, double& im);
double svf2poleMag(int type, double freq, double cutoff, double resonance);

// The complex response of a filter type (0..46); types without a phase
// response give their magnitude as a real number, numbers outside the set 1.
std::complex<double> filterTransfer(int type, double freq, double cutoff, double resonance, double param);
bool filterHasPhase(int type);

} // namespace zr
