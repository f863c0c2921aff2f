#pragma once

#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// Keeps a widget's own handlers from seeing events while it changes itself;
// restores the flag it found, so scopes nest.
class SuppressEvents {
public:
    explicit SuppressEvents(ZRWidget& w) : widget(w), old(w.getFlag(wflag::kEventsSuspended)) {
        widget.setFlag(wflag::kEventsSuspended, true);
    }
    ~SuppressEvents() { widget.setFlag(wflag::kEventsSuspended, old); }
    SuppressEvents(const SuppressEvents&) = delete;
    SuppressEvents& operator=(const SuppressEvents&) = delete;

private:
    ZRWidget& widget;
    bool old;
};

inline bool isKeyEvent(EventType type) {
    return type == EventType::KeyDown || type == EventType::KeyUp || type == EventType::KeyPressed ||
           type == EventType::KeyChar;
}

inline bool isPointerEvent(EventType type) {
    return type >= EventType::MouseDown && type <= EventType::TouchCancel;
}

} // namespace zr
