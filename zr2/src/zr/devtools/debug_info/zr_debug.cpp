#include "zr/devtools/debug_info/zr_debug.h"

#include "qk/container/signal.h"
#include "zr/devtools/debug_info/zr_debug_window.h"
#include "zr/devtools/debug_info/zr_render_stats.h"
#include "zr/input/input_state.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

// A key's character, or one made from a letter or digit key; other keys get
// a value no character has.
int keyCharacter(const WidgetEvent& event) {
    if (event.character != 0) return event.character;
    const int code = keyCode(event.key);
    if (event.key >= Key::A && event.key <= Key::Z) return 'a' + (code - keyCode(Key::A));
    if (event.key >= Key::Digit0 && event.key <= Key::Digit9) return '0' + (code - keyCode(Key::Digit0));
    return int(uint32_t(code) | 0x80000000u);
}

bool hasDebugWindow(const ZRWidget* root) {
    for (ZRWidget* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (child->isOfTypeId(ZRDebugWindow::staticTypeId())) return true;
    return false;
}

class DebugWindowShortcuts {
public:
    DebugWindowShortcuts() {
        slot.setCallback(this, &DebugWindowShortcuts::onWidgetInvokeEvent);
        if (InputState* input = InputState::current()) slot.connect(input->widgetEvent);
    }

private:
    void onWidgetInvokeEvent(ZRWidget*, const WidgetEvent& event, bool& handled) {
        handleDebugShortcut(event, handled);
    }

    qk::Slot<ZRWidget*, const WidgetEvent&, bool&> slot;
};

} // namespace

void installDebugWindowShortcuts() {
    static DebugWindowShortcuts shortcuts;
    // Shift+Super+S switches the render statistics; this is their window.
    installRenderStatsWindow();
}

void handleDebugShortcut(const WidgetEvent& event, bool& handled) {
    if (event.type != EventType::KeyDown || event.repeat || handled) return;
    if (event.modifierKeys != (modifier::kShift | modifier::kSuper)) return;
    const int ch = keyCharacter(event);
    if (ch == 's') {
        ContextOptions& options = ZRSystem::getOptions();
        options.showRenderStats = !options.showRenderStats;
    } else if (ch == 'i') {
        ZRWidget* root = ZRSystem::getMainRoot();
        if (root != nullptr && !hasDebugWindow(root)) showDebugWindow(root);
    } else {
        return;
    }
    handled = true;
}

void showDebugWindow(ZRWidget* root) {
    if (root == nullptr) root = ZRSystem::getMainRoot();
    if (root == nullptr) return;
    auto* window = new ZRDebugWindow();
    root->addChildRelative(window, WidgetZRel::Before, nullptr);
    const qk::RectT<int> area = root->getRect();
    const int w = std::min(window->getRect().w, area.w);
    const int h = std::min(window->getRect().h, area.h);
    window->setRect(area.x + (area.w - w) / 2, area.y + (area.h - h) / 2, w, h);
}

} // namespace zr
