/*
 * Turns CSS text into a StyleSheet in one call and gives tests short ways to query it and to build
 * expected values. The parse helpers nest: declValue builds a block, parseBlock wraps it in a
 * rule, and parseSheet runs the parser.
 */
#pragma once

#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_sheet.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zr::css::test {

inline std::unique_ptr<StyleSheet> parseSheet(std::string_view text, StyleContext* context = nullptr,
                                              ImportResolver resolver = nullptr, void* userData = nullptr,
                                              CSSParseInfo* info = nullptr) {
    auto sheet = std::make_unique<StyleSheet>();
    // The success flag is dropped on purpose of brevity for callers, who look at the sheet's
    // errors instead.
    CSSParser::parse(text, *sheet, context, resolver, userData, false, info);
    return sheet;
}

// A sheet holding one rule "x { body }".
inline std::unique_ptr<StyleSheet> parseBlock(std::string_view body) {
    return parseSheet("x{" + std::string(body) + "}");
}

// The value of the last declaration of a property, or the invalid value.
inline CSSValue valueOf(const StyleSheet& sheet, PropertyID id) {
    CSSValue found;
    // There is no early exit, so a later declaration overrides an earlier one. Rules and
    // importance play no part.
    for (const Declaration& d : sheet.declarations())
        if (d.property == id) found = d.value;
    return found;
}

inline bool declares(const StyleSheet& sheet, PropertyID id) {
    for (const Declaration& d : sheet.declarations())
        if (d.property == id) return true;
    return false;
}

// The value a single declaration gives its property.
inline CSSValue declValue(std::string_view property, std::string_view value, PropertyID id) {
    // The sheet dies on return. A value that refers to a table in its sheet, such as a var()
    // fallback, needs parseBlock and a sheet kept by the caller.
    return valueOf(*parseBlock(std::string(property) + ":" + std::string(value)), id);
}

inline std::vector<std::string> errorMessages(const StyleSheet& sheet) {
    std::vector<std::string> out;
    for (const CSSParseError& e : sheet.errors())
        out.push_back(e.message.toString());
    return out;
}

inline bool hasError(const StyleSheet& sheet, std::string_view message) {
    // The whole message must match, not just a part of it.
    for (const CSSParseError& e : sheet.errors())
        if (e.message.view() == message) return true;
    return false;
}

constexpr uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // Red sits in the lowest byte, so rgba(1, 2, 3) is 0xFF030201. The casts come before the
    // shifts because 255 << 24 would overflow a signed int.
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

inline CSSValue px(int v) {
    return CSSValue::integer(v, kUnitPx);
}
inline CSSValue pxf(float v) {
    return CSSValue::number(v, kUnitPx);
}
inline CSSValue pct(float v) {
    return CSSValue::number(v, kUnitPercent);
}
inline CSSValue kw(CSSKeyword k) {
    return CSSValue::keyword(k);
}

} // namespace zr::css::test
