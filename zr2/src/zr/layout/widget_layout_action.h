#pragma once

#include "zr/layout/layout_processor.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// Walks a widget's children forwards or backwards; the end is null.
class WidgetRunIterator {
public:
    WidgetRunIterator() = default;
    WidgetRunIterator(ZRWidget* widget, bool forward) : current(widget), forward(forward) {}

    ZRWidget* operator*() const { return current; }
    WidgetRunIterator& operator++() {
        current = forward ? current->getNextSibling() : current->getPrevSibling();
        return *this;
    }
    bool operator==(const WidgetRunIterator& other) const { return current == other.current; }

private:
    ZRWidget* current = nullptr;
    bool forward = true;
};

// The layout processor's view of a container's children: gone children
// take no part, the parent-layout value holds the gap-drag value, and the
// result is each child's outer rectangle.
struct WidgetLayoutAction {
    bool takesPart(WidgetRunIterator it) const { return (*it)->getVisibility() != Visibility::Gone; }
    int gravity(WidgetRunIterator it) const { return int((*it)->getGravity()); }
    PreferredSize measure(WidgetRunIterator it, SizeConstraints constraints) const {
        return (*it)->getPreferredSize(constraints);
    }
    double gapDragValue(WidgetRunIterator it) const { return (*it)->getLayoutData().getDouble(); }
    void place(WidgetRunIterator it, const qk::RectT<int>& rect) const { (*it)->setOuterRect(rect); }
};

} // namespace zr
