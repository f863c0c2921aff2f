#pragma once

// Pseudo-random numbers from the C library's single process-wide generator.
// Values come from plain modulo mapping (with its usual bias for ranges that
// do not divide 2^31). Threads: no stronger guarantee than the C library's
// rand().

namespace qk {

void seedRand(unsigned int seed);
// Seeds with the current calendar time in seconds.
void seedRandAuto();
// A value in [0, max], both ends included; 0 without drawing when max <= 0.
int rand(int max);
// A value in [min, max], both ends included; min without drawing when
// max <= min.
int randRange(int min, int max);

} // namespace qk
