#pragma once

#include <cstdint>
#include <vector>

#include "engine/graph.h"
#include "engine/orvane_dsp.h"
#include "engine/param_table.h"
#include "engine/pot_smoother.h"
#include "engine/tone.h"
#include "engine/voice_circuits.h"
#include "zra/core/process_context.h"
#include "zraudio/dsp/oversampler_iir.h"

namespace orvane {

// The engine's state. The graph nodes are members and exchange data only
// through the signal buffers below, indexed by working-rate sample.
struct OrvaneDSP::Impl {
    static constexpr int kMaxHeldKeys = 32;
    static constexpr int kNumWorkBuffers = 13;

    Impl();

    VoiceCircuits circuits;
    kvsmooth::PotSmoother<kNumParams> smoother;
    kvgraph::Graph graph;

    // Silence freeze.
    double silenceThreshold = 1.5849e-5;
    uint64_t silenceLimit = 240000;
    uint64_t quietSamples = 0;
    bool frozen = false;
    uint64_t frozenBlockCount = 0;
    bool freezeEnabled = true;

    // Keys node.
    uint8_t heldKeys[kMaxHeldKeys] = {};
    int32_t heldCount = 0;
    int32_t currentKey = 60;
    bool gate = false;
    bool releasePending = false;
    uint32_t gateHold = 0;
    uint32_t gateHoldLimit = 144;

    // LFO node.
    double lfoPhase = 0.0;
    double lfoValue = 0.0;
    double chorusPhase = 0.0;

    orv::Tone tone;

    // Filter sing thresholds, read by the filter node.
    double singLow = 1e9;
    double singHigh = 2e9;

    double baseRate = 48000.0;
    int32_t factor = 1;
    double workRate = 48000.0;
    uint32_t maxBlock = 0;
    uint32_t runFactor = 1;

    zr::dsp::synth::OversamplerIir<double> oversampler;

    int32_t stepped[kNumParams] = {};
    double fadeGain = 1.0;

    zra::ProcessContext* context = nullptr;
    uint32_t blockFrames = 0;

    bool busConductanceVaries = false;

    // Signal buffers, 4 x maxBlock working-rate samples each.
    std::vector<int32_t> keyBuf;
    std::vector<double> gateBuf;
    std::vector<double> lfoBuf;
    std::vector<double> chorusBufA;
    std::vector<double> chorusBufB;
    std::vector<double> toneBuf1;
    std::vector<double> toneBuf2;
    std::vector<double> toneBuf3;
    std::vector<double> toneBuf4;
    std::vector<double> mixBuf;
    std::vector<double> busConductanceBuf;
    std::vector<double> filterEnvBuf;
    std::vector<double> ampEnvBuf;
    std::vector<double> workBuf[kNumWorkBuffers];  // envelope and filter nodes

    // Driver (orvane_dsp.cpp).
    void buildGraph();
    void allocate(uint32_t frames);
    void setFactor(int32_t newFactor);
    void applyWorkRate();
    void updateSingThresholds();
    void resetCores();
    void resetVoiceState();
    void reset();
    void primeRest();
    bool intakeStepped(const zra::ProcessContext& ctx);
    void renderOutput(zra::ProcessContext& ctx, uint32_t frames, bool powerOn);
    void detectSilence(const zra::ProcessContext& ctx, uint32_t frames);

    // Smoothed value of parameter index at working-rate sample.
    double param(int index, uint32_t sample) const { return smoother.read(index, sample); }

    // Graph nodes, each over working-rate samples start .. start + count - 1.
    void nodeKeys(uint32_t start, uint32_t count);
    void nodeLfo(uint32_t start, uint32_t count);
    void nodeTone(uint32_t start, uint32_t count);
    void nodeBus(uint32_t start, uint32_t count);
    void nodeEnv(uint32_t start, uint32_t count);
    void nodeVcf(uint32_t start, uint32_t count);
    void nodeVca(uint32_t start, uint32_t count);

    // Keys node helpers.
    void applyKeyEvent(const zra::NoteEvent& event);
    void removeHeldKey(int32_t key);
    void updateCurrentKey();
    double stepGate();
};

// The filter's sing threshold for a frequency in Hz.
double singThreshold(double hz);

} // namespace orvane
