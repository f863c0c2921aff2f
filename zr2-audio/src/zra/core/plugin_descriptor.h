#pragma once

#include <cstdint>

#include "zra/core/channel_layout.h"
#include "zra/core/factory_preset.h"
#include "zra/core/param_def.h"

namespace zra {

struct ParamLoader;
struct ParamGroup;

// A name a descriptor gives one note (drum maps and the like).
struct NoteName {
    uint8_t note;
    const char* name;  // may be null
};

// Static description of a plug-in, filled once by the instrument and read by
// the instance, the editor and the plug-in shells.
struct PluginDescriptor {
    const char* name = "";
    const char* vendor = "";
    const char* url = "";
    uint32_t version = 0;
    uint8_t classId[16] = {};  // VST 3 class identifier; never changes
    uint32_t auType = 0;  // four-character codes, first letter in the top byte
    uint32_t auSubtype = 0;
    uint32_t auManufacturer = 0;
    const char* category = "";
    uint16_t mainInputs = 0;   // at most 16
    uint16_t mainOutputs = 0;  // at most 16
    uint16_t numParams = 0;
    const ParamDef* params = nullptr;
    uint16_t numPresets = 0;
    const FactoryPreset* presets = nullptr;
    uint32_t stateVersion = 0;  // version of the processor's extra state
    uint16_t editorWidth = 0;
    uint16_t editorHeight = 0;
    uint8_t editorResizable = 0;
    uint16_t auxOutputBuses = 0;
    uint8_t emitsNoteEvents = 0;  // the plug-in sends MIDI to the host
    uint16_t editorMinWidth = 0;
    uint16_t editorMinHeight = 0;
    uint16_t editorMaxWidth = 0;
    uint16_t editorMaxHeight = 0;
    uint8_t tapSource = 0;  // 0 none, 1 main inputs, other: main outputs
    uint8_t tapEnabled = 0;
    uint16_t sidechainChannels = 0;
    uint8_t rawMidi = 0;
    int16_t defaultPreset = 0;  // negative: the preset named "init"
    float shellValues[3] = {};  // passed through to the shells unchanged
    uint16_t numCvInputs = 0;
    uint16_t numCvOutputs = 0;
    const ParamLoader* paramLoader = nullptr;
    uint16_t auxInputBuses = 0;  // at most 4
    uint16_t numGroups = 0;
    const ParamGroup* groups = nullptr;
    const uint16_t* paramGroup = nullptr;  // per parameter: 0 top level, k group k - 1
    uint16_t numMainLayouts = 0;
    const MainLayoutPair* mainLayouts = nullptr;
    uint16_t numNoteNames = 0;
    const NoteName* noteNames = nullptr;
    uint8_t wantsMidiInput = 0;             // an effect that still takes MIDI
    uint8_t systemAudioInputByDefault = 0;  // an effect that first listens to the system's audio
    const char* folderName = nullptr;       // per-user folders; null: the name
    uint8_t noteExpression = 0;             // VST 3 hosts may address notes by id
};

// Returns the program's descriptor, built on the first call.
const PluginDescriptor& pluginDescriptor();

} // namespace zra
