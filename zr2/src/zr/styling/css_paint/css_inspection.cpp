/*
 * Turns stored style values back into CSS-like text. cssFormatValue switches on the kind of a
 * value; an integer first goes to formatList, because for list-valued properties it is an index
 * into the StyleSheet, and what formatList does not claim prints as a number with its unit. The
 * list formatters fetch their items from the sheet, join them with joinList and use cssFormatColor
 * and cssFormatEasing for the parts. The sheet is only read, and no state is kept between calls.
 */
#include "zr/styling/css_paint/css_inspection.h"

#include "qk/string/format.h"
#include "zr/styling/css/easing_keywords.h"
#include "zr/styling/css/style_sheet.h"

#include <string>

namespace zr::css {

namespace {

// The index that stands for "no list". formatList keeps only the low 16 bits of a payload, so
// 0xFFFFFFFF arrives as 0xFFFF and counts as absent too.
constexpr uint16_t kNoList = 0xFFFF;

// Number values hold the bits of a float in the integer payload, so the bytes are copied, not
// converted: 0x3F800000 gives 1.0, where a cast would give 1065353216.
float asFloat(const CSSValue& v) {
    float f;
    std::memcpy(&f, &v.payload, 4);
    return f;
}

// Joins the items of a list, or "none" without any.
template <typename Span, typename Item>
qk::ImmutableString joinList(const Span& items, std::string_view separator, Item item) {
    if (items.empty()) return qk::ImmutableString("none");
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 0) out += separator;
        // The text returned by item is a temporary, so its view is appended within the same
        // expression; a view kept for a later statement could outlive the string.
        out += item(items[i]).view();
    }
    return qk::ImmutableString(std::string_view(out));
}

// Prints each shadow in the order inset, offsets, blur, spread, colour. The currentColor flag wins
// over the stored colour. Offsets 0 and 2, blur 4 and spread 0 in opaque black give "0px 2px 4px
// 0px #000000".
qk::ImmutableString formatShadowList(const StyleSheet& sheet, uint16_t index) {
    if (index == kNoList) return qk::ImmutableString("none");
    return joinList(sheet.getShadowList(index), ", ", [](const ShadowSpec& s) {
        return qk::formatImmutable("{}{}px {}px {}px {}px {}", s.inset ? "inset " : "", int(s.offsetX),
                                   int(s.offsetY), int(s.blur), int(s.spread),
                                   s.currentColor ? qk::ImmutableString("currentcolor")
                                                  : cssFormatColor(qk::Color(s.color)));
    });
}

// Has no kNoList test of its own: a null result from the lookup is what prints as "none".
qk::ImmutableString cssFormatGradient(const StyleSheet& sheet, uint16_t index) {
    const GradientSpec* g = sheet.getGradient(index);
    if (!g) return qk::ImmutableString("none");
    // The gradient holds no stops itself, only where its run starts in the sheet and how long it
    // is.
    const auto stops = sheet.getGradientStops(g->firstStop, g->stopCount);
    std::string list;
    for (size_t i = 0; i < stops.size(); ++i) {
        if (i != 0) list += ", ";
        list += qk::formatImmutable("{} {}%", cssFormatColor(qk::Color(stops[i].color)), stops[i].position).view();
    }
    const std::string_view joined(list);
    if (g->kind == kGradientConic)
        return qk::formatImmutable("conic-gradient(from {}deg at {}% {}%, {})", g->angle, g->centerX, g->centerY,
                                   joined);
    if (g->kind == kGradientRadial)
        return qk::formatImmutable("radial-gradient({} at {}% {}%, {})", g->ellipse ? "ellipse" : "circle",
                                   g->centerX, g->centerY, joined);
    // Kinds other than conic and radial end up here, so linear is also the fallback.
    return qk::formatImmutable("{}linear-gradient({}deg, {})", g->repeating ? "repeating-" : "", g->angle, joined);
}

