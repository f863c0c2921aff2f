#pragma once

namespace qk {

// Doubles outside the int range have no defined conversion to int: these
// saturate at the range's ends, NaN gives 0, and the rest truncate.
int saturateToInt(double d);

} // namespace qk
