#pragma once

#include "zr/animation/scroller.h"
#include "zr/animation/scroller_input_bridge.h"

#include <cstdint>

namespace zr {

class Context;

using ScrollerHandle = uint16_t;

// A context's fixed pool of 16 scrollers. A widget that starts scrolling
// takes one; the frame steps every scroller in use once and returns those
// that have come to rest. Allocates nothing. UI thread of its context only.
class ScrollerManager {
public:
    static constexpr uint16_t kSize = 16;
    static constexpr ScrollerHandle kNoHandle = 0xFFFF;

    ScrollerManager();
    ScrollerManager(const ScrollerManager&) = delete;
    ScrollerManager& operator=(const ScrollerManager&) = delete;

    // The current context's manager (null without a current context) and a
    // given context's, made on first use. The manager hooks itself into the
    // context's frame and input state whenever they lack it.
    static ScrollerManager* current();
    static ScrollerManager* instance(Context* context);
    // Unhooks and drops the manager of a context.
    static void forget(Context* context);

    // A scroller for widget, or null when all 16 are in use.
    Scroller* allocScroller(ZRWidget* widget);
    void freeScroller(ScrollerHandle handle);
    void freeScroller(Scroller* scroller) { freeScroller(getHandle(scroller)); }
    ScrollerHandle getHandle(const Scroller* scroller) const;
    Scroller* getScroller(ScrollerHandle handle) { return handle < kSize ? &scrollers[handle] : nullptr; }
    // The first scroller in use whose target is widget; kNoHandle when none.
    ScrollerHandle find(const ZRWidget* widget) const;

    // Steps every animating scroller by the frame's render delta time and
    // releases those that are idle afterwards.
    void update();
    int numAnimating() const;
    bool hasAnimating() const { return numAnimating() > 0; }
    uint16_t getCount() const { return count; }

private:
    void attach(Context* context);
    void detach(Context* context);

    ScrollerInputBridge bridge;
    uint16_t count = 0;
    // The first count entries are the handles in use, the rest free ones.
    ScrollerHandle handles[kSize];
    // Each handle's index in handles.
    uint16_t positions[kSize];
    Scroller scrollers[kSize];
};

} // namespace zr
