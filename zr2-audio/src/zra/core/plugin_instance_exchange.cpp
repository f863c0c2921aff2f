/*
 * Moves parameter values between the editor, the host, MIDI controllers and the parameter store.
 * An editor change is stored, remembered and queued for the host to pop; a host change is first
 * checked against the user's gesture and recent values, then stored without being queued back.
 * Either kind may trigger the parameter loader, which fills other parameters from a table row.
 * Host menu requests and replies pass through one-place mailboxes under a mutex, apart from the
 * atomics used for values.
 */
#include "zra/core/param_loader.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/processor.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace zra {

// A steady clock does not jump when the system time is set, so the hold window keeps its length.
int64_t PluginInstance::uiHoldNowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// Each parameter owns kUiHistory consecutive slots used as a ring: parameter 2 at count 33 writes
// slot 2 * 32 + 1 = 65. The count is published after the slot, so a host thread that sees the new
// count also sees the value.
void PluginInstance::recordUiValue(unsigned i) {
    const float n = params.normalizedValue(i);
    lastUiValue[i].store(n, std::memory_order_relaxed);
    const uint32_t count = uiHistoryCount[i].load(std::memory_order_relaxed);
    uiHistory[i * kUiHistory + count % kUiHistory].store(n, std::memory_order_relaxed);
    uiHistoryCount[i].store(count + 1, std::memory_order_release);
}

// The result tells whether a loader row was applied, not whether the value was accepted.
bool PluginInstance::setParamFromUi(unsigned i, float x) {
    if (i >= numParams()) return false;
    const float a = params.clamp(i, x);
    // Read before the store is overwritten, as the loader compares the old step with the new one.
    const float old = params.plainValue(i);
    params.setPlain(i, a);
    if (gestureState) recordUiValue(i);
    uiEditCount += 1;
    enqueueEdit({uint16_t(i), EditEvent::Value, 0, a});
    return applyParamLoader(i, old, true);
}

void PluginInstance::beginGestureFromUi(unsigned i) {
    if (i >= numParams()) return;
    openUiGestures += 1;
    lastUiValue[i].store(params.normalizedValue(i), std::memory_order_relaxed);
    // Starting the history afresh keeps values from an earlier gesture from being taken for echoes
    // of this one.
    uiHistoryCount[i].store(0, std::memory_order_relaxed);
    gestureState[i].store(1, std::memory_order_release);
    enqueueEdit({uint16_t(i), EditEvent::BeginGesture, 0, params.plainValue(i)});
}

// States run from 0 (idle) to 1 (held) to 2 (echo hold).
void PluginInstance::endGestureFromUi(unsigned i) {
    if (i >= numParams()) return;
    if (openUiGestures > 0) openUiGestures -= 1;
    if (gestureState[i].load(std::memory_order_relaxed) == 1) {
        // The deadline is written before state 2 is released, so a host thread that sees the state
        // also sees the matching deadline.
        holdUntilNs[i].store(holdClockNs() + kEchoHoldNs, std::memory_order_relaxed);
        gestureState[i].store(2, std::memory_order_release);
    }
    enqueueEdit({uint16_t(i), EditEvent::EndGesture, 0, params.plainValue(i)});
}

void PluginInstance::enqueueEdit(const EditEvent& e) {
    edits.enqueue(e);
}

void PluginInstance::flushPendingEdits() {
    edits.flushPending();
}

bool PluginInstance::popEdit(EditEvent& out) {
    return edits.pop(out);
}

void PluginInstance::postNoteFromUi(const NoteEvent& e) {
    uiNotes.post(e);
}

// True when a host value must be ignored: the user holds the control, or the
// value is a late echo of an earlier UI value inside the hold window.
bool PluginInstance::hostValueDropped(unsigned i, float n) {
    uint8_t state = gestureState[i].load(std::memory_order_acquire);
    if (state == 1) return true;
    if (state != 2) return false;
    const uint32_t count = uiHistoryCount[i].load(std::memory_order_acquire);
    // Suppose the user drags through 0.2 and 0.5 and lets go at 0.8. Within 300 ms a host value of
    // 0.5 is dropped as an echo, while 0.8, the last value, and 0.3, never sent, both pass and end
    // the hold.
    if (count > 0 && std::fabs(n - lastUiValue[i].load(std::memory_order_relaxed)) > 1e-6f &&
        holdClockNs() < holdUntilNs[i].load(std::memory_order_relaxed)) {
        // Beyond 32 recorded values only the latest 32 remain in the ring to compare with.
        const uint32_t held = count < kUiHistory ? count : kUiHistory;
        for (uint32_t k = 0; k < held; ++k) {
            if (std::fabs(n - uiHistory[i * kUiHistory + k].load(std::memory_order_relaxed)) <= 1e-6f)
                return true;
        }
    }
    // Goes to idle only if the state is still 2; a gesture begun meanwhile has set 1 and must stay
    // held.
    gestureState[i].compare_exchange_strong(state, 0, std::memory_order_acq_rel);
    return false;
}

