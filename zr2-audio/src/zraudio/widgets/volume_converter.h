#pragma once

namespace zr {

// The fader's travel over -60..+12 dB: -60..-12 dB takes the lower half
// and -12..+12 dB the upper half, as "local" values -60..-24 and -24..12.
struct VolumeConverter {
    static float volumeLevelToLocal(float level);
    static float volumeLevelFromLocal(float local);
};

} // namespace zr
