#pragma once

#include "qk/math/rect.h"
#include "qk/string/immutable_string.h"
#include "zr/widget/base_activating_widget.h"

namespace zr {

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
};

} // namespace zr
