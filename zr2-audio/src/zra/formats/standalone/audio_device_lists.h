#pragma once

#include "zradevice/audio_stream_parameters.h"

namespace zr {

class AudioDevice;
class StringItemSource;
class ZRComboBox;

// Tags of the device lists: a device's id, kDefaultDeviceTag for "follow the
// system default" and 0 for no input.
constexpr int kDefaultDeviceTag = -2;

// The tag one side of the parameters stands for.
int audioDeviceTag(const AudioStreamParameters& params, bool isOutput);
// Points one side at the tag's device and lets the device choose the
// channel count when it starts.
void applyAudioDeviceTag(AudioStreamParameters& params, bool isOutput, int tag);

// "System Default (name)" first when the device list names a default, then
// every device with channels on that side; the input list starts with
// "None" and ends with the loopback entries after a separator.
void buildAudioOutputList(const AudioDevice& device, StringItemSource& items);
void buildAudioInputList(const AudioDevice& device, StringItemSource& items);

// Selects the combo box's item with the tag, or no item when none has it.
bool selectItemTag(ZRComboBox* combo, int tag);

// A meter position from a peak level: the lowest fifth is linear up to
// -24 dB, the rest linear in decibels up to 0 dB.
double meterPosition(float peak);

} // namespace zr
