#include "zr/resource/property/property_virtual_enum.h"

#include "zr/resource/property/property_context.h"
#include "zr/resource/property/property_value_traits.h"

namespace zr {

PropertyVirtualEnum::PropertyVirtualEnum(const qk::ImmutableString& name, const VirtualEnumInfoI& info,
                                         Setter setter, Getter getter, long long emptyValue)
    : EnumPropertyBase(name, PropertyKind::Enum, false, false, true), info(info), setter(setter), getter(getter),
      emptyValue(emptyValue) {
    enumInfo = &info;
    directRead = 0;
    directWrite = 0;
}

std::optional<long long> PropertyVirtualEnum::getValue(const PropertyContext& ctx, bool) const {
    ZRWidget* widget = ctx.getWidget();
    if (widget == nullptr) return std::nullopt;
    long long value = getter(widget);
    if (value == emptyValue) return std::nullopt;
    return value;
}

void PropertyVirtualEnum::setValue(const PropertyContext& ctx, const long long& value) const {
    if (ZRWidget* widget = ctx.getWidget()) setter(widget, value);
}

void PropertyVirtualEnum::getString(const PropertyContext& ctx, qk::ImmutableString& out, bool effective) const {
    std::optional<long long> value = getValue(ctx, effective);
    out = value ? qk::ImmutableString(info.getKeywordFromValue(*value)) : qk::ImmutableString();
}

void PropertyVirtualEnum::getVariant(const PropertyContext& ctx, ZRValue& out, bool effective) const {
    qk::ImmutableString text;
    getString(ctx, text, effective);
    out.setString(static_cast<qk::ImmutableString&&>(text));
}

bool PropertyVirtualEnum::setFromVariant(const PropertyContext& ctx, const ZRValue& value) const {
    long long chosen = 0;
    if (value.getType() == ZRValue::String) {
        int i = info.getIndexFromKeyword(value.stringValue().view());
        if (i < 0) return false;
        chosen = info.getValueFromIndex(i);
    } else if (isNumberVariant(value)) {
        chosen = value.getInt();
        if (chosen != emptyValue && info.getIndexFromValue(chosen) < 0) return false;
    } else {
        return false;
    }
    setValue(ctx, chosen);
    return true;
}

bool PropertyVirtualEnum::getValueToBuffer(const PropertyContext& ctx, void* buffer, bool effective, bool) const {
    std::optional<long long> value = getValue(ctx, effective);
    if (!value) return false;
    *static_cast<long long*>(buffer) = *value;
    return true;
}

void PropertyVirtualEnum::setValueFromBuffer(const PropertyContext& ctx, const void* buffer) const {
    setValue(ctx, *static_cast<const long long*>(buffer));
}

bool PropertyVirtualEnum::treeWalkStart(const PropertyContext& ctx, const PropertyContext*, int count, TreeWalkOp op,
                                        void* data) const {
    if (count <= 0) return false;
    return directAccess(ctx, op, data);
}

} // namespace zr
