#pragma once

#include "support/runtime_fixture.h"
#include "zr/input/input_state.h"
#include "zr/runtime/message_handler_private.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <set>
#include <string>
#include <vector>

namespace zr::test {

using Log = std::vector<std::string>;

inline const char* eventName(EventType t) {
    static const char* const kNames[] = {"Click",      "LongClick", "MouseDown",    "MouseUp",     "MouseMove",
                                         "TouchDown",  "TouchUp",   "TouchMove",    "TouchCancel", "Wheel",
                                         "Changed",    "Edit",      "KeyDown",      "KeyUp",       "KeyPressed",
                                         "KeyChar",    "Hover",     "Shortcut",     "ContextMenu", "Menu",
                                         "DragEnter",  "DragOver",  "DragLeave",    "DragDrop",    "AnimationStop",
                                         "Custom"};
    return kNames[uint32_t(t)];
}

// A widget that writes "name:Event" for each event it sees (HoverChanged
// as Hover+ or Hover-) and handles the kinds it is told to.
class RecWidget : public ZRWidget {
public:
    RecWidget(std::string name, Log* log, qk::RectT<int> r = {}) : name(std::move(name)), log(log) { setRect(r); }

    bool onEvent(const WidgetEvent& e) override {
        if (log != nullptr && !(quietMoves && e.type == EventType::MouseMove)) {
            std::string entry = name + ":" + eventName(e.type);
            if (e.type == EventType::HoverChanged) entry += e.value ? "+" : "-";
            log->push_back(entry);
        }
        last = e;
        const bool handled = handles.count(e.type) > 0;
        // A hook may delete this widget: nothing of it is touched afterwards.
        if (onEventHook) {
            auto hook = onEventHook;
            hook(e);
        }
        return handled;
    }
    bool wantsTextInput() const override { return textInput; }
    void applyMarkedText(std::string_view removed, std::string_view added) override {
        marked.push_back(std::string(removed) + "|" + std::string(added));
    }

    std::string name;
    Log* log;
    std::set<EventType> handles;
    bool quietMoves = false;
    bool textInput = false;
    WidgetEvent last;
    std::vector<std::string> marked;
    std::function<void(const WidgetEvent&)> onEventHook;
};

// A context with one viewport 400 x 300 whose content panel holds the
// test's widgets; input goes through the platform entry points and runs at
// frame(), as the native layer drives it.
class InputFixture : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        mgr = ViewportMgr::current();
        ASSERT_NE(mgr, nullptr);
        // Every context has its main viewport from the start.
        vp = mgr->getMainViewport();
        ASSERT_NE(vp, nullptr);
        vp->size = vp->framebufferSize = {400, 300};
        vp->root->setRect(0, 0, 400, 300);
        mgr->setMainViewport(vp->handle);
        panel = vp->root->getContentRoot();
        panel->setRect(0, 0, 400, 300);
        input = InputState::current();
    }
    void TearDown() override {
        io().setInputBufferingEnabled(true);
        RuntimeFixture::TearDown();
    }

    PlatformIO& io() { return ZRSystem::getIO(); }
    // Runs the buffered input as the process frame does.
    void frame() {
        io().frame();
        ZRSystem::setCurrentContext(context);
    }
    void advance(double seconds) {
        backend.time += seconds;
        MessageHandlerPrivate::current()->processMessages();
    }
    RecWidget* add(const std::string& name, qk::RectT<int> r, ZRWidget* parent = nullptr) {
        auto* w = new RecWidget(name, &log, r);
        (parent ? parent : panel)->addChildRelative(w, WidgetZRel::Before, nullptr);
        return w;
    }
    void click(qk::Vec2T<int> p, MouseButton b = MouseButton::Left, ModifierKeys m = 0) {
        io().invokeMouseButton(vp, p, b, true, m);
        io().invokeMouseButton(vp, p, b, false, m);
        frame();
    }

    ViewportMgr* mgr = nullptr;
    Viewport* vp = nullptr;
    ZRWidget* panel = nullptr;
    InputState* input = nullptr;
    Log log;
};

} // namespace zr::test
