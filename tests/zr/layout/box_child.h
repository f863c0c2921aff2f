#pragma once

#include "zr/layout/zr_box_layout.h"
#include "zr/widget/widget_fixture.h"

namespace zr::test {

// Appends a child with the given main-axis min, preferred and max width (10
// high, any height allowed) and gravity.
inline LogWidget* addSizedChild(ZRBoxLayout* box, int min, int pref, int max, int gravity) {
    auto* child = new LogWidget("child");
    child->hasContentSize = true;
    child->contentSize = {min, pref, max, 0, 10, 10000, 0};
    child->setGravity(Gravity(gravity));
    box->addChildRelative(child, WidgetZRel::After, box->getLastChild());
    return child;
}

} // namespace zr::test
