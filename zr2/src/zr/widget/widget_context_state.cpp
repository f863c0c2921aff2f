/*
 * Holds one state object per context in a table, created at the first lookup. current() puts a
 * one-entry cache per thread in front of the table, and forget() raises a generation count so that
 * these caches look again. The scope classes count up and down on the state they found at
 * construction.
 */
#include "zr/widget/widget_context_state.h"

#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/zr_widget.h"

#include <atomic>
#include <memory>
#include <unordered_map>

namespace zr {

namespace {

// Each state is allocated separately, so its address stays fixed while the table grows and cached
// pointers hold until forget().
std::unordered_map<Context*, std::unique_ptr<WidgetContextState>>& states() {
    static std::unordered_map<Context*, std::unique_ptr<WidgetContextState>> table;
    return table;
}

// Bumped when a state is dropped, so that cached lookups are redone.
std::atomic<uint32_t> generation{0};

} // namespace

WidgetContextState* WidgetContextState::of(Context* context) {
    if (context == nullptr) return nullptr;
    auto& slot = states()[context];
    if (!slot) slot = std::make_unique<WidgetContextState>();
    return slot.get();
}

WidgetContextState* WidgetContextState::current() {
    // One-entry cache: most lookups come from the same context in a row.
    thread_local Context* lastContext = nullptr;
    thread_local WidgetContextState* lastState = nullptr;
    thread_local uint32_t lastGeneration = 0;
    Context* context = ZRSystem::getCurrentContext();
    if (context == nullptr) return nullptr;
    const uint32_t now = generation.load(std::memory_order_relaxed);
    // Comparing the context is not enough: a new context may get the address of a forgotten one,
    // while lastState still points to the deleted state.
    if (context != lastContext || lastState == nullptr || lastGeneration != now) {
        lastState = of(context);
        lastContext = context;
        lastGeneration = now;
    }
    return lastState;
}

void WidgetContextState::forget(Context* context) {
    states().erase(context);
    generation.fetch_add(1, std::memory_order_relaxed);
}

void WidgetContextState::deletePendingWidgets() {
    if (WidgetAnimationManager* manager = WidgetAnimationManager::current()) manager->deletePendingWidgets();
}

// The state is remembered so that the destructor lowers the same count even if another context has
// become current. A count, unlike a flag, lets scopes nest.
FocusChangeBlocker::FocusChangeBlocker() : state(WidgetContextState::current()) {
    if (state) ++state->focusChangeBlockCount;
}
FocusChangeBlocker::~FocusChangeBlocker() {
    if (state) --state->focusChangeBlockCount;
}

SanctionedMeasureScope::SanctionedMeasureScope() : state(WidgetContextState::current()) {
    if (state) ++state->sanctionedMeasureCount;
}
SanctionedMeasureScope::~SanctionedMeasureScope() {
    if (state) --state->sanctionedMeasureCount;
}

bool isMeasureSanctioned() {
    const WidgetContextState* state = WidgetContextState::current();
    return state != nullptr && (state->inLayoutPass || state->sanctionedMeasureCount > 0);
}

} // namespace zr
