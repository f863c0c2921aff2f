#pragma once

#include "widget_fixture.h"
#include "zr/runtime/context.h"

#include <string>
#include <vector>

namespace zr::test {

// A widget that notes the events it is handed and takes presses.
class PadWidget : public ZRWidget {
public:
    bool onEvent(const WidgetEvent& e) override {
        seen.push_back(e.type);
        return e.type == EventType::MouseDown || e.type == EventType::MouseUp;
    }
    int count(EventType type) const {
        int n = 0;
        for (EventType t : seen)
            n += t == type;
        return n;
    }
    std::vector<EventType> seen;
};

// A root of 400 x 300 over a pad that fills it; pointer input enters
// through the widget base's entry points at root coordinates.
class WidgetInputFixture : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        root = new ZRWidget();
        root->setRect(0, 0, 400, 300);
        pad = new PadWidget();
        pad->setRect(0, 0, 400, 300);
        root->addChildRelative(pad, WidgetZRel::Before, nullptr);
    }
    void TearDown() override {
        ZRWidget::setCapturedWidget(nullptr, MouseButton::Left, false);
        ZRWidget::setHoveredWidget(nullptr, false);
        delete root;
        WidgetFixture::TearDown();
    }
    // The widget on top of the pad, in the pad's coordinates.
    template <class W> W* add(qk::RectT<int> r) {
        auto* w = new W();
        w->setRect(r);
        pad->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
    // Presses, moves and releases, with the events the widget base adds.
    void press(int x, int y, MouseButton button = MouseButton::Left, ModifierKeys mods = 0, int clicks = 1) {
        ZRWidget::invokeMouseDown(root, {x, y}, button, clicks, mods, false);
    }
    void move(int x, int y, ModifierKeys mods = 0) { ZRWidget::invokeMouseMove(root, {x, y}, mods, false); }
    void release(int x, int y, MouseButton button = MouseButton::Left, ModifierKeys mods = 0) {
        ZRWidget::invokeMouseUp(root, {x, y}, button, mods, false);
    }
    void click(int x, int y) {
        press(x, y);
        release(x, y);
    }
    // Sets the UI scale of the tree (2: twice the design pixels).
    void setScale(float scale) { root->invokeUIScaleUpdate(scale, true); }

    ZRWidget* root = nullptr;
    PadWidget* pad = nullptr;
};

// Counts the events of a type that reach a widget, as long as it lives.
struct EventCounter {
    EventCounter(ZRWidget* w, EventType t) : widget(w), type(t) {
        w->addEventHandler(
            [this](ZRWidget*, const WidgetEvent& e) {
                if (e.type == type) ++count;
                return false;
            },
            id());
    }
    ~EventCounter() { widget->removeEventHandler(id()); }
    EventCounter(const EventCounter&) = delete;
    EventCounter& operator=(const EventCounter&) = delete;
    uint64_t id() const { return uint64_t(reinterpret_cast<uintptr_t>(this)); }

    ZRWidget* widget;
    EventType type;
    int count = 0;
};

} // namespace zr::test
