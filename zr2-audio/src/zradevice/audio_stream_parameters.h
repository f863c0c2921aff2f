#pragma once

#include <cstdint>

namespace zr {

// The audio stream's parameters, a plain record copied by value.
struct AudioStreamParameters {
    uint32_t api = 0;
    uint32_t inputDeviceId = 0;  // 0 no input; 0xFFFFFFFF the system-audio loopback
    uint32_t inputChannels = 2;  // 0..2
    uint32_t outputDeviceId = 0; // 0 no output
    uint32_t outputChannels = 2; // 0..2
    uint32_t sampleRate = 44100; // 0 takes the device's preferred rate
    uint32_t bufferFrames = 0;   // 0 means 512
    // The longest block the running stream may bring (a server that changes
    // its period keeps the stream); 0 when no longer than bufferFrames.
    uint32_t largestBlockFrames = 0;
    bool useDefaultInput = false;
    bool useDefaultOutput = false;
};

} // namespace zr
