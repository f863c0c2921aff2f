/*
 * Keeps one pool of scrollers for each context in a static table and steps the scrollers in use on
 * every update. The handles array is a permutation of all slots, split by count into used and free
 * ones, and positions is its inverse for slots that have been used, so taking or returning a
 * scroller needs no search. instance creates a manager and hooks it into the context; forget
 * unhooks it before destroying it.
 */
#include "zr/animation/scroller_manager.h"

#include "zr/input/input_state.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"

#include <memory>
#include <unordered_map>

namespace zr {

namespace {

std::unordered_map<Context*, std::unique_ptr<ScrollerManager>>& managers() {
    static std::unordered_map<Context*, std::unique_ptr<ScrollerManager>> table;
    return table;
}

} // namespace

ScrollerManager::ScrollerManager() {
    for (uint16_t i = 0; i < kSize; ++i) {
        handles[i] = i;
        positions[i] = kNoHandle;
    }
}

ScrollerManager* ScrollerManager::instance(Context* context) {
    if (context == nullptr) return nullptr;
    auto& slot = managers()[context];
    if (!slot) {
        // A context on its way out gets none: it would outlive the context.
        if (context->destroying) {
            // The lookup above already inserted an empty entry, which has to go again; slot is a
            // dangling reference after this.
            managers().erase(context);
            return nullptr;
        }
        slot = std::make_unique<ScrollerManager>();
    }
    slot->attach(context);
    return slot.get();
}

void ScrollerManager::attach(Context* context) {
    if (!context->scrollers.update) {
        // Both callbacks capture this, so they must be cleared from the context before the manager
        // is destroyed.
        context->scrollers.update = [this] { update(); };
        context->scrollers.isAnimating = [this] { return hasAnimating(); };
    }
    InputState* input = InputState::of(context);
    if (input != nullptr && input->scrollers == nullptr) input->scrollers = &bridge;
}

void ScrollerManager::detach(Context* context) {
    context->scrollers = {};
    InputState* input = InputState::of(context);
    // Only the manager's own bridge is taken out; a different one stays installed.
    if (input != nullptr && input->scrollers == &bridge) input->scrollers = nullptr;
}

ScrollerManager* ScrollerManager::current() {
    return instance(ZRSystem::getCurrentContext());
}

void ScrollerManager::forget(Context* context) {
    auto it = managers().find(context);
    if (it == managers().end()) return;
    it->second->detach(context);
    managers().erase(it);
}

// The facade's getter lives with the manager, which the runtime cannot see.
ScrollerManager* ZRSystem::getScrollerManager() {
    return ScrollerManager::current();
}

Scroller* ScrollerManager::allocScroller(ZRWidget* widget) {
    if (count >= kSize) return nullptr;
    // The entry at count is the first free handle; raising count moves the boundary over it
    // without moving any entry.
    const ScrollerHandle handle = handles[count];
    positions[handle] = count;
    ++count;
    scrollers[handle].reset(widget);
    return &scrollers[handle];
}

void ScrollerManager::freeScroller(ScrollerHandle handle) {
    if (handle >= kSize) return;
    const uint16_t at = positions[handle];
    // A free handle sits at or past count, or still has kNoHandle as its position, so a repeated
    // release does nothing.
    if (at >= count || handles[at] != handle) return; // not in use
    scrollers[handle].reset(nullptr);
    // The last handle in use takes the freed place.
    --count;
    const ScrollerHandle last = handles[count];
    // With 4, 7, 9 in use, freeing 4 leaves 9, 7 in use and 4 as the first free handle. If the
    // freed handle is itself the last, these writes put it back where it was.
    handles[at] = last;
    positions[last] = at;
    handles[count] = handle;
    positions[handle] = count;
}

ScrollerHandle ScrollerManager::getHandle(const Scroller* scroller) const {
    const std::ptrdiff_t index = scroller - scrollers;
    return index >= 0 && index < kSize ? ScrollerHandle(index) : kNoHandle;
}

ScrollerHandle ScrollerManager::find(const ZRWidget* widget) const {
    for (uint16_t i = 0; i < count; ++i)
        if (scrollers[handles[i]].getTarget() == widget) return handles[i];
    return kNoHandle;
}

void ScrollerManager::update() {
    const double dt = ZRSystem::getRenderDeltaTime();
    uint16_t i = 0;
    while (i < count) {
        const ScrollerHandle handle = handles[i];
        Scroller& scroller = scrollers[handle];
        scroller.update(dt);
        // i stays put after a release, so the scroller moved into this place still gets its step
        // in this frame.
        if (scroller.getState() == ScrollerState::Idle)
            freeScroller(handle); // the last one in use moves to i
        else
            ++i;
    }
}

int ScrollerManager::numAnimating() const {
    int n = 0;
    for (uint16_t i = 0; i < count; ++i)
        n += scrollers[handles[i]].isAnimating() ? 1 : 0;
    return n;
}

} // namespace zr
