#pragma once

#include "zr/controls/zr_button.h"
#include "zr/object/typed_object.h"
#include "zr/widget/widget_listener.h"

namespace zr {


// Ties a tab page to its tab button; lives as the object of the page's
// parent-layout value, which owns it. The pointer empties itself when the
// button is deleted.
class TabItemReference : public TypedObject {
    ZR_TYPED_OBJECT(TabItemReference, TypedObject)

public:
    WidgetSafePtrT<ZRButton> button;
};

} // namespace zr
