#pragma once

#include "qk/math/rect.h"
#include "qk/string/immutable_string.h"
#include "zr/widget/base_activating_widget.h"

#include <vector>

namespace zr {

// Bits of a window's settings word that viewports read and write.
namespace window_setting {
inline constexpr uint32_t kNoResizeClamp = 1u << 5, kCentred = 1u << 6, kMaximised = 1u << 7, kBodyDrags = 1u << 9,
                          kTopMost = 1u << 10, kFillsViewport = 1u << 11, kBorderless = 1u << 12,
                          kWantsPlatformWindow = 1u << 13;
} // namespace window_setting

// The base of windows and window-like panels: a titled widget that activates
// and takes the focus as a whole. Only what reading a window's resource
// needs so far; the window classes build the rest on it.
class ZRBaseWindow : public ZRBaseActivatingWidget {
    ZR_TYPED_OBJECT(ZRBaseWindow, ZRBaseActivatingWidget)

public:
    void setText(const qk::ImmutableString& text) override { title = text; }
    qk::ImmutableString getText() const override { return title; }

    // The rectangle that fits the content: the preferred size at the
    // window's current position.
    virtual qk::RectT<int> getResizeToFitContentRect(int fit) {
        (void)fit;
        const PreferredSize size = getPreferredSize(SizeConstraints());
        return {getRect().x, getRect().y, size.prefWidth, size.prefHeight};
    }

    uint32_t getWindowSettings() const { return settings; }
    void setWindowSettings(uint32_t value) { settings = value; }
    void setWindowSetting(uint32_t bits, bool on) { setWindowSettings(on ? settings | bits : settings & ~bits); }
    bool hasWindowSetting(uint32_t bits) const { return (settings & bits) == bits; }
    // The viewport this window fills, 0xFFFF for none.
    uint16_t getViewportHandle() const { return viewportHandle; }
    void setViewportHandle(uint16_t handle) { viewportHandle = handle; }

    // Windows opened from this one, in the order they were added; deleted
    // ones read null.
    const std::vector<WidgetSafePtrT<ZRBaseWindow>>& getOwnedWindows() const { return ownedWindows; }
    void addOwnedWindow(ZRBaseWindow* window) {
        std::erase_if(ownedWindows, [](const WidgetSafePtrT<ZRBaseWindow>& w) { return w.get() == nullptr; });
        ownedWindows.emplace_back(window);
    }
    // Moves the owned windows that have platform windows of their own back
    // into root, their own owned windows first.
    void collapseOwnedWindowViewports(ZRWidget* root) {
        for (const auto& owned : std::vector<WidgetSafePtrT<ZRBaseWindow>>(ownedWindows)) {
            ZRBaseWindow* w = owned.get();
            if (w == nullptr || w->getViewportHandle() == 0xFFFF || w->hasWindowSetting(window_setting::kNoResizeClamp) ||
                w->isDying())
                continue;
            w->collapseOwnedWindowViewports(root);
            if (ZRWidget* parent = w->getParent()) parent->removeChild(w);
            root->addChildRelative(w, WidgetZRel::Before, nullptr);
        }
    }

    // Closes the window with its die animation. A window that must not
    // close yet vetoes through ZRSystem::cancelWindowClose.
    virtual void close() { die(); }

    // Gives the window the focus when nothing inside it has it: its first
    // widget that takes the focus, else the window itself.
    void ensureFocus(FocusReason reason, bool flag) {
        (void)flag;
        ZRWidget* focused = getFocusedWidget();
        if (focused == this || isAncestorOf(focused)) return;
        if (!setFocusRecursive(reason)) setFocusedWidget(this, reason);
    }

private:
    qk::ImmutableString title;
    uint32_t settings = 0;
    uint16_t viewportHandle = 0xFFFF;
    std::vector<WidgetSafePtrT<ZRBaseWindow>> ownedWindows;
};

} // namespace zr
