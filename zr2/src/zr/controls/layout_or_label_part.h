#pragma once

#include "zr/object/typed_object.h"
#include "zr/resource/property/widget_type_properties.h"

#include <string_view>

namespace zr {

class ZRWidget;

// A part of a labelled control that a resource block of its name
// configures: the inner layout (which takes children) or the label.
template <class Owner> class LayoutOrLabelPart : public InflateTargetBase {
public:
    LayoutOrLabelPart(std::string_view name, std::string_view display, bool layout)
        : InflateTargetBase(name, name, display, {}, layout), layout(layout) {}
    ZRWidget* getTarget(ZRWidget* widget) const override {
        Owner* owner = typedCast<Owner>(widget);
        if (owner == nullptr) return nullptr;
        return layout ? static_cast<ZRWidget*>(&owner->getLayout()) : &owner->getLabel();
    }

private:
    bool layout;
};

} // namespace zr
