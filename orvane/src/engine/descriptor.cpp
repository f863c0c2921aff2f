/*
 * Fills the record that tells the plugin framework the instrument's identity, channels,
 * parameters, presets and editor size. The record is built once, on first use, and that build also
 * asks factoryPresets() for the bank, so the bank exists from then on. Both descriptor functions
 * return the same object.
 */
#include "engine/descriptor.h"

#include <cstring>

#include "engine/factory_bank.h"
#include "engine/param_table.h"

namespace orvane {

// The 16 bytes of the text "OrvaneInstrument".
const uint8_t kClassId[16] = {'O', 'r', 'v', 'a', 'n', 'e', 'I', 'n', 's', 't', 'r', 'u', 'm', 'e', 'n', 't'};

namespace {

// Packs four characters with the first in the top byte: "aumu" becomes 0x61756D75. The [5] accepts
// just four characters and the closing zero, and the uint8_t casts keep a negative char from
// spreading its sign bits.
constexpr uint32_t fourCharCode(const char (&code)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) | static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

zra::PluginDescriptor makeDescriptor() {
    zra::PluginDescriptor d;
    d.name = "KQ-Orvane";
    d.folderName = "Orvane";
    d.vendor = "VantorAudio";
    d.url = "";
    d.version = 256;
    std::memcpy(d.classId, kClassId, sizeof(kClassId));
    d.auType = fourCharCode("aumu");
    d.auSubtype = fourCharCode("orva");
    d.auManufacturer = fourCharCode("Zr2a");
    d.category = "Instrument|Synth";
    d.mainInputs = 0;
    d.mainOutputs = 2;
    d.numParams = kNumParams;
    d.params = paramDefs();
    d.numPresets = static_cast<uint16_t>(numFactoryPresets());
    d.presets = factoryPresets();
    d.stateVersion = 1;
    d.editorWidth = 1400;
    d.editorHeight = 449;
    d.editorResizable = 1;
    // The smallest and largest sizes keep about the shape of 1400 x 449: 900 x 449 / 1400 is
    // 288.6, hence 289.
    d.editorMinWidth = 900;
    d.editorMinHeight = 289;
    d.editorMaxWidth = 4000;
    d.editorMaxHeight = 1284;
    d.tapSource = 2;
    d.tapEnabled = 1;
    d.defaultPreset = -1;
    d.shellValues[0] = 871.9f;
    d.shellValues[1] = 261.67f;
    d.shellValues[2] = 18.51f;
    return d;
}

} // namespace

const zra::PluginDescriptor& descriptor() {
    static const zra::PluginDescriptor d = makeDescriptor();
    return d;
}

} // namespace orvane

namespace zra {

const PluginDescriptor& pluginDescriptor() { return orvane::descriptor(); }

} // namespace zra
