#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A widget that can be activated, such as a window. The window classes build
// on it; the widget base only asks these two questions.
class ZRBaseActivatingWidget : public ZRWidget {
    ZR_TYPED_OBJECT(ZRBaseActivatingWidget, ZRWidget)

public:
    virtual bool canActivate() const { return true; }
    virtual bool isRestoredWindow() const { return false; }
};

} // namespace zr
