/*
 * Expands the border, outline, rule, scroll-fade and text-decoration shorthands into their
 * longhand declarations. The methods share one pattern: inherit is handled first, then
 * readShorthandSlot delivers one value at a time, and the kind of that value decides which part it
 * fills. A slot may defer or drop the whole declaration, so no longhand is added before the last
 * slot has been read.
 */
#include "zr/styling/css/css_parser.h"

// Shorthands of a line's width, style and colour (border and its sides,
// outline, the column and row rules), scroll-fade and text-decoration.

namespace zr::css {

namespace {

struct LineGroup {
    PropertyID width, style, color;
};

struct LineShorthand {
    const char* name;
    // Only the first groupCount entries are filled.
    LineGroup groups[4];
    uint8_t groupCount;
    // Written by property (all widths, all styles, all colours) instead of by
    // group.
    bool byProperty;
    // Rules write the style none when none is given; borders write nothing.
    bool styleAlways;
};

constexpr LineGroup kTop{kBorderTopWidth, kBorderTopStyle, kBorderTopColor};
constexpr LineGroup kRightSide{kBorderRightWidth, kBorderRightStyle, kBorderRightColor};
constexpr LineGroup kBottomSide{kBorderBottomWidth, kBorderBottomStyle, kBorderBottomColor};
constexpr LineGroup kLeftSide{kBorderLeftWidth, kBorderLeftStyle, kBorderLeftColor};
constexpr LineGroup kColumnRule{kColumnRuleWidth, kColumnRuleStyle, kColumnRuleColor};
constexpr LineGroup kRowRule{kRowRuleWidth, kRowRuleStyle, kRowRuleColor};

constexpr LineShorthand kLineShorthands[] = {
    {"border", {kTop, kRightSide, kBottomSide, kLeftSide}, 4, true, false},
    {"border-top", {kTop}, 1, false, false},
    {"border-right", {kRightSide}, 1, false, false},
    {"border-bottom", {kBottomSide}, 1, false, false},
    {"border-left", {kLeftSide}, 1, false, false},
    {"outline", {{kOutlineWidth, kOutlineStyle, kOutlineColor}}, 1, false, false},
    {"column-rule", {kColumnRule}, 1, false, true},
    {"row-rule", {kRowRule}, 1, false, true},
    {"gap-rule", {kColumnRule, kRowRule}, 2, false, true},
};

// none and hidden are not listed, so parseTextDecoration takes none as the line and not as the
// style.
bool isLineStyleKeyword(const CSSValue& v) {
    return v.isKeyword(kKwSolid) || v.isKeyword(kKwDashed) || v.isKeyword(kKwDotted) ||
           v.isKeyword(kKwDouble) || v.isKeyword(kKwZigzag);
}

} // namespace

// Value means that value holds a resolved result. Done means the whole declaration has been
// deferred or dropped, and the caller must return result at once. Skip means nothing was consumed;
// callers then go on to their next slot, and their slot counters keep that from looping forever.
CSSParser::SlotRead CSSParser::readShorthandSlot(CSSValue& value, std::span<const PropertyID> deferIds,
                                                 bool& result) {
    const uint32_t before = tok_.consumedCount();
    const CSSValue raw = parseValue();
    const CSSValue resolved = resolveVarEager(raw);
    if (resolved.valid()) {
        value = resolved;
        return SlotRead::Value;
    }
    // A value that cannot be resolved yet defers the declaration for every longhand in deferIds,
    // since it is not known which of them the value would fill.
    if (raw.isDeferred() || resolved.isDeferred() || raw.kind == ValueKind::VarRef) {
        result = deferDeclaration(deferIds);
        return SlotRead::Done;
    }
    if (tok_.consumedCount() == before) return SlotRead::Skip;
    result = dropDeclaration();
    return SlotRead::Done;
}

// A name that matches no row is handled as border, the first one.
bool CSSParser::parseLineShorthand(std::string_view name) {
    const LineShorthand* shorthand = &kLineShorthands[0];
    for (const LineShorthand& s : kLineShorthands)
        if (equalsIgnoreCase(name, s.name)) shorthand = &s;
    lineWidthKeywords_ = true;

    // Twelve entries hold the largest case, border with four groups of three. For border the four
    // widths come first, then the four styles, then the four colours; other shorthands go group by
    // group.
    qk::SmallVector<PropertyID, 12> order;
    auto collect = [&](auto member) {
        for (uint8_t g = 0; g < shorthand->groupCount; ++g)
            order.push_back(shorthand->groups[g].*member);
    };
    if (shorthand->byProperty) {
        collect(&LineGroup::width);
        collect(&LineGroup::style);
        collect(&LineGroup::color);
    } else {
        for (uint8_t g = 0; g < shorthand->groupCount; ++g) {
            order.push_back(shorthand->groups[g].width);
            order.push_back(shorthand->groups[g].style);
            order.push_back(shorthand->groups[g].color);
        }
    }
    if (consumeInherit()) {
        for (PropertyID id : order)
            addDecl(id, CSSValue::inherit());
        return finishDeclaration();
    }

    CSSValue width, style, color;
    bool hasWidth = false, hasStyle = false, hasColor = false;
    // Up to three values in any order; a later value of the same kind replaces the earlier one.
    for (int slot = 0; slot < 3 && !peek().isValueEnd(); ++slot) {
        CSSValue v;
        bool result = false;
        const SlotRead read = readShorthandSlot(v, {order.data(), order.size()}, result);
        if (read == SlotRead::Done) return result;
        if (read == SlotRead::Skip) continue;
        // currentcolor is a keyword but names a colour: as a style it would
        // leave the line undrawn.
        if (v.kind == ValueKind::Color || v.isKeyword(kKwCurrentColor)) {
            color = v;
            hasColor = true;
        } else if (v.kind == ValueKind::Keyword) {
            style = v;
            hasStyle = true;
        } else {
            width = v;
            hasWidth = true;
        }
    }
    const CSSValue zero = CSSValue::integer(0, kUnitPx);
    // none and hidden force the width to zero even when one was written, so "2px none" gives 0px.
    // Without a written width, "solid" gives 3px and "red" alone gives 0px.
    if (hasStyle && (style.isKeyword(kKwNone) || style.isKeyword(kKwHidden)))
        width = zero;
    else if (!hasWidth)
        width = hasStyle ? CSSValue::integer(3, kUnitPx) : zero;
    // For "2px red" a border leaves the style longhands undeclared, while a rule shorthand
    // declares them as none.
    const bool writeStyle = hasStyle || shorthand->styleAlways;
    if (!hasStyle) style = CSSValue::keyword(kKwNone);
    if (!hasColor) color = CSSValue::keyword(kKwCurrentColor);
    // Each id is classified by comparing it with the groups, which works for both write orders;
    // what is neither style nor width is a colour.
    for (PropertyID id : order) {
        bool isStyle = false, isWidth = false;
        for (uint8_t g = 0; g < shorthand->groupCount; ++g) {
            isStyle |= shorthand->groups[g].style == id;
            isWidth |= shorthand->groups[g].width == id;
        }
        if (isStyle) {
            if (writeStyle) addDecl(id, style);
        } else {
            addDecl(id, isWidth ? width : color);
        }
    }
    return finishDeclaration();
}

// Parts that are left out add no declaration, unlike text-decoration, which resets them.
bool CSSParser::parseScrollFade() {
    static constexpr PropertyID kScrollFadeIds[] = {kScrollFadeSize, kScrollFadeColor};
    if (consumeInherit()) {
        addDecl(kScrollFadeSize, CSSValue::inherit());
        addDecl(kScrollFadeColor, CSSValue::inherit());
        return finishDeclaration();
    }
    if (peek().isValueEnd()) return finishDeclaration();
    CSSValue size, color;
    bool hasSize = false, hasColor = false, sizeWritten = false;
    for (int slot = 0; slot < 2 && !peek().isValueEnd(); ++slot) {
        CSSValue v;
        bool result = false;
        const SlotRead read = readShorthandSlot(v, kScrollFadeIds, result);
        if (read == SlotRead::Done) return result;
        if (read == SlotRead::Skip) continue;
        if (v.kind == ValueKind::Color) {
            color = v;
            hasColor = true;
            continue;
        }
        if (v.isKeyword(kKwNone)) v = CSSValue::number(0);
        // A size in the first slot is held back, and one in the second is declared directly and
        // takes precedence: "10px 20px" declares only 20px, while "10px red" declares 10px after
        // the loop.
        if (slot == 0) {
            size = v;
            hasSize = true;
        } else {
            addDecl(kScrollFadeSize, v);
            sizeWritten = true;
        }
    }
    if (hasSize && !sizeWritten) addDecl(kScrollFadeSize, size);
    if (hasColor) addDecl(kScrollFadeColor, color);
    return finishDeclaration();
}

bool CSSParser::parseTextDecoration() {
    static constexpr PropertyID kIds[] = {kTextDecorationLine, kTextDecorationStyle, kTextDecorationColor,
                                          kTextDecorationThickness};
    if (consumeInherit()) {
        for (PropertyID id : kIds)
            addDecl(id, CSSValue::inherit());
        return finishDeclaration();
    }
    // These defaults are declared for parts that are not written, so "underline" alone also sets
    // the style to solid and the colour to currentcolor.
    CSSValue line = CSSValue::keyword(kKwNone), style = CSSValue::keyword(kKwSolid),
             color = CSSValue::keyword(kKwCurrentColor);
    for (int slot = 0; slot < 3 && !peek().isValueEnd(); ++slot) {
        CSSValue v;
        bool result = false;
        const SlotRead read = readShorthandSlot(v, kIds, result);
        if (read == SlotRead::Done) return result;
        if (read == SlotRead::Skip) continue;
        // currentcolor is a keyword but names a colour, not a line.
        if (v.kind == ValueKind::Color || v.isKeyword(kKwCurrentColor))
            color = v;
        else if (isLineStyleKeyword(v))
            style = v;
        else if (v.kind == ValueKind::Keyword)
            line = v;
    }
    addDecl(kTextDecorationLine, line);
    addDecl(kTextDecorationStyle, style);
    addDecl(kTextDecorationColor, color);
    // No slot fills the thickness; the shorthand resets it to 0 each time.
    addDecl(kTextDecorationThickness, CSSValue::number(0));
    return finishDeclaration();
}

} // namespace zr::css
