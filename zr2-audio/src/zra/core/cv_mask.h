#pragma once

#include <cstdint>

namespace zra {

// One bit per control-voltage port (128 ports).
struct CvMask {
    uint64_t bits[2] = {0, 0};
};

} // namespace zra
