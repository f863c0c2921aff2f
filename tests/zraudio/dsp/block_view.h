#pragma once

#include "zradevice/buffer_view.h"

#include <vector>

namespace zr {

// A block over the test's own samples: mono, or stereo with a right channel.
inline BufferView<float const> viewOf(const std::vector<float>& left, const std::vector<float>* right = nullptr) {
    BufferView<float const> view;
    view.channels[0] = left.data();
    view.channels[1] = right ? right->data() : nullptr;
    view.numChannels = right ? 2 : 1;
    view.numFrames = uint32_t(left.size());
    return view;
}

} // namespace zr
