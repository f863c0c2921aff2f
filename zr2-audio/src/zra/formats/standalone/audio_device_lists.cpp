/*
 * Turns the audio devices into menu items and a chosen item back into stream parameters, with an
 * integer tag as the link. The list builders tag each device with its id and the default entry
 * with kDefaultDeviceTag; audioDeviceTag computes the same tag from the parameters, selectItemTag
 * finds it in a combo box, and applyAudioDeviceTag writes it back. A separate function scales peak
 * levels for a meter.
 */
#include "zra/formats/standalone/audio_device_lists.h"

#include "zr/controls/menu/zr_combo_box.h"
#include "zr/model/string_item.h"
#include "zraudio/device/audio_device.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zr {

namespace {

constexpr double kMeterKnee = 0.063095734448019; // -24 dB
constexpr double kMeterKneePosition = 0.2;
constexpr double kMeterRangeDb = 24.0;

void addItem(StringItemSource& items, const std::string& text, int tag) {
    auto* item = new StringItem(qk::ImmutableString(text), ZRID(0));
    item->tag.setInt(tag);
    items.addStringItem(item);
}

} // namespace

int audioDeviceTag(const AudioStreamParameters& params, bool isOutput) {
    if (isOutput) return params.useDefaultOutput ? kDefaultDeviceTag : int(params.outputDeviceId);
    return params.useDefaultInput ? kDefaultDeviceTag : int(params.inputDeviceId);
}

void applyAudioDeviceTag(AudioStreamParameters& params, bool isOutput, int tag) {
    const bool isDefault = tag == kDefaultDeviceTag;
    // Undoes the builders' int(d.id), so an id above INT_MAX, negative as a tag, comes back
    // unchanged.
    const uint32_t id = isDefault ? 0 : uint32_t(tag);
    if (isOutput) {
        params.useDefaultOutput = isDefault;
        params.outputDeviceId = id;
        // The old count belonged to the previously chosen device.
        params.outputChannels = 0;
    } else {
        params.useDefaultInput = isDefault;
        params.inputDeviceId = id;
        params.inputChannels = 0;
    }
}

void buildAudioOutputList(const AudioDevice& device, StringItemSource& items) {
    items.deleteAllItems();
    const std::vector<AudioDeviceInfo> devices = device.getAudioDevices();
    const auto def = std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.isDefaultOutput; });
    // With no device flagged as default the entry is absent, and selecting its tag then fails.
    if (def != devices.end()) addItem(items, "System Default (" + def->name + ")", kDefaultDeviceTag);
    for (const AudioDeviceInfo& d : devices)
        if (d.outputChannels > 0) addItem(items, d.name, int(d.id));
}

void buildAudioInputList(const AudioDevice& device, StringItemSource& items) {
    items.deleteAllItems();
    addItem(items, "None", 0);
    const std::vector<AudioDeviceInfo> devices = device.getAudioDevices();
    const auto def = std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.isDefaultInput; });
    if (def != devices.end()) addItem(items, "System Default (" + def->name + ")", kDefaultDeviceTag);
    auto isLoopback = [](const AudioDeviceInfo& d) { return d.isLoopback || d.id == kLoopbackDeviceId; };
    for (const AudioDeviceInfo& d : devices)
        if (d.inputChannels > 0 && !isLoopback(d)) addItem(items, d.name, int(d.id));
    // Set at the first loopback device, so the separator appears once, and not at all without one.
    bool separated = false;
    for (const AudioDeviceInfo& d : devices) {
        if (!isLoopback(d)) continue;
        if (!separated) {
            auto* separator = new StringItem();
            separator->setStringFromResource(qk::ImmutableString("-"));
            items.addStringItem(separator);
            separated = true;
        }
        addItem(items, d.name, int(d.id));
    }
}

bool selectItemTag(ZRComboBox* combo, int tag) {
    ZRValue value;
    if (combo->selectByTag(value.setInt(tag), true)) return true;
    // A tag missing from the list, such as an unplugged device's, must not leave another device
    // shown as selected.
    combo->selectIndex(-1, true);
    return false;
}

double meterPosition(float peak) {
    const double p = std::clamp(double(peak), 0.0, 1.0);
    // Linear below the knee, which also keeps zero away from log10. Both branches give 0.2 at the
    // knee; a peak of 0.5 (about -6 dB) gives 0.2 + 0.8 * 0.75, about 0.8.
    if (p < kMeterKnee) return kMeterKneePosition * p / kMeterKnee;
    return kMeterKneePosition + (1.0 - kMeterKneePosition) * (1.0 + 20.0 * std::log10(p) / kMeterRangeDb);
}

} // namespace zr
