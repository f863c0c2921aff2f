#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// Tells whether a widget survived the callbacks made since the watch was
// taken. A widget already inside its destructor refuses listeners; it counts
// as alive, since nothing can delete it a second time.
class WidgetAliveWatch {
public:
    explicit WidgetAliveWatch(ZRWidget* widget)
        : ptr(widget), inDestructor(widget != nullptr && widget->getFlag(wflag::kDeleting)) {}
    bool alive() const { return inDestructor || ptr.get() != nullptr; }
    explicit operator bool() const { return alive(); }

private:
    WidgetSafePtr ptr;
    bool inDestructor;
};

} // namespace zr
