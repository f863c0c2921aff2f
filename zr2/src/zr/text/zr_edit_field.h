#pragma once

#include "zr/text/zr_edit_field_custom.h"

namespace zr {

// The edit field as resources and property editors see it: registered by
// class name, with reflected properties and resource keywords; its value is
// its text.
class ZREditField : public ZREditFieldCustom {
    ZR_TYPED_OBJECT(ZREditField, ZREditFieldCustom)

public:
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZREditField"; }
    ZRValue::Type getSyncType() const override { return ZRValue::String; }
    void onInflate(const InflateInfo& info) override;
};

// The "layout" target: the box beside the text, which a nested "layout"
// node configures and fills with widgets.
InflateTargetBase& editFieldContentBoxTarget();
// Reads the node's "layout" child, when there is one, into that box.
void inflateEditFieldContentBox(ZREditFieldCustom& field, const InflateInfo& info);

// Makes "ZREditField" creatable by name; safe to call more than once.
void registerEditFieldWidgets();

} // namespace zr
