/*
 * Maps dB to fader travel and back along two straight lines that meet at -12 dB; 0 dB becomes -6.
 */
#include "zraudio/widgets/volume_converter.h"

namespace zr {

float VolumeConverter::volumeLevelToLocal(float level) {
    if (level > -12.0f) return 12.0f - 1.5f * (12.0f - level);
    return -24.0f - 0.75f * (-12.0f - level);
}

float VolumeConverter::volumeLevelFromLocal(float local) {
    if (local > -24.0f) return 12.0f - (12.0f - local) / 1.5f;
    return -12.0f - (-24.0f - local) / 0.75f;
}

} // namespace zr
