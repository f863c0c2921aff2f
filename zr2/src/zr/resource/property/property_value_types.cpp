#include "zr/resource/property/property_value_types.h"

#include "zr/resource/property/property_detail.h"

namespace zr {

namespace {

constexpr uint32_t kTransformBit = 0x100;

template <class P> void describe(P& property, const char* displayName, uint32_t hints) {
    if (displayName != nullptr) property.displayName = qk::ImmutableString(displayName);
    property.hints |= hints;
}

// Setting the connection from text names the shared value; the global flag
// stays as it was.
bool connectionFromText(const PropertyContext& ctx, const ZRValue& value) {
    if (value.getType() != ZRValue::String) return false;
    auto* property = static_cast<const PropertyT<WidgetConnectionInfo>*>(ctx.property);
    WidgetConnectionInfo info = property->getValueT(ctx, false).value_or(WidgetConnectionInfo{});
    info.name = resourceId(value.stringValue().view());
    property->setValueT(ctx, info);
    return true;
}

template <int LayoutParams::*Field> int& layoutField(LayoutParams& params) { return params.*Field; }
template <int LayoutParams::*Field> void setLayoutField(LayoutParams& params, const int& value) {
    params.*Field = value;
}

template <int LayoutParams::*Field> auto makeLayoutField(const char* keyword) {
    return makeSubProperty<const LayoutParams&>(keyword, &setLayoutField<Field>, &layoutField<Field>, "LayoutParams");
}

} // namespace

void RegisterTypeT<WidgetConnectionInfo>::registerProperties(MultiPropertyBase& parent) {
    using Owner = WidgetConnectionInfo;
    static auto name = makeSubProperty<Owner>("name", &Owner::name, "WidgetConnectionInfo");
    static auto global = makeSubProperty<Owner>("global", &Owner::global, "WidgetConnectionInfo");
    attachSubProperty(parent, name);
    attachSubProperty(parent, global);
    static_cast<PropertyT<WidgetConnectionInfo>&>(parent).variantWriteHook = connectionFromText;
}

void RegisterTypeT<LayoutParams>::registerProperties(MultiPropertyBase& parent) {
    using Ref = const LayoutParams&;
    static auto width = makeSubProperty<Ref>("width", &LayoutParams::setWidth, &LayoutParams::getWidth, "LayoutParams");
    static auto height =
        makeSubProperty<Ref>("height", &LayoutParams::setHeight, &LayoutParams::getHeight, "LayoutParams");
    static auto minWidth = makeLayoutField<&LayoutParams::minWidth>("min-width");
    static auto prefWidth = makeLayoutField<&LayoutParams::prefWidth>("pref-width");
    static auto maxWidth = makeLayoutField<&LayoutParams::maxWidth>("max-width");
    static auto minHeight = makeLayoutField<&LayoutParams::minHeight>("min-height");
    static auto prefHeight = makeLayoutField<&LayoutParams::prefHeight>("pref-height");
    static auto maxHeight = makeLayoutField<&LayoutParams::maxHeight>("max-height");
    struct Entry {
        PropertyT<int>* property;
        const char* displayName;
        uint32_t hints;
    };
    const Entry entries[] = {
        {&width, "Width", HintReadOnly},
        {&height, "Height", HintReadOnly},
        {&minWidth, "Min Width", HintShowEffective},
        {&prefWidth, "Pref Width", HintShowEffective},
        {&maxWidth, "Max Width", HintShowEffective},
        {&minHeight, "Min Height", HintShowEffective},
        {&prefHeight, "Pref Height", HintShowEffective},
        {&maxHeight, "Max Height", HintShowEffective},
    };
    for (const Entry& e : entries) {
        attachSubProperty(parent, *e.property);
        describe(*e.property, e.displayName, e.hints);
        e.property->emptyValue = LayoutParams::kUnset;
    }
}

void RegisterTypeT<qk::EdgeInset>::registerProperties(MultiPropertyBase& parent) {
    using Ref = const qk::EdgeInset&;
    static auto top = makeSubProperty<Ref>("top", &qk::EdgeInset::top, "qk::EdgeInset");
    static auto right = makeSubProperty<Ref>("right", &qk::EdgeInset::right, "qk::EdgeInset");
    static auto bottom = makeSubProperty<Ref>("bottom", &qk::EdgeInset::bottom, "qk::EdgeInset");
    static auto left = makeSubProperty<Ref>("left", &qk::EdgeInset::left, "qk::EdgeInset");
    for (PropertyT<short>* side : {&top, &right, &bottom, &left}) {
        attachSubProperty(parent, *side);
        describe(*side, nullptr, HintShowEffective);
    }
}

void RegisterTypeT<qk::Vec2T<float>>::registerProperties(MultiPropertyBase& parent) {
    using Owner = qk::Vec2T<float>;
    static auto x = makeSubProperty<Owner>("x", &Owner::x, "qk::Vec2F");
    static auto y = makeSubProperty<Owner>("y", &Owner::y, "qk::Vec2F");
    attachSubProperty(parent, x);
    attachSubProperty(parent, y);
}

void RegisterTypeT<RenderTransform>::registerProperties(MultiPropertyBase& parent) {
    using Ref = const RenderTransform&;
    static auto translate = makeSubProperty<Ref>("translate", &RenderTransform::setTranslation,
                                                 &RenderTransform::getTranslation, "RenderTransform");
    static auto rotate =
        makeSubProperty<Ref>("rotate", &RenderTransform::setRotation, &RenderTransform::getRotation, "RenderTransform");
    static auto center = makeSubProperty<Ref>("relative-center", &RenderTransform::setRelativeCenterPoint,
                                              &RenderTransform::getRelativeCenterPoint, "RenderTransform");
    static auto scale =
        makeSubProperty<Ref>("scale", &RenderTransform::setScale, &RenderTransform::getScale, "RenderTransform");
    attachSubProperty(parent, translate);
    describe(translate, "Translation", HintScaledDimension | kTransformBit);
    attachSubProperty(parent, rotate);
    describe(rotate, "Rotation", kTransformBit);
    rotate.emptyValue = 0.0f;
    rotate.range.sliderRange = std::pair<float, float>(0.0f, 360.0f);
    attachSubProperty(parent, center);
    describe(center, "Relative Center", kTransformBit);
    attachSubProperty(parent, scale);
    describe(scale, "Scale", kTransformBit);
    scale.emptyValue = 1.0f;
}

void RegisterTypeT<qk::RangeT<double>>::registerProperties(MultiPropertyBase& parent) {
    using Owner = qk::RangeT<double>;
    static auto min = makeSubProperty<Owner>("min", &Owner::min, "qk::RangeD");
    static auto max = makeSubProperty<Owner>("max", &Owner::max, "qk::RangeD");
    attachSubProperty(parent, min);
    attachSubProperty(parent, max);
}

void RegisterTypeT<qk::RangeT<int>>::registerProperties(MultiPropertyBase& parent) {
    using Owner = qk::RangeT<int>;
    static auto min = makeSubProperty<Owner>("min", &Owner::min, "qk::Range");
    static auto max = makeSubProperty<Owner>("max", &Owner::max, "qk::Range");
    attachSubProperty(parent, min);
    attachSubProperty(parent, max);
}

void RegisterTypeT<qk::RectT<int>>::registerProperties(MultiPropertyBase& parent) {
    using Ref = const qk::RectT<int>&;
    static auto x = makeSubProperty<Ref>("x", &qk::RectT<int>::x, "qk::Rect");
    static auto y = makeSubProperty<Ref>("y", &qk::RectT<int>::y, "qk::Rect");
    static auto w = makeSubProperty<Ref>("w", &qk::RectT<int>::w, "qk::Rect");
    static auto h = makeSubProperty<Ref>("h", &qk::RectT<int>::h, "qk::Rect");
    for (PropertyT<int>* member : {&x, &y, &w, &h})
        attachSubProperty(parent, *member);
}

} // namespace zr
