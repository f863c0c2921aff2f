#pragma once

#include "zr/containers/zr_window.h"

namespace zr {

// A framed window that can live as a pane of a dock tree. This is the part
// the dock tree needs: the docked state, the floating rectangle kept for
// undocking, and the notice that a dock finished.
class ZRDockWindow : public ZRWindow {
    ZR_TYPED_OBJECT(ZRDockWindow, ZRWindow)

public:
    std::string_view cssTypeName() const override { return "ZRDockWindow"; }

    void setDockedState(bool docked);
    bool isDocked() const;
    // Remembers the floating rectangle while the window still floats.
    void checkStoreRestoreRect();
    const qk::RectT<int>& getRestoreRect() const { return restoreRect; }
    bool hasRestoreRect() const { return restoreRectStored; }
    virtual void onDocked(bool) {}
    virtual bool isAutoCreated() const { return false; }

private:
    qk::RectT<int> restoreRect;
    bool restoreRectStored = false;
};

} // namespace zr
