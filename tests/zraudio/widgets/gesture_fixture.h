#pragma once

#include "input_fixture.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/list/zr_list_view_virtual.h"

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
    void key(Key k, ModifierKeys m = 0) {
        io().invokeKey(vp, k, false, m, true, 0, 0, k);
        io().invokeKey(vp, k, false, m, false, 0, 0, k);
        frame();
    }
    // The centre of a widget in the root's coordinates.
    static qk::Vec2T<int> centreOf(const ZRWidget* w) {
        return w->convertToRoot(qk::Vec2T<int>{w->getRect().w / 2, w->getRect().h / 2});
    }
    void rightClick(qk::Vec2T<int> p) {
        io().invokeMouseMove(vp, p, 0);
        io().invokeMouseButton(vp, p, MouseButton::Right, true, 0);
        io().invokeMouseButton(vp, p, MouseButton::Right, false, 0);
        frame();
    }
    // The open menu made for a widget, null when none.
    ZRMenuWindow* menuFor(const ZRWidget* target) const {
        for (ZRWidget* w = vp->root->getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (auto* m = typedCast<ZRMenuWindow>(w); m != nullptr && !m->isDying() && m->getTarget() == target)
                return m;
        return nullptr;
    }
    // Clicks a row of an open menu and lets the menu close.
    void chooseRow(ZRMenuWindow* menu, int row) {
        ZRWidget* w = menu->getList().getRowWidget(row);
        ASSERT_NE(w, nullptr);
        const qk::Vec2T<int> at = centreOf(w);
        press(at);
        release(at);
        advance(1.0);
    }
    // Far apart in time, so the next press is no double click.
    void pause() { advance(5.0); }

    int changes = 0;
    int pendingChanges = 0;
};

} // namespace zr::test
