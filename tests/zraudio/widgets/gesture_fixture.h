#pragma once

#include "input_fixture.h"

#include <vector>

namespace zr::test {

// The input fixture with the instrument widgets' gestures: a widget under
// test in the panel, Changed events counted (pending ones apart), and the
// pointer driven through the platform entry points.
class GestureFixture : public InputFixture {
protected:
    template <class W> W* place(W* w, qk::RectT<int> r) {
        w->setRect(r);
        panel->addChildRelative(w, WidgetZRel::Before, nullptr);
        w->addEventHandler(
            [this, w](ZRWidget*, const WidgetEvent& e) {
                // Events of other widgets pass by on their way up.
                if (e.type == EventType::Changed && e.target == w) (e.pending ? pendingChanges : changes)++;
                return false;
            },
            1);
        return w;
    }
    void press(qk::Vec2T<int> p, ModifierKeys m = 0) {
        io().invokeMouseMove(vp, p, m);
        io().invokeMouseButton(vp, p, MouseButton::Left, true, m);
        frame();
    }
    void moveTo(qk::Vec2T<int> p, ModifierKeys m = 0) {
        io().invokeMouseMove(vp, p, m);
        frame();
    }
    void release(qk::Vec2T<int> p, ModifierKeys m = 0) {
        io().invokeMouseButton(vp, p, MouseButton::Left, false, m);
        frame();
    }
    void wheel(qk::Vec2T<int> p, float dy) {
        io().invokeMouseWheel(vp, p, {0, dy}, 0);
        frame();
    }
    // Far apart in time, so the next press is no double click.
    void pause() { advance(5.0); }

    int changes = 0;
    int pendingChanges = 0;
};

} // namespace zr::test
