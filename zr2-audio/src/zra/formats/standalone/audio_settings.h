#pragma once

#include "zradevice/audio_stream_parameters.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zr {
class AudioDevice;
}

namespace zra {

class PluginInstance;

// How one direction's device was chosen, one byte per direction in
// "audio.zra". Unknown bytes read as NoDevice.
enum class AudioDeviceMode : uint8_t {
    NoDevice = 0,
    SystemDefault = 1,
    SystemLoopback = 2, // input only
    NamedDevice = 3,
};

// "audio.zra": 408 bytes, little-endian, zero where nothing is written:
// magic 'ZRAD', version 2, api, sample rate, block frames, the input and the
// output mode, two zero bytes, then the input and the output device name in
// 192-byte NUL-terminated fields.
constexpr uint32_t kAudioSettingsMagic = 0x5A524144;
constexpr uint32_t kAudioSettingsVersion = 2;
constexpr size_t kAudioSettingsSize = 408;
constexpr size_t kAudioDeviceNameMax = 191;

struct AudioSettings {
    uint32_t api = 0; // kept for reference; never applied
    uint32_t sampleRate = 0;
    uint32_t bufferFrames = 0;
    AudioDeviceMode inputMode = AudioDeviceMode::NoDevice;
    AudioDeviceMode outputMode = AudioDeviceMode::NoDevice;
    std::string inputName;  // at most kAudioDeviceNameMax bytes once stored
    std::string outputName;
};

// Names longer than kAudioDeviceNameMax bytes are cut.
void encodeAudioSettings(const AudioSettings& settings, unsigned char (&out)[kAudioSettingsSize]);
// None for a record of another size, magic or version.
std::optional<AudioSettings> decodeAudioSettings(const unsigned char* data, size_t size);

// The device's current choices as a record: which mode each direction
// follows and the names of the devices it uses (written for every mode).
AudioSettings audioSettingsOf(const zr::AudioDevice& device);

// Points one direction of `params` at the device a saved mode stands for.
// A named device is the first listed one with channels in that direction
// and exactly that name; with none (or an empty name) nothing changes, as
// for the loopback mode on the output. The channel count is left to the
// device when the stream starts.
void applyDeviceMode(const zr::AudioDevice& device, zr::AudioStreamParameters& params, bool output,
                     AudioDeviceMode mode, std::string_view name);
// Rate, block size, the input (only for a plug-in with audio inputs) and
// the output.
void applyAudioSettings(const zr::AudioDevice& device, zr::AudioStreamParameters& params,
                        const AudioSettings& settings, bool hasAudioInputs);

// The file of the instance's plug-in. Saving records the device's running
// choices; loading gives none for a missing or invalid file.
bool saveAudioSettingsFile(PluginInstance& instance, const zr::AudioDevice& device,
                           std::string* problem = nullptr);
std::optional<AudioSettings> loadAudioSettingsFile(const char* pluginName, std::string* problem = nullptr);

} // namespace zra
