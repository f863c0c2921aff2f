// Reads arbitrary bytes as each of the standalone program's settings files:
// the window and audio records, which must re-encode to what they decoded,
// and the state file as a blob for a plug-in instance.
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/processor.h"
#include "zra/core/state_blob.h"
#include "zra/formats/standalone/audio_settings.h"
#include "zra/formats/standalone/window_settings.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// Its callbacks are all empty, so a run exercises settings and state handling and no audio code.
class SilentProcessor : public zra::Processor {
public:
    void prepare(const zra::ProcessSetup&) override {}
    void reset() override {}
    void process(zra::ProcessContext&) override {}
};

// Both objects are static because the returned reference and `d.params` must stay valid after the
// call. Later calls assign the same values again, so each caller sees the same one-parameter
// description.
const zra::PluginDescriptor& descriptor() {
    static zra::ParamDef param;
    static zra::PluginDescriptor d;
    param.id = 1;
    param.maxValue = 1.0f;
    param.flags = zra::ParamDef::kAutomatable;
    d.name = "Settings Fuzz";
    d.mainOutputs = 2;
    d.numParams = 1;
    d.params = &param;
    d.stateVersion = 1;
    d.defaultPreset = -1;
    return d;
}

zra::Processor* create() {
    return new SilentProcessor;
}

void checkWindow(const uint8_t* data, size_t size) {
    const auto keepOnTop = zra::decodeWindowSettings(data, size);
    if (!keepOnTop) return;
    unsigned char again[zra::kWindowSettingsSize];
    zra::encodeWindowSettings(*keepOnTop, again);
    // Compares optionals, so a second decode that refuses the encoded bytes aborts just as a
    // changed value does.
    if (zra::decodeWindowSettings(again, sizeof again) != keepOnTop) std::abort();
}

void checkAudio(const uint8_t* data, size_t size) {
    const auto settings = zra::decodeAudioSettings(data, size);
    if (!settings) return;
    // Checked before encoding, so an overlong name is caught in what the decoder returned, not
    // after a round trip through the fixed-size record.
    if (settings->inputName.size() > zra::kAudioDeviceNameMax ||
        settings->outputName.size() > zra::kAudioDeviceNameMax)
        std::abort();
    unsigned char again[zra::kAudioSettingsSize];
    zra::encodeAudioSettings(*settings, again);
    const auto back = zra::decodeAudioSettings(again, sizeof again);
    // `!back` comes first: the field comparisons dereference the optional and may only run when it
    // holds a value.
    if (!back || back->sampleRate != settings->sampleRate || back->bufferFrames != settings->bufferFrames ||
        back->inputMode != settings->inputMode || back->outputMode != settings->outputMode ||
        back->inputName != settings->inputName || back->outputName != settings->outputName)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    checkWindow(data, size);
    checkAudio(data, size);
    static zra::PluginEntry entry{&descriptor, &create};
    // Built anew for each input, so state loaded from one input does not carry over in this object
    // to the next.
    zra::PluginInstance instance;
    if (!instance.init(entry)) std::abort();
    // The result is not examined: arbitrary bytes may be refused, and the load only has to finish
    // without crashing.
    zra::loadState(instance, data, size);
    return 0;
}
