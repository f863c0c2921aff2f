/*
 * Turns a widget's CSS state into plain lists and text for inspection: its computed values, the
 * rules that match it, and a one-line identity. Rule collection runs node by node, from the widget
 * up through its parents, and from the strongest rule down within a node. One flag table, indexed
 * by property, is shared by the whole walk and decides which declarations are marked overridden;
 * it must be folded after each node, before the next one is read. Computed values come straight
 * from the current style, and only while the widget's style table carries the context's version.
 */
#include "zr/styling/css_paint/css_widget_inspection.h"

#include "qk/string/format.h"
#include "zr/graphics/font/font_spec.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/state_mapping.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_inspection.h"
#include "zr/widget/css_node_widget.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <array>

namespace zr::css {

namespace {

// Inherited properties, whose ancestor declarations reach the widget.
constexpr PropertyID kInherited[] = {
    kColor,          kFontFamily,       kFontSize,           kFontWeight,          kFontStyle,
    kFontStretch,    kFontFeatureSettings, kTextAlign,       kTextIndent,          kLetterSpacing,
    kWordSpacing,    kLineHeight,       kTextTransform,      kTextShadow,          kTextDecorationLine,
    kTextDecorationStyle, kTextDecorationColor, kTextDecorationThickness, kIconColor, kPlaceholderColor,
    kCaretColor};

// A linear search is enough for a list this short. A property missing from kInherited is dropped
// from every ancestor's rules, so a newly inherited property has to be added there.
bool inherited(PropertyID p) {
    return std::find(std::begin(kInherited), std::end(kInherited), p) != std::end(kInherited);
}

// What is known about one property during the walk. setCloser lasts for the rest of the walk and
// says that a nearer node declared it. The other three describe the node being read and are
// cleared by fold: a declaration was already listed, an important one was already listed, an
// important one exists somewhere in the node's rules.
struct PropertyFlags {
    bool setCloser = false, declaredHere = false, importantSeen = false, importantExists = false;
};
using FlagTable = std::array<PropertyFlags, kPropertyCount>;

// Closes a node: whatever it declared now counts as set closer for all nodes above it. Without
// this step a parent's rules would be judged as if they competed inside the widget's own cascade.
void fold(FlagTable& flags) {
    for (PropertyFlags& f : flags) {
        f.setCloser |= f.declaredHere;
        f.declaredHere = f.importantSeen = f.importantExists = false;
    }
}

// Lists one rule's declarations and marks the losers. It relies on being called from the strongest
// rule down, with importantExists already filled for the node, because each mark depends on what
// was listed before.
void collectDecls(const StyleSheet& sheet, uint16_t first, uint16_t count, bool inheritedOnly, FlagTable& flags,
                  std::vector<CSSInspectDecl>& decls) {
    const std::vector<Declaration>& all = sheet.declarations();
    // The range is cut to the sheet's size, so a rule whose range runs past the end lists just the
    // declarations that exist.
    const size_t end = std::min(all.size(), size_t(first) + count);
    for (size_t i = first; i < end; ++i) {
        const Declaration& d = all[i];
        // The property number indexes the flag table, so a number outside it must be skipped
        // before the lookup.
        if (d.property >= kPropertyCount) continue;
        const PropertyID p = PropertyID(d.property);
        if (inheritedOnly && !inherited(p)) continue;
        CSSInspectDecl decl;
        decl.name = cssPropertyName(p);
        decl.value = cssFormatValue(sheet, p, d.value);
        decl.important = d.important != 0;
        decl.isColor = d.value.kind == ValueKind::Color;
        // The payload is a colour word for colour values alone; other kinds get 0 here and leave
        // isColor unset.
        decl.color = qk::Color(decl.isColor ? d.value.payload : 0);
        PropertyFlags& f = flags[p];
        // A value set on a nearer node beats an inherited one whatever its importance: if the
        // widget sets a colour and its parent sets an important one, the parent's is still marked
        // overridden.
        if (f.setCloser) {
            decl.overridden = 1;
            f.declaredHere = true;
            f.importantSeen |= decl.important != 0;
        } else if (decl.important) {
            // The first important declaration met is the strongest and wins; later important ones
            // find importantSeen set and are marked.
            decl.overridden = f.importantSeen;
            f.importantSeen = f.declaredHere = true;
        } else {
            // A normal declaration loses to a stronger one already listed, and also to an
            // important one in a weaker rule that has not been reached yet, which is why
            // importantExists is gathered beforehand.
            decl.overridden = f.declaredHere || f.importantExists;
            f.declaredHere = true;
        }
        decls.push_back(std::move(decl));
    }
}

// The rules of a node that apply in the state its widget is painted in now:
// those of the other states are left out, as the cascade leaves them.
MatchedRules rulesInCurrentState(const StyleContext& context, const CSSNode& node) {
    MatchedRules all;
    context.matchRules(node, all);
    // A node without a widget has no paint state and is matched as if no state were active.
    const WidgetState state = node.widget != nullptr ? node.widget->cssCurrentPaintState() : WidgetState::None;
    // The table's sibling information is used only when its stamp equals the context's version;
    // for a stale or absent table the mask is 0.
    const StyleTable* table = node.styleTable != nullptr && node.tableStamp == context.version ? node.styleTable : nullptr;
    const uint32_t siblingShared = table != nullptr ? table->siblingSharedStates : 0;
    MatchedRules rules;
    for (const MatchedRule& m : all)
        if (context.ruleMatchesState(m, state, siblingShared)) rules.push_back(m);
    return rules;
}

// The rules of one node from the highest precedence down; inheritedOnly
// keeps only rules with declarations of inherited properties.
void collectNodeRules(const StyleContext& context, const CSSNode& node, bool inheritedOnly, FlagTable& flags,
                      std::vector<CSSInspectRule>& out) {
    // Two passes over the same rules. The first only notes which properties have an important
    // declaration anywhere in the node; the second lists the rules and needs that knowledge from
    // its very first entry.
    const MatchedRules rules = rulesInCurrentState(context, node);
    for (const MatchedRule& m : rules) {
        const StyleSheet* sheet = context.sheetOf(m);
        if (!sheet || m.rule >= sheet->rules().size()) continue;
        const CSSRule& rule = sheet->rules()[m.rule];
        const auto& all = sheet->declarations();
        const size_t end = std::min(all.size(), size_t(rule.firstDeclaration) + rule.declarationCount);
        for (size_t i = rule.firstDeclaration; i < end; ++i)
            if (all[i].important && all[i].property < kPropertyCount &&
                (!inheritedOnly || inherited(PropertyID(all[i].property))))
                flags[all[i].property].importantExists = true;
    }
    // The matches are ordered from weak to strong, so they are walked backwards. The test
    // decrements after comparing, which keeps the unsigned index from wrapping and makes an empty
    // list do nothing.
    for (size_t i = rules.size(); i-- > 0;) {
        const MatchedRule& m = rules[i];
        const StyleSheet* sheet = context.sheetOf(m);
        if (!sheet || m.rule >= sheet->rules().size()) continue;
        const CSSRule& rule = sheet->rules()[m.rule];
        CSSInspectRule entry;
        entry.selector = qk::ImmutableString("<selector>");
        entry.origin = cssOriginName(StyleProviderPriority(m.priority));
        entry.specificity = m.specificity;
        collectDecls(*sheet, rule.firstDeclaration, rule.declarationCount, inheritedOnly, flags, entry.declarations);
        // The widget's own rules are listed even when they hold no declarations; an ancestor's
        // rule is dropped when none of its declarations is inherited.
        if (!inheritedOnly || !entry.declarations.empty()) out.push_back(std::move(entry));
    }
}

// Uses the widget's class name, or a placeholder when the node has a type but no widget. A node
// with neither gives an empty label, to which the id marker may still be added.
qk::ImmutableString ancestorLabel(const CSSNode& node) {
    qk::ImmutableString label;
    if (node.widget)
        label = qk::ImmutableString(node.widget->className());
    else if (node.typeHash != 0)
        label = qk::ImmutableString("(unavailable)");
    if (node.idHash != 0) label = qk::formatImmutable("{}#{}", label, "(unavailable)");
    return label;
}

// Builders of the computed entries.
class ComputedList {
public:
    // Keeps a reference to the caller's vector, so the list must not outlive it. Entries appear in
    // the order of the calls.
    explicit ComputedList(std::vector<CSSComputedEntry>& out) : out(out) {}
    void len(PropertyID p, float v) { push(p, qk::formatImmutable("{}px", v)); }
    // A negative length stands for the keyword: -1 with the word auto prints auto, while 0 prints
    // 0px.
    void lenOrText(PropertyID p, float v, const char* word) {
        push(p, v >= 0 ? qk::formatImmutable("{}px", v) : qk::ImmutableString(word));
    }
    // The sign is tested before the unit, so a negative value prints the word even when percent is
    // set. Otherwise 50 prints as 50% or 50px.
    void size(PropertyID p, float v, bool percent, const char* word) {
        if (v < 0)
            push(p, qk::ImmutableString(word));
        else
            push(p, percent ? qk::formatImmutable("{}%", v) : qk::formatImmutable("{}px", v));
    }
    void keyword(PropertyID p, uint32_t k) { push(p, qk::ImmutableString(cssKeywordName(CSSKeyword(k)))); }
    // The colour is written into the entry that push has just appended, so push must come first.
    void color(PropertyID p, qk::Color c) {
        push(p, cssFormatColor(c));
        out.back().isColor = 1;
        out.back().color = c;
    }
    void num(PropertyID p, double v) { push(p, qk::formatImmutable("{}", v)); }
    void text(PropertyID p, const char* t) { push(p, qk::ImmutableString(t)); }

private:
    void push(PropertyID p, qk::ImmutableString text) {
        CSSComputedEntry e;
        e.name = cssPropertyName(p);
        e.text = std::move(text);
        out.push_back(std::move(e));
    }
    std::vector<CSSComputedEntry>& out;
};

} // namespace

void cssCollectComputed(const ZRWidget& widget, std::vector<CSSComputedEntry>& out) {
    // Clearing comes before the checks, so an early return leaves an empty list and not the values
    // of an earlier call.
    out.clear();
    const CSSNode& node = widget.getCSSNode();
    const StyleContext* context = widget.getStyleContext();
    if (!context || !node.styleTable || node.tableStamp != context->version) return;
    const ComputedStyle* sp = widget.cssCurrentStyle();
    if (!sp) return;
    const ComputedStyle& s = *sp;
    ComputedList l(out);
    l.len(kPaddingTop, s.paddingTop), l.len(kPaddingRight, s.paddingRight);
    l.len(kPaddingBottom, s.paddingBottom), l.len(kPaddingLeft, s.paddingLeft);
    l.len(kMarginTop, s.marginTop), l.len(kMarginRight, s.marginRight);
    l.len(kMarginBottom, s.marginBottom), l.len(kMarginLeft, s.marginLeft);
    l.lenOrText(kMinWidth, s.minWidth, "auto"), l.lenOrText(kMinHeight, s.minHeight, "auto");
    l.lenOrText(kMaxWidth, s.maxWidth, "none"), l.lenOrText(kMaxHeight, s.maxHeight, "none");
    l.lenOrText(kPrefWidth, s.prefWidth, "auto"), l.lenOrText(kPrefHeight, s.prefHeight, "auto");
    l.size(kWidth, s.width, s.widthPercent, "auto"), l.size(kHeight, s.height, s.heightPercent, "auto");
    l.keyword(kBoxSizing, s.boxSizing);
    l.color(kColor, s.color), l.color(kBackgroundColor, s.backgroundColor);
    l.keyword(kBackgroundClip, s.backgroundClip), l.keyword(kBackgroundOrigin, s.backgroundOrigin);
    // Mode 1 means explicit sizes and gives one entry for each axis; any other mode is itself a
    // keyword number and gives a single entry.
    if (s.backgroundSizeMode == 1) {
        l.size(kBackgroundSize, s.backgroundSizeX, s.backgroundSizeXPercent, "auto");
        l.size(kBackgroundSizeY, s.backgroundSizeY, s.backgroundSizeYPercent, "auto");
    } else {
        l.keyword(kBackgroundSize, s.backgroundSizeMode);
    }
    l.num(kOpacity, s.opacity);
    l.color(kIconColor, s.iconColor), l.color(kPlaceholderColor, s.placeholderColor);
    l.len(kBorderTopWidth, s.borderTopWidth), l.len(kBorderRightWidth, s.borderRightWidth);
    l.len(kBorderBottomWidth, s.borderBottomWidth), l.len(kBorderLeftWidth, s.borderLeftWidth);
    l.color(kBorderTopColor, s.borderTopColor), l.color(kBorderRightColor, s.borderRightColor);
    l.color(kBorderBottomColor, s.borderBottomColor), l.color(kBorderLeftColor, s.borderLeftColor);
    l.keyword(kBorderTopStyle, s.borderTopStyle), l.keyword(kBorderRightStyle, s.borderRightStyle);
    l.keyword(kBorderBottomStyle, s.borderBottomStyle), l.keyword(kBorderLeftStyle, s.borderLeftStyle);
    l.color(kCaretColor, s.caretColor);
    l.size(kBorderTopLeftRadius, s.borderTopLeftRadius, s.borderTopLeftRadiusPercent, "0");
    l.size(kBorderTopRightRadius, s.borderTopRightRadius, s.borderTopRightRadiusPercent, "0");
    l.size(kBorderBottomRightRadius, s.borderBottomRightRadius, s.borderBottomRightRadiusPercent, "0");
    l.size(kBorderBottomLeftRadius, s.borderBottomLeftRadius, s.borderBottomLeftRadiusPercent, "0");
    l.len(kOutlineWidth, s.outlineWidth), l.color(kOutlineColor, s.outlineColor);
    l.keyword(kOutlineStyle, s.outlineStyle), l.len(kOutlineOffset, s.outlineOffset);
    l.len(kRowGap, s.rowGap), l.len(kColumnGap, s.columnGap);
    // The size is packed from bit 11 upwards in quarter pixels: a stored 56 gives 56 * 0.25 =
    // 14px.
    l.len(kFontSize, float((s.fontSpec & kFontSizeBits) >> 11) * 0.25f);
    l.num(kFontWeight, FontSpec::fontWeightToValue(FontWeight(s.fontSpec & kFontWeightBits)));
    l.text(kFontStyle, ((s.fontSpec & kFontStyleBits) >> 5) == 1 ? "normal" : "italic");
    l.keyword(kTextAlign, s.textAlign), l.len(kTextIndent, s.textIndent), l.keyword(kPosition, s.position);
    l.size(kTop, s.top, s.topPercent, "0"), l.size(kLeft, s.left, s.leftPercent, "0");
    l.size(kRight, s.right, s.rightPercent, "0"), l.size(kBottom, s.bottom, s.bottomPercent, "0");
    l.keyword(kOverflow, s.overflow);
    l.num(kZIndex, s.zIndex);
}

void cssCollectMatchedRules(const ZRWidget& widget, std::vector<CSSInspectRule>& out) {
    out.clear();
    const StyleContext* context = widget.getStyleContext();
    if (!context) return;
    FlagTable flags{};
    // One table serves the widget and all its ancestors, since an ancestor's declaration can lose
    // to any node below it.
    const CSSNode& node = widget.getCSSNode();
    collectNodeRules(*context, node, false, flags, out);
    fold(flags);
    for (const CSSNode* n = node.parent; n; n = n->parent) {
        // An ancestor may carry its own style context; its rules must be matched there, and the
        // widget's context serves when it has none.
        const StyleContext* own = n->styleContext ? n->styleContext : context;
        std::vector<CSSInspectRule> rules;
        collectNodeRules(*own, *n, true, flags, rules);
        fold(flags);
        if (rules.empty()) continue;
        const qk::ImmutableString label = ancestorLabel(*n);
        for (CSSInspectRule& r : rules) {
            r.inheritedFrom = label;
            out.push_back(std::move(r));
        }
    }
}

// Builds text such as Button .primary :hover, with an id marker straight after the class name when
// the node has an id.
qk::ImmutableString cssFormatWidgetIdentity(const ZRWidget& widget) {
    std::string text(widget.className() ? widget.className() : "");
    if (widget.getCSSNode().idHash != 0) text += "#(unavailable)";
    const std::string_view classes = widget.getCSSClassString().view();
    for (size_t at = 0; at < classes.size();) {
        // A missing space makes find return npos, which min turns into the end of the string.
        // Repeated spaces give an empty piece that is skipped: a, two spaces and b yield .a and .b
        // only.
        const size_t end = std::min(classes.find(' ', at), classes.size());
        if (end > at) {
            text += " .";
            text += classes.substr(at, end - at);
        }
        at = end + 1;
    }
    for (const std::string_view name : statePseudoClassNames(uint32_t(cssNodeWidgetState(widget.getCSSNode())))) {
        text += " :";
        text += name;
    }
    return qk::ImmutableString(std::string_view(text));
}

} // namespace zr::css