// kNames is indexed by the function number, so its order must follow that numbering. Hue-rotate is
// taken out first because its amount carries a "deg" unit, while the others print a bare number.
qk::ImmutableString cssFormatFilterList(const StyleSheet& sheet, uint16_t index) {
    static constexpr std::string_view kNames[] = {"brightness", "contrast", "grayscale", "invert",
                                                  "opacity",    "saturate", "sepia",     "hue-rotate"};
    if (index == kNoList) return qk::ImmutableString("none");
    return joinList(sheet.getFilterList(index), " ", [](const FilterSpec& f) {
        if (f.function == kFilterHueRotate) return qk::formatImmutable("{}({}deg)", kNames[7], f.amount);
        // The bound keeps an unknown function number from reading past the table; such an entry
        // prints with an empty name, for example "(2)".
        const std::string_view name = f.function < 7 ? kNames[f.function] : std::string_view();
        return qk::formatImmutable("{}({})", name, f.amount);
    });
}

qk::ImmutableString cssFormatFontFeatures(const StyleSheet& sheet, uint16_t index) {
    // An absent list becomes an empty span, so it shares the "normal" answer with a list that has
    // no entries. Without that test joinList would print "none", which is not the CSS default for
    // this property.
    const auto list = index == kNoList ? std::span<const FontFeatureSpec>() : sheet.getFontFeatureList(index);
    if (list.empty()) return qk::ImmutableString("normal");
    return joinList(list, ", ", [](const FontFeatureSpec& f) {
        // The tag packs four characters with the first in the highest byte: 0x6C696761 unpacks to
        // "liga". The array has no terminating zero, so the view below is given its length.
        const char tag[4] = {char(f.tag >> 24), char(f.tag >> 16), char(f.tag >> 8), char(f.tag)};
        return qk::formatImmutable("\"{}\" {}", std::string_view(tag, 4), f.value);
    });
}

// Prints the image id, the four slices with an optional "fill", then after the slash the four
// widths and the repeat keyword. The id format has a total width of 10 including "0x", so 0x2A
// shows as 0x0000002a.
qk::ImmutableString cssFormatBorderImage(const StyleSheet& sheet, uint16_t index) {
    const BorderImageSpec* b = sheet.getBorderImage(index);
    if (!b) return qk::ImmutableString("none");
    return qk::formatImmutable("<id {:#010x}> {} {} {} {}{} / {} {} {} {} {}", b->image, b->slice[0], b->slice[1],
                               b->slice[2], b->slice[3], b->fill ? " fill" : "", b->width[0], b->width[1],
                               b->width[2], b->width[3], cssKeywordName(CSSKeyword(b->repeat)));
}

qk::ImmutableString cssFormatBackgroundLayers(const StyleSheet& sheet, uint16_t index) {
    if (index == kNoList) return qk::ImmutableString("none");
    return joinList(sheet.getBackgroundLayerList(index), ", ",
                    [](const BackgroundLayer& l) { return qk::formatImmutable("<id {:#010x}>", l.image); });
}

// All four transition properties share one list, so the property selects which field of each item
// is printed. The timing function has no case of its own and takes the default branch.
qk::ImmutableString formatTransitionField(const StyleSheet& sheet, PropertyID property, uint16_t index) {
    if (index == kNoList) return qk::ImmutableString("none");
    return joinList(sheet.getTransitionList(index), ", ", [property](const TransitionSpec& t) {
        switch (property) {
        case kTransitionProperty:
            // kAll is tested before the name lookup so that it prints as the CSS word "all".
            return qk::ImmutableString(t.property == kAll ? std::string_view("all")
                                                          : cssPropertyName(PropertyID(t.property)));
        case kTransitionDuration:
            return qk::formatImmutable("{}ms", t.durationMs);
        case kTransitionDelay:
            return qk::formatImmutable("{}ms", t.delayMs);
        default:
            return cssFormatEasing(t.easingKind, t.easingPreset, t.stepCount, t.stepsPosition, t.x1, t.y1, t.x2,
                                   t.y2);
        }
    });
}

