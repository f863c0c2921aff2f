#pragma once

#include <cstdint>

namespace zr {

// Status word passed with each block; the device passes the driver's value on
// unchanged.
using AudioStreamStatus = uint32_t;

namespace audio_stream_status {
constexpr AudioStreamStatus kNormal = 0;
// The input FIFO between two devices skipped old frames to bound latency.
constexpr AudioStreamStatus kInputSkipped = 1;
// Not enough input frames were buffered, so zeros filled the gap.
constexpr AudioStreamStatus kInputPadded = 2;
} // namespace audio_stream_status

// Device errors; every type above Warning ends the stream.
enum class AudioErrorType : int32_t {
    None = 0,
    Warning = 1,
    DeviceDisconnected = 5,
    StreamOpenFailed = 9,
};

} // namespace zr
