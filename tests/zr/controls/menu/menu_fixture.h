#pragma once

#include "support/runtime_fixture.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/menu_item.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/message_handler_private.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_widget.h"

#include <optional>
#include <vector>

namespace zr::test {

// Records the events that travel past it to its parent.
class Recorder : public ZRWidget {
public:
    bool onEvent(const WidgetEvent& e) override {
        events.push_back(e);
        return false;
    }
    int count(EventType type) const {
        int n = 0;
        for (const WidgetEvent& e : events) n += e.type == type ? 1 : 0;
        return n;
    }
    const WidgetEvent* lastOf(EventType type) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->type == type) return &*it;
        return nullptr;
    }
    std::vector<WidgetEvent> events;
};

// A root of 400 by 300 in a current context, closed windows going at once,
// a clock the test moves and the delayed messages delivered on demand.
class MenuFixture : public RuntimeFixture {
public:
    void SetUp() override {
        RuntimeFixture::SetUp();
        blocker.emplace(true);
        root = new ZRWidget();
        root->setRect(0, 0, 400, 300);
    }
    void TearDown() override {
        delete root;
        blocker.reset();
        RuntimeFixture::TearDown();
    }
    template <typename W> W* add(W* w, qk::RectT<int> r, ZRWidget* parent = nullptr) {
        w->setRect(r);
        (parent != nullptr ? parent : root)->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
    // Moves the clock and delivers what has come due.
    void advance(double seconds) {
        backend.time += seconds;
        MessageHandlerPrivate::current()->processMessages();
    }
    bool key(Key k, ModifierKeys modifiers = 0) {
        const bool handled = ZRWidget::invokeKey(root, k, false, modifiers, true, 0, 0, k);
        ZRWidget::invokeKey(root, k, false, modifiers, false, 0, 0, k);
        return handled;
    }
    bool typeChar(char c) { return ZRWidget::invokeChar(root, c, false, 0); }
    void press(ZRWidget* w) {
        const qk::Vec2T<int> p = w->convertToRoot(qk::Vec2T<int>{w->getRect().w / 2, w->getRect().h / 2});
        ZRWidget::invokeMouseDown(root, p, w, MouseButton::Left, 1, 0, false);
        ZRWidget::invokeMouseUp(root, p, MouseButton::Left, 0, false);
    }
    void hover(ZRWidget* w) { ZRWidget::setHoveredWidget(w, false); }
    // Finds the menu windows in the root, first-level first.
    std::vector<ZRMenuWindow*> openMenus() const {
        std::vector<ZRMenuWindow*> menus;
        for (ZRWidget* w = root->getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (auto* m = typedCast<ZRMenuWindow>(w); m != nullptr && !m->isDying()) menus.push_back(m);
        return menus;
    }

    std::optional<AnimationBlocker> blocker;
    ZRWidget* root = nullptr;
};

} // namespace zr::test
