/*
 * Sets up the instrument for the preset tests: an entry that builds its processor, a library
 * configuration, and state bytes taken from an instance. Preset bytes are a state blob like any
 * other, taken after the first parameter has been moved.
 */
#include "instrument_library.h"

#include "engine/orvane_dsp.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/state_blob.h"

namespace zra::test {

const PluginEntry& instrumentEntry() {
    static PluginEntry entry{&pluginDescriptor, []() -> Processor* { return new orvane::OrvaneDSP; }};
    return entry;
}

bool configureAsInstrument(PresetLibrary& lib, PluginInstance* instance, std::string& err) {
    PresetLibrary::Config config;
    config.presetExt = ".orvanepreset";
    config.bankExt = ".orvanebank";
    config.fields = {{"author", "Author", MetaKind::Text, true},
                     {"comment", "Comment", MetaKind::LongText, true},
                     {"rating", "Rating", MetaKind::Rating, false}};
    config.tags = {"Bass", "Brass", "Keys", "Lead", "Organ", "Pad", "Strings", "Winds", "FX"};
    if (!lib.configure(config, err)) return false;
    lib.keepParam = [](int32_t param) { return param == 41 || param == 42; };
    lib.instance = instance;
    return true;
}

std::string stateBlobOf(PluginInstance& instance) {
    std::string blob(stateSize(instance), '\0');
    // Cut to the count saveState returns, so that no zero bytes are left over should it write less
    // than stateSize announced.
    blob.resize(saveState(instance, reinterpret_cast<unsigned char*>(blob.data()), blob.size()));
    return blob;
}

std::string presetBytesOf(PluginInstance& instance, int n) {
    const ParamDef& first = instance.descriptor->params[0];
    // n counts modulo 100 as a share of the range: 25 sets the parameter a quarter of the way up,
    // and 125 sets the same value again.
    instance.setParamFromHost(0, first.minValue + (first.maxValue - first.minValue) * float(n % 100) / 100.0f);
    return stateBlobOf(instance);
}

} // namespace zra::test
