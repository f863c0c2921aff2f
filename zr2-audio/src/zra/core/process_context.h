#pragma once

#include <cstdint>

#include "zra/core/cv_mask.h"
#include "zra/core/note_event.h"
#include "zra/core/param_smoothing.h"
#include "zra/core/transport_info.h"

namespace zra {

class ParamStore;
struct MidiBuffer;

// The processor's view of one block, refilled by the instance before each
// call to process. Only one of the 32-bit and 64-bit channel pairs is set.
struct ProcessContext {
    const float* const* inputs = nullptr;
    float* const* outputs = nullptr;
    const double* const* inputs64 = nullptr;
    double* const* outputs64 = nullptr;
    uint32_t numFrames = 0;
    TransportInfo transport;
    const NoteEvent* events = nullptr;
    uint32_t numEvents = 0;
    MidiBuffer* midiIn = nullptr;
    uint32_t numMidiIn = 0;
    uint8_t outputSilent = 0;  // written by the processor
    const ParamStore* params = nullptr;
    float* blockValues = nullptr;       // plain value per parameter index
    ParamSmoothing* smoothing = nullptr;  // one record per parameter index
    uint32_t numParams = 0;
    int32_t bypassParam = -1;
    NoteEvent* outEvents = nullptr;
    uint32_t numOutEvents = 0;
    uint32_t outEventCapacity = 0;
    MidiBuffer* midiOut = nullptr;
    const float* const* cvIn = nullptr;
    float* const* cvOut = nullptr;
    uint16_t numCvIn = 0;
    uint16_t numCvOut = 0;
    CvMask cvInConnected;
    CvMask cvOutConnected;
    CvMask cvInConstant;
    const float* const* sidechain = nullptr;
    const double* const* sidechain64 = nullptr;
    uint16_t numSidechain = 0;
    uint8_t sidechainActive = 0;
    const float* const* auxIn = nullptr;  // two pointers per bus
    const double* const* auxIn64 = nullptr;
    uint16_t numAuxIn = 0;
    uint32_t auxActiveMask = 0;  // bit per bus
};

} // namespace zra