void PluginInstance::wakeUi() const {
    // The pointer is loaded once and that copy is called, so clearing uiWake between test and call
    // cannot lead to a null call.
    if (void (*wake)() = uiWake.load(std::memory_order_acquire)) wake();
}

// False covers an unknown index, a dropped value and a value stored without a loader row, so
// callers cannot read it as failure.
bool PluginInstance::setParamFromHost(unsigned i, float x) {
    if (i >= numParams()) return false;
    const float n = params.toNormalized(i, params.clamp(i, x));
    if (hostValueDropped(i, n)) return false;
    const float old = params.plainValue(i);
    params.setPlain(i, x);
    const bool loaded = applyParamLoader(i, old, false);
    wakeUi();
    return loaded;
}

bool PluginInstance::setParamNormalizedFromHost(unsigned i, float n) {
    if (i >= numParams()) return false;
    // NaN becomes the parameter's default, since it would slip through both range comparisons.
    n = std::isnan(n) ? params.toNormalized(i, descriptor->params[i].defaultValue)
        : n < 0       ? 0
        : n > 1       ? 1
                      : n;
    if (hostValueDropped(i, n)) return false;
    const float old = params.plainValue(i);
    params.setValue(i, params.clamp(i, params.toPlain(i, n)), n);
    const bool loaded = applyParamLoader(i, old, false);
    wakeUi();
    return loaded;
}

// Queues no edit and records no history, so a row loaded by the host is not reported back as user
// edits.
void PluginInstance::storeDirect(unsigned i, float plain) {
    params.setPlain(i, plain);
}

// Acts when the loader's step parameter lands on another step. With a range of 0 to 4 and 4 steps,
// going from 2.4 to 2.6 rounds from step 2 to step 3 and loads row 3, while 2.6 to 3.2 stays on
// step 3 and loads nothing.
bool PluginInstance::applyParamLoader(unsigned i, float oldPlain, bool fromUi) {
    const ParamLoader* loader = descriptor ? descriptor->paramLoader : nullptr;
    if (loader == nullptr || i != loader->stepParam || i >= numParams()) return false;
    const ParamDef& p = descriptor->params[i];
    if (p.steps == 0) return false;
    const float span = p.maxValue - p.minValue;
    if (!(span > 0.0f)) return false;
    const double now = std::floor((params.plainValue(i) - p.minValue) / span * p.steps + 0.5);
    const double prior = std::floor((oldPlain - p.minValue) / span * p.steps + 0.5);
    if (now == prior || now > p.steps || now < 0) return false;
    // A lock parameter at 0.5 or above keeps the other parameters as they are while the step
    // itself still moves.
    if (loader->lockParam >= 0 && unsigned(loader->lockParam) < numParams() &&
        params.plainValue(unsigned(loader->lockParam)) >= 0.5f)
        return false;
    if (loader->count == 0) return true;
    // Rows lie end to end, one value per target: with 5 targets, row 3 starts at element 15. Both
    // end steps have a row, so 4 steps need 5 rows.
    const float* row = loader->rows + size_t(now) * loader->count;
    for (uint32_t k = 0; k < loader->count; ++k) {
        const uint32_t target = loader->targets[k];
        // A row that moved the loader itself could recurse from step to step.
        if (target >= numParams() || target == loader->stepParam) continue;
        if (fromUi) {
            // This calls back into the loader, which returns at once because the target is not the
            // step parameter.
            setParamFromUi(target, row[k]);
        } else {
            storeDirect(target, row[k]);
        }
    }
    return true;
}

