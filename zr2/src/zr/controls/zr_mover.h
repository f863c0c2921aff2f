#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A drag handle that moves its window while dragged. When it acts on the
// platform window, the viewport root moves the native window instead and a
// double click maximises or restores it. Only the switches the viewport
// root reads so far.
class ZRMover : public ZRWidget {
    ZR_TYPED_OBJECT(ZRMover, ZRWidget)

public:
    bool isMovingEnabled() const { return movingEnabled; }
    void setMovingEnabled(bool on) { movingEnabled = on; }
    bool actsOnPlatformWindow() const { return platformWindow; }
    void setActsOnPlatformWindow(bool on) { platformWindow = on; }

private:
    bool movingEnabled = true;
    bool platformWindow = false;
};

} // namespace zr