// Works like formatTransitionField: one list serves the whole group, and a property without a case
// prints the easing.
qk::ImmutableString formatAnimationField(const StyleSheet& sheet, PropertyID property, uint16_t index) {
    static constexpr std::string_view kDirections[] = {"normal", "reverse", "alternate", "alternate-reverse"};
    static constexpr std::string_view kFills[] = {"none", "forwards", "backwards", "both"};
    if (index == kNoList) return qk::ImmutableString("none");
    return joinList(sheet.getAnimationList(index), ", ", [property](const AnimationSpec& a) {
        switch (property) {
        case kAnimationName:
            return a.name == 0 ? qk::ImmutableString("none") : qk::formatImmutable("<{:#010x}>", a.name);
        case kAnimationDuration:
            return qk::formatImmutable("{}ms", a.durationMs);
        case kAnimationDelay:
            return qk::formatImmutable("{}ms", a.delayMs);
        case kAnimationIterationCount:
            // The count is fixed point with 256 units per iteration, so 384 prints as 1.5. The
            // infinite marker has to be tested first, or it would be divided and shown as an
            // ordinary number.
            return a.iterationCount == kInfiniteIterations ? qk::ImmutableString("infinite")
                                                           : qk::formatImmutable("{}", double(a.iterationCount) / 256);
        case kAnimationDirection:
            // Values past the end of the table give empty text instead of an out-of-range read;
            // the fill mode below does the same.
            return qk::ImmutableString(a.direction < 4 ? kDirections[a.direction] : std::string_view());
        case kAnimationFillMode:
            return qk::ImmutableString(a.fillMode < 4 ? kFills[a.fillMode] : std::string_view());
        case kAnimationPlayState:
            return qk::ImmutableString(a.playState == 1 ? "paused" : "running");
        default:
            return cssFormatEasing(a.easingKind, a.easingPreset, a.stepCount, a.stepsPosition, a.x1, a.y1, a.x2,
                                   a.y2);
        }
    });
}

bool isTransitionField(PropertyID p) {
    return p == kTransitionProperty || p == kTransitionDuration || p == kTransitionTimingFunction ||
           p == kTransitionDelay;
}

// A range test, so it depends on enum order: a property placed between these two would be
// formatted as an animation field.
bool isAnimationField(PropertyID p) {
    return p >= kAnimationName && p <= kAnimationPlayState;
}

// Sets handled to tell "not a list property" apart from a list whose text happens to be empty. The
// caller must ignore the returned text when handled is false.
qk::ImmutableString formatList(const StyleSheet& sheet, PropertyID property, const CSSValue& value, bool& handled) {
    const uint16_t index = uint16_t(value.payload & 0xFFFF);
    handled = true;
    switch (property) {
    case kBackgroundExtraLayers: return cssFormatBackgroundLayers(sheet, index);
    case kBackgroundGradient: return cssFormatGradient(sheet, index);
    case kFontFeatureSettings: return cssFormatFontFeatures(sheet, index);
    case kTextShadow:
    case kFilterDropShadow:
    case kBoxShadow: return formatShadowList(sheet, index);
    // Uses the whole payload rather than the 16-bit index, since the value here is an id and not a
    // position in a list.
    case kContentAttr: return qk::formatImmutable("attr(<{:#010x}>)", value.payload);
    case kFilterFunctions: return cssFormatFilterList(sheet, index);
    case kBorderImage: return cssFormatBorderImage(sheet, index);
    default: break;
    }
    if (isTransitionField(property)) return formatTransitionField(sheet, property, index);
    if (isAnimationField(property)) return formatAnimationField(sheet, property, index);
    handled = false;
    return {};
}

} // namespace

qk::ImmutableString cssFormatColor(qk::Color c) {
    if (c.a() == 255) return qk::formatImmutable("#{:02x}{:02x}{:02x}", c.r(), c.g(), c.b());
    // The factor is 1/255, which maps alpha to the range 0 to 1: alpha 128 prints as 0.502.
    return qk::formatImmutable("rgba({}, {}, {}, {:.3f})", int(c.r()), int(c.g()), int(c.b()),
                               float(c.a()) * 0.003921569f);
}