// Keeps both tables one to one. If parameter 5 has controller 7 and parameter 2 is given it,
// parameter 5 becomes unmapped and the controller points to 2. A number outside 0 to 127 removes
// the mapping.
void PluginInstance::setCcForParam(unsigned i, int cc) {
    if (i >= numParams()) return;
    constexpr auto relaxed = std::memory_order_relaxed;
    const uint8_t had = ccOfParam[i].load(relaxed);
    if (had < 128 && paramOfCc[had].load(relaxed) == int16_t(i)) paramOfCc[had].store(-1, relaxed);
    if (cc >= 0 && cc <= 127) {
        const int16_t owner = paramOfCc[cc].load(relaxed);
        if (owner >= 0 && unsigned(owner) != i) ccOfParam[owner].store(255, relaxed);
        ccOfParam[i].store(uint8_t(cc), relaxed);
        paramOfCc[cc].store(int16_t(i), relaxed);
    } else {
        ccOfParam[i].store(255, relaxed);
    }
}

int PluginInstance::ccForParam(unsigned i) const {
    if (i >= numParams() || !ccOfParam) return -1;
    // The signed cast turns the unmapped mark 255 into -1 and leaves 0 to 127 unchanged.
    return int(int8_t(ccOfParam[i].load(std::memory_order_relaxed)));
}

void PluginInstance::applyMidiCc(int cc, float value) {
    if (cc < 0 || cc > 127 || !ccOfParam) return;
    const int32_t learn = ccLearnParam.load(std::memory_order_acquire);
    // While learning, the message only makes the mapping; its value is discarded and learning
    // ends.
    if (learn >= 0 && unsigned(learn) < numParams()) {
        setCcForParam(unsigned(learn), cc);
        ccLearnParam.store(-1, std::memory_order_release);
        return;
    }
    const int16_t p = paramOfCc[cc].load(std::memory_order_relaxed);
    if (p < 0) return;
    const float n = std::isnan(value) ? 0.0f : value < 0 ? 0 : value > 1 ? 1 : value;
    // Stores the value alone: no edit is queued, the echo hold is not consulted and no loader row
    // is applied.
    params.setValue(unsigned(p), params.clamp(unsigned(p), params.toPlain(unsigned(p), n)), n);
}

void PluginInstance::setParamLocked(unsigned i, bool on) {
    // Repeating the current state returns early, so lockedCount stays equal to the number of
    // locked entries.
    if (i >= numParams() || bool(locked[i]) == on) return;
    locked[i] = on ? 1 : 0;
    if (on) {
        lockedCount += 1;
    } else if (lockedCount > 0) {
        lockedCount -= 1;
    }
}

// One request is held at a time; a second one before the host takes it replaces the first.
void PluginInstance::requestHostParamMenu(const ParamMenuRequest& request) {
    std::lock_guard<std::mutex> lock(menuMutex);
    menuRequest = request;
    menuRequestPending = 1;
}

bool PluginInstance::takeHostParamMenuRequest(ParamMenuRequest& out) {
    std::lock_guard<std::mutex> lock(menuMutex);
    if (!menuRequestPending) return false;
    out = menuRequest;
    menuRequestPending = 0;
    return true;
}

void PluginInstance::declineHostParamMenu(const ParamMenuRequest& request) {
    {
        std::lock_guard<std::mutex> lock(menuMutex);
        declinedRequest = request;
        declinedPending = 1;
    }
    // The mutex is released before the wake, so the roused thread does not run straight into it.
    wakeUi();
}

bool PluginInstance::takeDeclinedParamMenu(ParamMenuRequest& out) {
    std::lock_guard<std::mutex> lock(menuMutex);
    if (!declinedPending) return false;
    out = declinedRequest;
    declinedPending = 0;
    return true;
}

void PluginInstance::postParamMenuChoice(unsigned index, unsigned itemId) {
    {
        std::lock_guard<std::mutex> lock(menuMutex);
        menuChoiceParam = index;
        menuChoiceItem = itemId;
        menuChoicePending = 1;
    }
    wakeUi();
}

// Takes the choice once; with nothing pending, both outputs keep what the caller had in them.
bool PluginInstance::takeParamMenuChoice(unsigned& index, unsigned& itemId) {
    std::lock_guard<std::mutex> lock(menuMutex);
    if (!menuChoicePending) return false;
    index = menuChoiceParam;
    itemId = menuChoiceItem;
    menuChoicePending = 0;
    return true;
}

} // namespace zra
