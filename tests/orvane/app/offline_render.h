#pragma once

#include "smf_file.h"

#include <cstdint>
#include <vector>

namespace orvane::e2e {

struct StereoRender {
    std::vector<float> left;
    std::vector<float> right;
};

// The instrument's plug-in instance, set up as the standalone host sets it
// up for a 48 kHz server, rendering the timed MIDI in host blocks of
// `blockFrames`. `quietLead` frames of silence run first and are dropped,
// so the instance settles as a program idling before the take does.
StereoRender renderOffline(const std::vector<TimedMidi>& events, uint32_t frames, uint32_t blockFrames,
                           uint32_t quietLead);

} // namespace orvane::e2e
