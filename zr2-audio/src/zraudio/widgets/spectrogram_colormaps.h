#pragma once

#include "qk/math/gradient.h"

#include <cstdint>
#include <string_view>

namespace zr::spectrogram {

// The spectrogram's named colour scales, low level to high, built once.
int colormapCount();
// Empty out of range.
std::string_view colormapName(int index);
// Map 0 out of range.
const qk::Gradient& colormapGradient(int index);
// 256 RGBA entries of 4 bytes, entry j the gradient at j / 255; map 0 out of range.
const uint8_t* colormapLut(int index);

} // namespace zr::spectrogram
