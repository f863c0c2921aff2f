/*
 * Drives one monophonic voice block by block. In process, the switches are read first, then the
 * working rate is set and the knob ramps are laid out. Next the node graph fills mixBuf,
 * renderOutput brings it down to the host rate with volume and power fade, and detectSilence
 * decides whether later blocks can be skipped. All state lives in Impl, where the nodes pass
 * signals through shared buffers. prepare must run before the first block, because it sizes those
 * buffers and ends with a reset that settles the circuits on default settings.
 */
#include "engine/orvane_dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/orvane_dsp_impl.h"
#include "zra/core/process_setup.h"

namespace orvane {

namespace {

constexpr double kDefaultRateHz = 48000.0;
constexpr uint32_t kDefaultMaxBlock = 4096;
// At a 48000 Hz working rate this gives a gateHoldLimit of 144 samples.
constexpr double kGateHoldSeconds = 0.003;
constexpr double kFadeSeconds = 0.005;
// As an amplitude, -96 dB is about 1.58e-5. Held for five seconds at 48000 Hz, that is 240000 host
// frames of quiet before the voice freezes.
constexpr double kSilenceDb = -96.0;
constexpr double kSilenceSeconds = 5.0;
constexpr double kOutputScale = 1.0 / 2.044;  // full-scale amplifier output
constexpr int32_t kSteppedUnknown = -1000;    // makes every switch look changed

// Knots for singThreshold, paired by index with the table below. The frequencies must ascend,
// because the lookup scans upward and divides by the log ratio of neighbours.
const double kSingHz[9] = {118, 556, 1572, 4414, 7586, 12434, 20444, 25410, 25600};
const double kSingS[9] = {-0.077, -0.03, 0.0, 0.03, 0.046, 0.061, 0.077, 0.12, 0.2};

// This split must agree with isContinuousParam: a smoothed parameter is read through param(),
// every other one through stepped[].
bool isSmoothed(const zra::ParamDef& def) {
    return (def.flags & (zra::ParamDef::kStepped | zra::ParamDef::kToggle)) == 0 && def.smoothMs > 0;
}

const float* defaultValues() {
    // Built once, on the first call. That call comes from primeRest, so the table is ready before
    // audio runs and the returned pointer stays valid.
    static const auto table = [] {
        struct Values {
            float v[kNumParams];
        } values{};
        for (int i = 0; i < kNumParams; ++i) values.v[i] = kParams[i].defaultValue;
        return values;
    }();
    return table.v;
}

// Round half away from zero; values no switch can take stay out of range
// without overflowing.
int32_t roundStepped(float value) {
    // std::clamp passes NaN through, and converting NaN to an integer is undefined, so it is
    // caught first.
    if (std::isnan(value)) return 0;
    double clamped = std::clamp(static_cast<double>(value), -1e6, 1e6);
    return static_cast<int32_t>(std::round(clamped));
}

void zeroFill(float* channel, uint32_t frames) {
    if (channel != nullptr) std::memset(channel, 0, sizeof(float) * frames);
}

// Counts the samples below threshold at the end of the block, walking backwards. A tail of 0.5, 0,
// 0 gives 2, and a fully quiet block gives frames. A NaN fails the comparison and so counts as
// loud.
uint32_t quietTail(const float* channel, uint32_t frames, double threshold) {
    uint32_t t = 0;
    while (t < frames && std::fabs(channel[frames - 1 - t]) < threshold) ++t;
    return t;
}

} // namespace

double singThreshold(double hz) {
    if (hz >= kSingHz[7]) return 1e9;
    if (hz <= kSingHz[0]) return kSingS[0];
    // The early returns leave hz below kSingHz[7], so the scan stops at i = 6 at the latest and i
    // + 1 stays inside the table.
    int i = 0;
    while (hz > kSingHz[i + 1]) ++i;
    // Linear in the logarithm of frequency: about 2634 Hz, the geometric middle of 1572 and 4414,
    // gives 0.015, halfway between 0.0 and 0.03.
    return kSingS[i] + (kSingS[i + 1] - kSingS[i]) * std::log(hz / kSingHz[i]) / std::log(kSingHz[i + 1] / kSingHz[i]);
}

OrvaneDSP::Impl::Impl() {
    circuits.reset(44100.0);
    oversampler.setFactor(1);
    // Registration has to come before any setRate or reserve on the smoother, since both walk only
    // the registered parameters.
    for (int i = 0; i < kNumParams; ++i) {
        if (isSmoothed(kParams[i])) smoother.add(i, kParams[i].smoothMs);
    }
    smoother.primed = false;
    buildGraph();
}

void OrvaneDSP::Impl::buildGraph() {
    // These numbers follow the order of the addNode calls below, and the edge list refers to nodes
    // by them. Inserting or moving a node means changing both.
    enum { kKeys, kLfo, kTone, kBus, kEnv, kVcf, kVca };
    graph.addNode("keys", [this](uint32_t s, uint32_t c) { nodeKeys(s, c); });
    graph.addNode("lfo", [this](uint32_t s, uint32_t c) { nodeLfo(s, c); });
    graph.addNode("tone", [this](uint32_t s, uint32_t c) { nodeTone(s, c); });
    graph.addNode("bus", [this](uint32_t s, uint32_t c) { nodeBus(s, c); });
    graph.addNode("env", [this](uint32_t s, uint32_t c) { nodeEnv(s, c); });
    graph.addNode("vcf", [this](uint32_t s, uint32_t c) { nodeVcf(s, c); });
    graph.addNode("vca", [this](uint32_t s, uint32_t c) { nodeVca(s, c); });
    const int edges[][2] = {{kKeys, kTone}, {kLfo, kTone}, {kTone, kBus}, {kKeys, kEnv}, {kBus, kVcf},
                            {kKeys, kVcf},  {kLfo, kVcf},  {kEnv, kVcf},  {kVcf, kVca},  {kEnv, kVca}};
    for (const auto& e : edges) graph.edges.push_back({e[0], e[1], true});
    graph.dirty = true;
    graph.reserve();
    graph.compile();
}

// Sizes everything for the largest factor, 4, so that a later change of factor needs no new
// memory. workRate must already be set, because the smoother's coefficients are computed from it
// here.
void OrvaneDSP::Impl::allocate(uint32_t frames) {
    maxBlock = frames;
    size_t samples = static_cast<size_t>(frames) * 4;
    keyBuf.assign(samples, 60);
    for (auto* buf : {&gateBuf, &lfoBuf, &chorusBufA, &chorusBufB, &toneBuf1, &toneBuf2, &toneBuf3, &toneBuf4, &mixBuf,
                      &busConductanceBuf, &filterEnvBuf, &ampEnvBuf}) {
        buf->assign(samples, 0.0);
    }
    for (auto& buf : workBuf) buf.assign(samples, 0.0);
    smoother.setRate(workRate);
    smoother.reserve(static_cast<uint32_t>(samples));
}

void OrvaneDSP::Impl::updateSingThresholds() {
    singLow = singThreshold(workRate / 6.0);
    double b = singThreshold(0.3 * workRate);
    // Keeps singHigh strictly above singLow. At a working rate of 192000 Hz both lookups, at 32000
    // and 57600 Hz, return 1e9, so the small offset is what separates them.
    singHigh = singLow < b ? b : singLow + 0.001;
}

// Everything that follows the working rate, apart from the buffers.
void OrvaneDSP::Impl::applyWorkRate() {
    gateHoldLimit = static_cast<uint32_t>(workRate * kGateHoldSeconds + 0.5);
    tone.rate = workRate;
    updateSingThresholds();
}

void OrvaneDSP::Impl::setFactor(int32_t newFactor) {
    // An unchanged factor must leave at once: going on would clear the oversampler's history in
    // every block.
    if (newFactor == factor) return;
    factor = newFactor;
    // Computed before the calls below, which all take the new rate; 48000 Hz at factor 4 gives
    // 192000 Hz.
    workRate = baseRate * factor;
    oversampler.setFactor(factor);
    oversampler.clear();
    circuits.setRate(workRate);
    applyWorkRate();
    smoother.setRate(workRate);
    smoother.reserve(maxBlock * 4);
}

void OrvaneDSP::Impl::resetCores() {
    circuits.reset(workRate);
}

void OrvaneDSP::Impl::resetVoiceState() {
    heldCount = 0;
    currentKey = 60;
    gate = false;
    releasePending = false;
    // Copies the limit for the current working rate, so applyWorkRate has to run before this when
    // the rate changes.
    gateHold = gateHoldLimit;
    tone.reset();
    lfoPhase = 0.0;
    lfoValue = 0.0;
    chorusPhase = 0.0;
}

void OrvaneDSP::Impl::reset() {
    resetCores();
    oversampler.clear();
    resetVoiceState();
    // Unprimed, the smoother jumps straight to the defaults in primeRest instead of gliding there
    // from old values.
    smoother.primed = false;
    quietSamples = 0;
    frozen = false;
    primeRest();
    // Priming marked the smoother as primed at the defaults and advanced the phases. Undoing both
    // lets the first real block start at the host's values and from phase zero, while the circuits
    // keep their settled state.
    smoother.primed = false;
    resetVoiceState();
    // The first block with values then reports a switch change. If a block brings no values, -1000
    // reads as power on and clamps to factor index 0.
    std::fill(std::begin(stepped), std::end(stepped), kSteppedUnknown);
    fadeGain = 1.0;
}

// Runs one second of working-rate audio with default settings and throws it
// away, so the circuit solvers start from their steady state instead of
// producing a start-up transient in the first real block.
void OrvaneDSP::Impl::primeRest() {
    const float* defaults = defaultValues();
    for (int i = 0; i < kNumParams; ++i) {
        if (!isContinuousParam(i)) stepped[i] = roundStepped(defaults[i]);
    }
    // Before prepare there are no buffers to run on, so only the default switch positions are set.
    if (maxBlock == 0) return;
    zra::ProcessContext priming;
    priming.transport.tempo = 120.0;
    priming.transport.timeSigNumerator = 4;
    priming.transport.timeSigDenominator = 4;
    context = &priming;
    // Priming counts directly in working-rate samples, so chunks stay within maxBlock whatever the
    // factor is. At 48000 Hz and a maximum of 4096, that is eleven full chunks and one of 2944.
    runFactor = 1;
    uint64_t remaining = static_cast<uint64_t>(std::llround(workRate));
    while (remaining > 0) {
        uint32_t chunk = static_cast<uint32_t>(std::min<uint64_t>(remaining, maxBlock));
        smoother.beginFixed(defaults);
        smoother.fillRamps(chunk, 1);
        blockFrames = chunk;
        graph.run(chunk);
        remaining -= chunk;
    }
    // priming is a local object, so the pointer must not outlive this call.
    context = nullptr;
}

// Stores the rounded switch positions and tells whether any of them moved, which process uses to
// wake a frozen voice. Without block values the previous positions stay in force.
bool OrvaneDSP::Impl::intakeStepped(const zra::ProcessContext& ctx) {
    if (ctx.blockValues == nullptr) return false;
    bool changed = false;
    uint32_t count = std::min<uint32_t>(ctx.numParams, kNumParams);
    for (uint32_t i = 0; i < count; ++i) {
        if (isContinuousParam(static_cast<int>(i))) continue;
        int32_t v = roundStepped(ctx.blockValues[i]);
        if (v != stepped[i]) {
            stepped[i] = v;
            changed = true;
        }
    }
    return changed;
}

void OrvaneDSP::Impl::renderOutput(zra::ProcessContext& ctx, uint32_t frames, bool powerOn) {
    float* left = ctx.outputs != nullptr ? ctx.outputs[0] : nullptr;
    float* right = ctx.outputs != nullptr ? ctx.outputs[1] : nullptr;
    // The fade advances once per host frame: at 48000 Hz a step is 1/240, so a full fade takes 240
    // frames.
    double fadeStep = 1.0 / (baseRate * kFadeSeconds);
    bool failed = false;
    for (uint32_t j = 0; j < frames; ++j) {
        fadeGain = powerOn ? std::min(fadeGain + fadeStep, 1.0) : std::max(fadeGain - fadeStep, 0.0);
        // First working-rate sample of host frame j: at factor 4, frame 3 starts at sample 12.
        // Volume is read at that sample too.
        uint32_t w = j * static_cast<uint32_t>(factor);
        double x = factor == 1 ? mixBuf[j] : oversampler.down(&mixBuf[w]);
        double y = x * param(kVolume, w) * fadeGain * kOutputScale;
        if (!std::isfinite(y)) {
            y = 0.0;
            failed = true;
        }
        if (left != nullptr) left[j] = static_cast<float>(y);
        if (right != nullptr) right[j] = static_cast<float>(y);
    }
    if (!failed) return;
    // A non-finite sample anywhere silences the whole block and restarts the
    // circuits from rest, so a NaN can never stick.
    zeroFill(left, frames);
    zeroFill(right, frames);
    resetCores();
    oversampler.clear();
}

void OrvaneDSP::Impl::detectSilence(const zra::ProcessContext& ctx, uint32_t frames) {
    // A held key or an open gate blocks freezing however quiet the output is, since a slow attack
    // may still be below the threshold.
    if (heldCount >= 1 || gate) {
        quietSamples = 0;
        return;
    }
    // Starts at the full block and shrinks to the shorter quiet tail of the two channels. With no
    // output buffers the block counts as quiet.
    uint32_t t = frames;
    if (ctx.outputs != nullptr) {
        for (int c = 0; c < 2; ++c) {
            if (ctx.outputs[c] != nullptr) t = std::min(t, quietTail(ctx.outputs[c], frames, silenceThreshold));
        }
    }
    // A loud sample restarts the count at the tail after it, while a fully quiet block adds to it.
    // With 512-frame blocks and a limit of 240000, freezing takes 469 quiet blocks.
    if (t < frames) {
        quietSamples = t;
    } else {
        quietSamples += frames;
    }
    if (quietSamples >= silenceLimit) frozen = true;
}

OrvaneDSP::OrvaneDSP() : impl_(std::make_unique<Impl>()) {}

OrvaneDSP::~OrvaneDSP() = default;

void OrvaneDSP::prepare(const zra::ProcessSetup& setup) {
    Impl& d = *impl_;
    // A NaN, infinite, zero or negative rate falls back to the default, so the divisions by the
    // rate stay valid.
    d.baseRate = std::isfinite(setup.sampleRate) && setup.sampleRate > 0 ? setup.sampleRate : kDefaultRateHz;
    d.workRate = d.baseRate * d.factor;
    d.oversampler.setFactor(d.factor);
    d.allocate(setup.maxBlockFrames > 0 ? setup.maxBlockFrames : kDefaultMaxBlock);
    d.silenceThreshold = std::pow(10.0, kSilenceDb / 20.0);
    d.silenceLimit = static_cast<uint64_t>(std::ceil(kSilenceSeconds * d.baseRate));
    d.quietSamples = 0;
    d.frozen = false;
    d.circuits.setRate(d.workRate);
    d.applyWorkRate();
    // Must come last: reset runs the whole graph for a second of audio and needs the buffers,
    // rates and gate limit set above.
    reset();
}

void OrvaneDSP::reset() {
    impl_->reset();
}

void OrvaneDSP::publishSoundingNote() {
    const Impl& d = *impl_;
    // Relaxed order is enough because the note is a single value and no other data is read on the
    // strength of it.
    sounding_.store(d.gate && !d.frozen ? int(d.currentKey) : -1, std::memory_order_relaxed);
}

void OrvaneDSP::process(zra::ProcessContext& ctx) {
    // Every way out of the block publishes the note it left sounding.
    struct Publish {
        OrvaneDSP& dsp;
        ~Publish() { dsp.publishSoundingNote(); }
    } publish{*this};
    Impl& d = *impl_;
    uint32_t n = ctx.numFrames;
    if (n == 0) return;
    float* left = ctx.outputs != nullptr ? ctx.outputs[0] : nullptr;
    float* right = ctx.outputs != nullptr ? ctx.outputs[1] : nullptr;
    if (n > d.maxBlock) d.allocate(n);

    bool steppedChanged = d.intakeStepped(ctx);
    // Needs the switches just read, and must precede the smoother calls, so that the ramps use the
    // new rate's coefficients and sample count.
    d.setFactor(kFactors[std::clamp(d.stepped[kOversample], 0, 2)]);
    d.smoother.beginBlock(ctx, n);
    d.smoother.fillRamps(n, static_cast<uint32_t>(d.factor));

    bool powerOn = d.stepped[kPower] != 0;
    if (!powerOn) {
        // Releases the held keys once, on the first block with power off; after that the count is
        // already zero.
        if (d.heldCount != 0) {
            d.heldCount = 0;
            d.releasePending = true;
        }
        // The graph keeps running until the fade reaches exactly 0.0, so switching off does not
        // click. From then on blocks are plain silence, and snap lands knob moves at once so none
        // is left gliding at power-on.
        if (d.fadeGain <= 0.0) {
            d.smoother.snap();
            zeroFill(left, n);
            zeroFill(right, n);
            return;
        }
    }

    // An event, a switch change or a knob still in motion wakes the voice and restarts the quiet
    // count. Only when none of these applies may a frozen block be skipped.
    if (!d.freezeEnabled || ctx.numEvents > 0 || steppedChanged || d.smoother.rampCount > 0) {
        d.frozen = false;
        d.quietSamples = 0;
    } else if (d.frozen) {
        ++d.frozenBlockCount;
        d.smoother.snap();
        zeroFill(left, n);
        zeroFill(right, n);
        return;
    }

    d.blockFrames = n;
    d.runFactor = static_cast<uint32_t>(d.factor);
    d.context = &ctx;
    d.graph.run(n * static_cast<uint32_t>(d.factor));
    // Runs before detectSilence, which measures the samples written here.
    d.renderOutput(ctx, n, powerOn);
    d.detectSilence(ctx, n);
    d.context = nullptr;
}

void OrvaneDSP::profileReport() const {
    const VoiceCircuits& c = impl_->circuits;
    // The casts to long long make the arguments match %lld whatever integer type the counters
    // have.
    std::fprintf(stderr, "KQ-Orvane graph profile:\n");
    std::fprintf(stderr, "  env   rescued %lld, non-converged %lld\n", static_cast<long long>(c.envCore.rescuedCount),
                 static_cast<long long>(c.envCore.nonconvergedCount));
    std::fprintf(stderr, "  vcf   rescued %lld, non-converged %lld\n", static_cast<long long>(c.vcfCore.rescuedCount),
                 static_cast<long long>(c.vcfCore.nonconvergedCount));
    std::fprintf(stderr, "  vca   rescued %lld, non-converged %lld\n", static_cast<long long>(c.vcaCore.rescuedCount),
                 static_cast<long long>(c.vcaCore.nonconvergedCount));
}

int64_t OrvaneDSP::nonconverged() const {
    const VoiceCircuits& c = impl_->circuits;
    return static_cast<int64_t>(c.envCore.nonconvergedCount + c.vcfCore.nonconvergedCount + c.vcaCore.nonconvergedCount);
}

int64_t OrvaneDSP::rescued() const {
    const VoiceCircuits& c = impl_->circuits;
    return static_cast<int64_t>(c.envCore.rescuedCount + c.vcfCore.rescuedCount + c.vcaCore.rescuedCount);
}

uint64_t OrvaneDSP::frozenBlocks() const { return impl_->frozenBlockCount; }

bool OrvaneDSP::frozenNow() const { return impl_->frozen; }

void OrvaneDSP::setFreezeEnabled(bool enabled) { impl_->freezeEnabled = enabled; }

// Returns fixed constants of the envelope circuit, not voltages measured in the running solver.
void OrvaneDSP::coreRestVolts(double& a, double& b) const {
    a = VoiceCircuits::kEnvRestVoltsA;
    b = VoiceCircuits::kEnvRestVoltsB;
}

} // namespace orvane