qk::ImmutableString cssFormatEasing(uint8_t kind, uint8_t preset, uint16_t steps, uint8_t position, float x1,
                                    float y1, float x2, float y2) {
    switch (kind) {
    case kEasingPreset:
        return qk::ImmutableString(preset == kLinearEasingPreset ? "linear" : "ease");
    case kEasingStepStart:
        return qk::ImmutableString("step-start");
    case kEasingStepEnd:
        return qk::ImmutableString("step-end");
    case kEasingSteps: {
        // Any position other than the three tested prints as "jump-end", which is also the CSS
        // default.
        const std::string_view where = position == kJumpStart  ? "jump-start"
                                       : position == kJumpNone ? "jump-none"
                                       : position == kJumpBoth ? "jump-both"
                                                               : "jump-end";
        return qk::formatImmutable("steps({}, {})", steps, where);
    }
    default:
        break;
    }
    struct Named {
        float x1, y1, x2, y2;
        const char* name;
    };
    static constexpr Named kNamed[] = {{0.25f, 0.1f, 0.25f, 1, "ease"},
                                       {0.42f, 0, 1, 1, "ease-in"},
                                       {0, 0, 0.58f, 1, "ease-out"},
                                       {0.42f, 0, 0.58f, 1, "ease-in-out"}};
    // The floats must match exactly. The curve 0.25, 0.1, 0.25, 1 prints as "ease", while 0.26 in
    // first place gives the cubic-bezier form.
    for (const Named& n : kNamed)
        if (n.x1 == x1 && n.y1 == y1 && n.x2 == x2 && n.y2 == y2) return qk::ImmutableString(n.name);
    return qk::formatImmutable("cubic-bezier({}, {}, {}, {})", x1, y1, x2, y2);
}

std::string_view cssOriginName(StyleProviderPriority priority) {
    switch (priority) {
    case kPriorityFallback: return "fallback";
    case kPriorityTheme: return "theme";
    case kPriorityApp: return "app";
    case kPriorityWidget: return "widget";
    case kPriorityUser: return "user";
    default: return "?";
    }
}

qk::ImmutableString cssFormatValue(const StyleSheet& sheet, PropertyID property, const CSSValue& value) {
    switch (value.kind) {
    case ValueKind::Invalid:
        return qk::ImmutableString("none");
    case ValueKind::Keyword:
        return qk::ImmutableString(cssKeywordName(CSSKeyword(value.payload)));
    case ValueKind::Integer: {
        bool handled = false;
        qk::ImmutableString list = formatList(sheet, property, value, handled);
        if (handled) return list;
        // The cast brings back the sign: payload 0xFFFFFFFF prints as -1.
        return qk::formatImmutable("{}{}", int32_t(value.payload), cssUnitSuffix(CSSUnit(value.unit)));
    }
    case ValueKind::Number:
        // These properties hold angles in degrees, so the unit is fixed here and value.unit is not
        // consulted.
        if (property == kTransform || property == kSkewX || property == kSkewY)
            return qk::formatImmutable("{}deg", asFloat(value));
        return qk::formatImmutable("{}{}", asFloat(value), cssUnitSuffix(CSSUnit(value.unit)));
    case ValueKind::Color:
        return cssFormatColor(qk::Color(value.payload));
    case ValueKind::Name:
        return qk::formatImmutable("<id {:#010x}>", value.payload);
    case ValueKind::Inherit:
        return qk::ImmutableString("inherit");
    case ValueKind::VarRef:
        // aux is the index of the fallback plus one, which leaves 0 free to mean "no fallback";
        // aux 1 refers to fallback 0.
        if (value.aux == 0) return qk::formatImmutable("var(<{:#010x}>)", value.payload);
        // The fallback is formatted for the same property, so a list index inside it still prints
        // as a list. It may be another var reference, which nests the text; the recursion ends at
        // the first value that is not a var with a fallback.
        return qk::formatImmutable("var(<{:#010x}>, {})", value.payload,
                                   cssFormatValue(sheet, property, sheet.getVarFallback(uint16_t(value.aux - 1))));
    case ValueKind::Calc:
        return qk::ImmutableString("calc(...)");
    default:
        return {};
    }
}

} // namespace zr::css
