#include "engine/orvane_dsp_impl.h"

#include <algorithm>

namespace orvane {

namespace {

constexpr double kGateOnVolts = 3.5;

} // namespace

void OrvaneDSP::Impl::updateCurrentKey() {
    if (heldCount <= 0) return;
    currentKey = *std::max_element(heldKeys, heldKeys + heldCount);
}

void OrvaneDSP::Impl::removeHeldKey(int32_t key) {
    for (int32_t k = 0; k < heldCount; ++k) {
        if (heldKeys[k] != key) continue;
        std::copy(heldKeys + k + 1, heldKeys + heldCount, heldKeys + k);
        --heldCount;
        if (heldCount == 0) releasePending = true;
        return;
    }
}

void OrvaneDSP::Impl::applyKeyEvent(const zra::NoteEvent& event) {
    bool noteOn = event.kind == zra::NoteEvent::NoteOn && event.value > 0.0f;
    bool noteOff = event.kind == zra::NoteEvent::NoteOff || (event.kind == zra::NoteEvent::NoteOn && !noteOn);
    if (noteOff) {
        if (heldCount <= 0) {
            releasePending = true;
            return;
        }
        removeHeldKey(event.number);
        updateCurrentKey();
        return;
    }
    if (!noteOn) return;
    if (heldCount == 0) {
        releasePending = true;
    } else {
        removeHeldKey(event.number);
    }
    // A 33rd key is ignored: it neither sounds nor takes part in priority.
    if (heldCount < kMaxHeldKeys) heldKeys[heldCount++] = event.number;
    updateCurrentKey();
}

// Advances the gate by one working-rate sample. With a key held, the gate
// only opens again once it has been closed for gateHoldLimit samples
// (about 3 ms), so a fast retrigger still gives a short gap.
double OrvaneDSP::Impl::stepGate() {
    if (releasePending) {
        releasePending = false;
        if (gate) {
            gate = false;
            gateHold = 0;
        }
    }
    if (heldCount <= 0) {
        if (gate) {
            gate = false;
            gateHold = 0;
        } else if (gateHold < gateHoldLimit) {
            ++gateHold;
        }
        return 0.0;
    }
    if (gate) return kGateOnVolts;
    if (gateHold < gateHoldLimit) {
        ++gateHold;
        return 0.0;
    }
    gate = true;
    return kGateOnVolts;
}

void OrvaneDSP::Impl::nodeKeys(uint32_t start, uint32_t count) {
    const zra::NoteEvent* events = context != nullptr ? context->events : nullptr;
    uint32_t numEvents = events != nullptr ? context->numEvents : 0;
    uint32_t lastFrame = blockFrames > 0 ? blockFrames - 1 : 0;
    // Events are walked from the first on every call: a cycle in the graph
    // may call this node one sample at a time, and events before start
    // belonged to an earlier call.
    uint32_t next = 0;
    for (uint32_t i = start; i < start + count; ++i) {
        for (; next < numEvents; ++next) {
            uint64_t p = static_cast<uint64_t>(std::min(events[next].sampleOffset, lastFrame)) * runFactor;
            if (p > i) break;
            if (p >= start) applyKeyEvent(events[next]);
        }
        keyBuf[i] = currentKey;
        gateBuf[i] = stepGate();
    }
}

} // namespace orvane
