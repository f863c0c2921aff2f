/*
 * Turns the audio device's current choices into a fixed-size record and back, and keeps that
 * record in a file for each plug-in. Saving goes from the device through audioSettingsOf and
 * encodeAudioSettings to the file; loading ends at a decoded AudioSettings. Applying is a separate
 * step that only edits stream parameters, so the caller still has to start the device with them.
 */
#include "zra/formats/standalone/audio_settings.h"

#include "zra/core/data_folders.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/standalone/settings_bytes.h"
#include "zra/formats/standalone/settings_files.h"
#include "zraudio/device/audio_device.h"

#include <algorithm>
#include <cstring>

namespace zra {

namespace {

// Each name field takes 192 bytes: 24 + 192 = 216 for the output name, and 216 + 192 = 408, the
// record's size.
constexpr size_t kInputNameAt = 24;
constexpr size_t kOutputNameAt = 216;
constexpr size_t kNameField = kAudioDeviceNameMax + 1;

// Copies at most 191 bytes, so the terminator always fits in the field. The cut counts bytes, not
// characters.
void putName(unsigned char* field, const std::string& name) {
    const size_t length = std::min(name.size(), kAudioDeviceNameMax);
    std::memcpy(field, name.data(), length);
    field[length] = 0;
}

std::string getName(const unsigned char* field) {
    // A hostile file may leave out the terminator; the field's last byte is
    // never text.
    const void* end = std::memchr(field, 0, kAudioDeviceNameMax);
    const size_t length = end ? size_t(static_cast<const unsigned char*>(end) - field) : kAudioDeviceNameMax;
    return std::string(reinterpret_cast<const char*>(field), length);
}

// Bytes 0 to 3 are modes; a 7, for example, becomes NoDevice, so no value outside the enum gets
// further.
AudioDeviceMode modeOf(unsigned char byte) {
    return byte <= uint8_t(AudioDeviceMode::NamedDevice) ? AudioDeviceMode(byte) : AudioDeviceMode::NoDevice;
}

std::string deviceName(const zr::AudioDevice& device, uint32_t id) {
    const auto info = device.getDeviceInfo(id);
    return info ? info->name : std::string();
}

} // namespace

void encodeAudioSettings(const AudioSettings& settings, unsigned char (&out)[kAudioSettingsSize]) {
    // Clearing first gives the two bytes after the modes and the rest of each name field a fixed
    // zero, so equal settings encode to equal bytes.
    std::memset(out, 0, sizeof out);
    putU32(out, kAudioSettingsMagic);
    putU32(out + 4, kAudioSettingsVersion);
    putU32(out + 8, settings.api);
    putU32(out + 12, settings.sampleRate);
    putU32(out + 16, settings.bufferFrames);
    out[20] = uint8_t(settings.inputMode);
    out[21] = uint8_t(settings.outputMode);
    putName(out + kInputNameAt, settings.inputName);
    putName(out + kOutputNameAt, settings.outputName);
}

std::optional<AudioSettings> decodeAudioSettings(const unsigned char* data, size_t size) {
    static_assert(kOutputNameAt + kNameField == kAudioSettingsSize);
    // The exact size is checked before any byte is read; the fixed offsets below rely on it.
    if (data == nullptr || size != kAudioSettingsSize) return std::nullopt;
    if (getU32(data) != kAudioSettingsMagic || getU32(data + 4) != kAudioSettingsVersion) return std::nullopt;
    AudioSettings settings;
    settings.api = getU32(data + 8);
    settings.sampleRate = getU32(data + 12);
    settings.bufferFrames = getU32(data + 16);
    settings.inputMode = modeOf(data[20]);
    settings.outputMode = modeOf(data[21]);
    settings.inputName = getName(data + kInputNameAt);
    settings.outputName = getName(data + kOutputNameAt);
    return settings;
}

AudioSettings audioSettingsOf(const zr::AudioDevice& device) {
    const zr::AudioStreamParameters params = device.getStreamParameters();
    AudioSettings settings;
    settings.api = params.api;
    settings.sampleRate = params.sampleRate;
    settings.bufferFrames = params.bufferFrames;
    // The default flag is tested first because a device id may be set along with it: a followed
    // default with id 5 is saved as SystemDefault, not as NamedDevice.
    if (params.useDefaultInput) settings.inputMode = AudioDeviceMode::SystemDefault;
    else if (params.inputDeviceId == zr::kLoopbackDeviceId) settings.inputMode = AudioDeviceMode::SystemLoopback;
    else if (params.inputDeviceId == 0) settings.inputMode = AudioDeviceMode::NoDevice;
    else settings.inputMode = AudioDeviceMode::NamedDevice;
    if (params.useDefaultOutput) settings.outputMode = AudioDeviceMode::SystemDefault;
    else if (params.outputDeviceId == 0) settings.outputMode = AudioDeviceMode::NoDevice;
    else settings.outputMode = AudioDeviceMode::NamedDevice;
    settings.inputName = deviceName(device, params.inputDeviceId);
    settings.outputName = deviceName(device, params.outputDeviceId);
    return settings;
}

// All checks that can fail come before the first write, so `params` is either left untouched or
// changed in flag, id and channel count together. A saved device that is not listed now therefore
// leaves the direction as the caller set it up.
void applyDeviceMode(const zr::AudioDevice& device, zr::AudioStreamParameters& params, bool output,
                     AudioDeviceMode mode, std::string_view name) {
    uint32_t id = 0;
    bool followDefault = false;
    if (mode == AudioDeviceMode::NamedDevice) {
        if (name.empty()) return;
        const auto devices = device.getAudioDevices();
        const auto match = std::find_if(devices.begin(), devices.end(), [&](const zr::AudioDeviceInfo& d) {
            // The channel test keeps an input-only device from being picked for the output when it
            // carries the wanted name.
            return (output ? d.outputChannels : d.inputChannels) > 0 && d.name == name;
        });
        if (match == devices.end()) return;
        id = match->id;
    } else if (mode == AudioDeviceMode::SystemLoopback) {
        if (output) return;
        id = zr::kLoopbackDeviceId;
    } else {
        // SystemDefault and NoDevice both keep id 0 and differ only in this flag.
        followDefault = mode == AudioDeviceMode::SystemDefault;
    }
    if (output) {
        params.useDefaultOutput = followDefault;
        params.outputDeviceId = id;
        params.outputChannels = 0;
    } else {
        params.useDefaultInput = followDefault;
        params.inputDeviceId = id;
        params.inputChannels = 0;
    }
}

void applyAudioSettings(const zr::AudioDevice& device, zr::AudioStreamParameters& params,
                        const AudioSettings& settings, bool hasAudioInputs) {
    params.sampleRate = settings.sampleRate;
    params.bufferFrames = settings.bufferFrames;
    // Without audio inputs the input side of `params` stays as the caller passed it.
    if (hasAudioInputs) applyDeviceMode(device, params, false, settings.inputMode, settings.inputName);
    applyDeviceMode(device, params, true, settings.outputMode, settings.outputName);
}

bool saveAudioSettingsFile(PluginInstance& instance, const zr::AudioDevice& device, std::string* problem) {
    unsigned char record[kAudioSettingsSize];
    encodeAudioSettings(audioSettingsOf(device), record);
    const char* name = instance.descriptor ? dataFolderName(*instance.descriptor) : "";
    // The path object is a temporary that lives until the end of this full expression, so its view
    // holds for the whole call.
    return writeSettingsFile(audioSettingsPath(name).view(), record, sizeof record, problem);
}

std::optional<AudioSettings> loadAudioSettingsFile(const char* pluginName, std::string* problem) {
    const qk::ImmutableString path = audioSettingsPath(pluginName);
    unsigned char record[kAudioSettingsSize];
    if (!readFixedSizeFile(path.view(), record, sizeof record, problem)) return std::nullopt;
    std::optional<AudioSettings> settings = decodeAudioSettings(record, sizeof record);
    // Reached when the file had the right size but its magic or version did not match; a failed
    // read has already returned above.
    if (!settings) noteUnreadableRecord(path.view(), problem);
    return settings;
}

} // namespace zra
