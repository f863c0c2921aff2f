#pragma once

#include <cstdint>

namespace zr {

// The routing of one of the eight classic four-operator FM algorithms:
// where each operator sits on a grid (rows may be half cells), which
// operator modulates which, and which feed the output.
struct FmAlgorithmLayout {
    float columns[4];
    float rows[4];
    int connectionCount;
    // Operator numbers 1 to 4; entries past the count are 0.
    int sources[3];
    int destinations[3];
};

// The layout of (algorithm AND 7).
const FmAlgorithmLayout& fmAlgorithmLayout(int algorithm);
// Carriers of (algorithm AND 7) as bits, bit 0 for operator 1.
int fmAlgorithmCarriers(int algorithm);

} // namespace zr
