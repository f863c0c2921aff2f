/*
 * Builds the reflected tables through which a shape's outline, fill and stroke are read and
 * written by name. The registerProperties functions create sub-properties as function-local
 * statics, attach their addresses to the parent composite, and then set hints or editor ranges on
 * some of those same objects. Fill and Stroke nest further composites, the pattern, gradients and
 * dashes, which are registered here too. ZRShape::staticTypeProperties adds the three top-level
 * records to the properties inherited from ZRWidget.
 */
#include "zr/controls/zr_shape.h"
#include "zr/layout/layout_properties.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_detail.h"

#include <initializer_list>
#include <utility>

// The shape widget's three records as reflected composite values. The
// images are left out: they are set by path from resources.

namespace zr {

namespace {

// Marks values that only change how the shape paints (as on transforms);
// carried for editors, read by none yet.
constexpr uint32_t kPaintOnly = 0x100;
// Gradient geometry: in design units in resources, and paint-only.
constexpr uint32_t kScaledPaint = HintScaledDimension | kPaintOnly;

// Adds bits to the hints already present and clears none, so a property may pass through here more
// than once. The list holds base pointers, which lets properties of different value types share
// one call.
void addHints(uint32_t hints, std::initializer_list<PropertyBase*> properties) {
    for (PropertyBase* p : properties) p->hints |= hints;
}

} // namespace

// The sub-properties are static because attachSubProperties is given their addresses, and plain
// locals would be gone on return. The first call builds them; a later call attaches the same
// objects and writes the same hints and ranges again.
void RegisterTypeT<ZRShape::Shape>::registerProperties(MultiPropertyBase& parent) {
    using O = ZRShape::Shape;
    constexpr const char* kOwner = "Shape";
    // The string is the name the property is registered under and need not match the field:
    // "clip-path" goes with clipPath. Renaming the field leaves that name alone.
    static auto type = makeSubProperty<O>("type", &O::type, kOwner);
    static auto clip = makeSubProperty<O>("clip-path", &O::clipPath, kOwner);
    static auto radius = makeSubProperty<O>("corner-radius", &O::cornerRadius, kOwner);
    static auto count = makeSubProperty<O>("corner-count", &O::cornerCount, kOwner);
    static auto ratio = makeSubProperty<O>("ratio", &O::ratio, kOwner);
    static auto order = makeSubProperty<O>("paint-order", &O::paintOrder, kOwner);
    static auto blend = makeSubProperty<O>("blend-mode", &O::blendMode, kOwner);
    static auto text = makeSubProperty<O>("text-color", &O::textColor, kOwner);
    attachSubProperties(parent, {&type, &clip, &radius, &count, &ratio, &order, &blend, &text});
    // Four of the eight get the bit. The type, clip-path, paint-order and blend-mode properties go
    // without it, so a new field needs a decision of its own.
    addHints(kPaintOnly, {&radius, &count, &ratio, &text});
    // Editors only: a write stores any value, the painting copes with it.
    count.range.clampMin = 2;
    count.range.sliderRange = std::pair(2, 12);
    ratio.range.clampMin = 0.0f;
    ratio.range.clampMax = 1.0f;
}

void RegisterTypeT<ZRShape::PatternSpec>::registerProperties(MultiPropertyBase& parent) {
    using O = ZRShape::PatternSpec;
    constexpr const char* kOwner = "PatternSpec";
    static auto center = makeSubProperty<O>("center", &O::center, kOwner);
    static auto size = makeSubProperty<O>("size", &O::size, kOwner);
    static auto angle = makeSubProperty<O>("angle", &O::angle, kOwner);
    attachSubProperties(parent, {&center, &size, &angle});
}

void RegisterTypeT<ZRShape::LinearGradientSpec>::registerProperties(MultiPropertyBase& parent) {
    using O = ZRShape::LinearGradientSpec;
    constexpr const char* kOwner = "LinearGradientSpec";
    static auto start = makeSubProperty<O>("start", &O::start, kOwner);
    static auto end = makeSubProperty<O>("end", &O::end, kOwner);
    static auto inner = makeSubProperty<O>("innerColor", &O::innerColor, kOwner);
    static auto outer = makeSubProperty<O>("outerColor", &O::outerColor, kOwner);
    attachSubProperties(parent, {&start, &end, &inner, &outer});
    // Points and colors need separate calls: the points are lengths in design units and take
    // HintScaledDimension as well, while a color has nothing to scale.
    addHints(kScaledPaint, {&start, &end});
    addHints(kPaintOnly, {&inner, &outer});
}

void RegisterTypeT<ZRShape::BoxGradientSpec>::registerProperties(MultiPropertyBase& parent) {
    using O = ZRShape::BoxGradientSpec;
    constexpr const char* kOwner = "BoxGradientSpec";
    static auto topLeft = makeSubProperty<O>("topLeft", &O::topLeft, kOwner);
    static auto size = makeSubProperty<O>("size", &O::size, kOwner);
    static auto fade = makeSubProperty<O>("fade", &O::fade, kOwner);
    static auto radius = makeSubProperty<O>("radius", &O::radius, kOwner);
    static auto inner = makeSubProperty<O>("innerColor", &O::innerColor, kOwner);
    static auto outer = makeSubProperty<O>("outerColor", &O::outerColor, kOwner);
    attachSubProperties(parent, {&topLeft, &size, &fade, &radius, &inner, &outer});
    addHints(kScaledPaint, {&topLeft, &size, &radius});
    addHints(HintScaledDimension, {&fade});
    addHints(kPaintOnly, {&inner, &outer});
}

void RegisterTypeT<ZRShape::RadialGradientSpec>::registerProperties(MultiPropertyBase& parent) {
    using O = ZRShape::RadialGradientSpec;
    constexpr const char* kOwner = "RadialGradientSpec";
    static auto center = makeSubProperty<O>("center", &O::center, kOwner);
    static auto innerRadius = makeSubProperty<O>("innerRadius", &O::innerRadius, kOwner);
    static auto outerRadius = makeSubProperty<O>("outerRadius", &O::outerRadius, kOwner);
    static auto inner = makeSubProperty<O>("innerColor", &O::innerColor, kOwner);
    static auto outer = makeSubProperty<O>("outerColor", &O::outerColor, kOwner);
    attachSubProperties(parent, {&center, &innerRadius, &outerRadius, &inner, &outer});
    addHints(kScaledPaint, {&center, &innerRadius, &outerRadius});
    addHints(kPaintOnly, {&inner, &outer});
}

void RegisterTypeT<ZRShape::Fill>::registerProperties(MultiPropertyBase& parent) {
    using O = ZRShape::Fill;
    constexpr const char* kOwner = "Fill";
    static auto type = makeSubProperty<O>("type", &O::type, kOwner);
    static auto color = makeSubProperty<O>("color", &O::color, kOwner);
    static auto pattern = makeSubProperty<O>("pattern", &O::pattern, kOwner);
    static auto linear = makeSubProperty<O>("linear-gradient", &O::linearGradient, kOwner);
    static auto box = makeSubProperty<O>("box-gradient", &O::boxGradient, kOwner);
    static auto radial = makeSubProperty<O>("radial-gradient", &O::radialGradient, kOwner);
    attachSubProperties(parent, {&type, &color, &pattern, &linear, &box, &radial});
    // Only color is marked at this level. The gradients' own fields get their hints in the
    // registrations above, and type and the composite entries get none here.
    color.hints |= kPaintOnly;
}

// Named as the resource keys of the dashes name them.
void RegisterTypeT<DashParameters>::registerProperties(MultiPropertyBase& parent) {
    using O = DashParameters;
    constexpr const char* kOwner = "DashParameters";
    static auto length = makeSubProperty<O>("length", &O::dashLength, kOwner);
    static auto ratio = makeSubProperty<O>("ratio", &O::dashRatio, kOwner);
    static auto offset = makeSubProperty<O>("offset", &O::dashOffset, kOwner);
    attachSubProperties(parent, {&length, &ratio, &offset});
    length.hints |= kScaledPaint;
    // Both pointers must have the same type for this braced list to deduce, so dashRatio and
    // dashOffset have to keep one value type. The limits present them as fractions: 0.25 lies
    // within the editor's range, 1.5 does not.
    for (auto* fraction : {&ratio, &offset}) {
        fraction->range.clampMin = 0.0f;
        fraction->range.clampMax = 1.0f;
    }
}

void RegisterTypeT<ZRShape::Stroke>::registerProperties(MultiPropertyBase& parent) {
    using O = ZRShape::Stroke;
    constexpr const char* kOwner = "Stroke";
    static auto type = makeSubProperty<O>("type", &O::type, kOwner);
    static auto width = makeSubProperty<O>("width", &O::width, kOwner);
    static auto dashes = makeSubProperty<O>("dashes", &O::dashes, kOwner);
    static auto color = makeSubProperty<O>("color", &O::color, kOwner);
    attachSubProperties(parent, {&type, &width, &dashes, &color});
    addHints(kPaintOnly, {&width, &color});
}

// Built on the first call and returned by reference from then on, so callers share one table
// rather than getting copies.
WidgetTypeProperties& ZRShape::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRShape";
        // A copy of the base table, so the entries added below belong to ZRShape and leave
        // ZRWidget's own table as it was. The call also makes sure the base table is built first.
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        // The records themselves, not their setters: a write stores the
        // value, images included, and leaves the repaint to the writer.
        static auto shape = makeProperty("shape", &ZRShape::shapeSpec, &ZRShape::shapeSpec, kOwner);
        describeLayoutProperty(built, shape, "Shape", "");
        static auto fill = makeProperty("fill", &ZRShape::fillSpec, &ZRShape::fillSpec, kOwner);
        describeLayoutProperty(built, fill, "Fill", "");
        static auto stroke = makeProperty("stroke", &ZRShape::strokeSpec, &ZRShape::strokeSpec, kOwner);
        describeLayoutProperty(built, stroke, "Stroke", "");
        // The table leaves by value, but the three properties are statics and so outlive this
        // lambda.
        return built;
    }();
    return properties;
}

} // namespace zr
