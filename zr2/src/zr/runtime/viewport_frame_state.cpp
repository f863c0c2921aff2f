#include "zr/runtime/viewport_frame_state.h"

#include "zr/runtime/process_frame_state.h"

#include <algorithm>
#include <cmath>

namespace zr {

uint16_t ViewportFrameState::effectiveDpi() const {
    const double product = double(deviceScale) * double(userScale);
    // Written so that a NaN product takes the smallest scale.
    const double dpi = product > 128.0 ? 12288.0 : (product >= 1.0 / 128.0 ? product : 1.0 / 128.0) * 96.0;
    // Halves away from zero; the value is positive here.
    return uint16_t(std::clamp(std::floor(dpi + 0.5), 1.0, 12288.0));
}

ProcessFrameState& ProcessFrameState::instance() {
    static ProcessFrameState state;
    return state;
}

float ViewportFrameState::effectiveUIScale() const {
    return float(effectiveDpi()) / 96.0f;
}

} // namespace zr
