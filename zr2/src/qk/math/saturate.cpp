#include "qk/math/saturate.h"

#include <limits>

namespace qk {

int saturateToInt(double d) {
    if (!(d == d)) {
        return 0;
    }
    if (d >= 2147483647.0) {
        return std::numeric_limits<int>::max();
    }
    if (d <= -2147483648.0) {
        return std::numeric_limits<int>::min();
    }
    return int(d);
}

} // namespace qk
