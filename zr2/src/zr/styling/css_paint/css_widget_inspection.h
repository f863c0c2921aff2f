#pragma once

#include "qk/math/color.h"
#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {
class ZRWidget;
} // namespace zr

namespace zr::css {

// One computed value of a widget as the developer tools list it.
struct CSSComputedEntry {
    std::string_view name;
    qk::ImmutableString text;
    uint8_t isColor = 0;
    qk::Color color;
};

// One declaration of a matched rule.
struct CSSInspectDecl {
    std::string_view name;
    qk::ImmutableString value;
    uint8_t important = 0;
    // Another declaration wins over this one.
    uint8_t overridden = 0;
    uint8_t isColor = 0;
    qk::Color color;
};

// One rule that applies to the widget or, for inherited properties, to an
// ancestor (inheritedFrom names that ancestor).
struct CSSInspectRule {
    // Compiled sheets keep no selector text.
    qk::ImmutableString selector;
    std::string_view origin;
    uint32_t specificity = 0;
    qk::ImmutableString inheritedFrom;
    std::vector<CSSInspectDecl> declarations;
};

// The widget's computed values for its current state; empty while its
// style table is stale.
void cssCollectComputed(const ZRWidget& widget, std::vector<CSSComputedEntry>& out);
// The widget's own rules, highest precedence first, then the ancestors'
// rules that set inherited properties, each declaration marked important
// or overridden.
void cssCollectMatchedRules(const ZRWidget& widget, std::vector<CSSInspectRule>& out);
// Class name, id marker, classes and the shown state pseudo-classes.
qk::ImmutableString cssFormatWidgetIdentity(const ZRWidget& widget);

} // namespace zr::css
