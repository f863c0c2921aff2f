#pragma once

#include "zr/containers/zr_base_window.h"

namespace zr {

// A window with a resize handle in its bottom-right corner. Only what the
// viewport root reads so far: the handle, the smallest size the pointer may
// resize it to and the switch that lets a drag anywhere on it move it.
class ZRWindow : public ZRBaseWindow {
    ZR_TYPED_OBJECT(ZRWindow, ZRBaseWindow)

public:
    static constexpr int kHandleSize = 16;

    ZRWindow() {
        addChildRelative(&resizeHandle, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    }
    ~ZRWindow() override {
        // A member: it leaves the tree before the base deletes the children.
        if (resizeHandle.getParent() != nullptr) resizeHandle.getParent()->removeChild(&resizeHandle, InvokeInfo::Internal);
    }
    ZRWindow(const ZRWindow&) = delete;
    ZRWindow& operator=(const ZRWindow&) = delete;

    ZRWidget* getResizeHandle() { return &resizeHandle; }
    const ZRWidget* getResizeHandle() const { return &resizeHandle; }
    // In pixels.
    qk::Vec2T<int> getMouseResizeMin() const { return mouseResizeMin; }
    void setMouseResizeMin(qk::Vec2T<int> size) { mouseResizeMin = size; }
    bool getDragAnywhere() const { return dragAnywhere; }
    void setDragAnywhere(bool on) { dragAnywhere = on; }

    void onResized(qk::Vec2T<int> oldSize) override {
        ZRBaseWindow::onResized(oldSize);
        resizeHandle.setRect(getRect().w - kHandleSize, getRect().h - kHandleSize, kHandleSize, kHandleSize);
    }

private:
    ZRWidget resizeHandle;
    qk::Vec2T<int> mouseResizeMin{100, 60};
    bool dragAnywhere = false;
};

} // namespace zr
