#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/parse_helpers.h"

#include <cmath>

// Box and text shadows, background-position and background-size: grammars
// that read the whole declaration value and finish it themselves.

namespace zr::css {

namespace {

int16_t blurRadius(float v) {
    if (!(v > 0)) return 0;
    const float r = std::floor(v + 0.5f);
    return r > 32767.0f ? int16_t(32767) : int16_t(r);
}

} // namespace

bool CSSParser::parseShadowList(bool box) {
    const PropertyID id = box ? kBoxShadow : kTextShadow;
    const size_t maxLengths = box ? 4 : 3;
    if (box && peek().isIdent("none")) {
        next();
        addDecl(id, CSSValue::integer(kNoIndex));
        return finishDeclaration();
    }
    qk::SmallVector<ShadowSpec, 8> layers;
    while (!peek().isValueEnd()) {
        float lengths[4] = {};
        size_t count = 0;
        ShadowSpec layer;
        auto addLength = [&](float v) {
            if (count < maxLengths) lengths[count] = v;
            ++count;
        };
        for (;;) {
            const Token t = peek();
            if (t.isValueEnd() || t.kind == TokenType::Comma) break;
            if (box && t.isIdent("inset")) {
                next();
                layer.inset = 1;
                continue;
            }
            switch (t.kind) {
            case TokenType::Hash:
            case TokenType::AtKeyword:
            case TokenType::Function:
            case TokenType::Number:
            case TokenType::Dimension:
            case TokenType::Ident: {
                const CSSValue raw = parseValue();
                const CSSValue v = resolveVarEager(raw);
                const bool lengthToken = t.kind == TokenType::Number || t.kind == TokenType::Dimension;
                if (!lengthToken && t.kind != TokenType::Ident && waitsForVariable(raw, v))
                    return deferDeclaration({id});
                if (v.kind == ValueKind::Color) {
                    layer.color = v.payload;
                    layer.currentColor = 0;
                } else if (!box && v.isKeyword(kKwCurrentColor)) {
                    layer.currentColor = 1;
                } else if (lengthToken) {
                    addLength(v.isNumeric() ? v.numeric() : 0);
                } else if (t.kind != TokenType::Ident && v.isNumeric()) {
                    addLength(v.numeric());
                } else if (t.kind != TokenType::Ident && v.kind == ValueKind::Calc) {
                    error(box ? "calc() is not supported in a box-shadow length"
                              : "calc() is not supported in a text-shadow length");
                    addLength(0);
                }
                break;
            }
            default:
                next();
                break;
            }
        }
        if (count >= 2) {
            layer.offsetX = roundToInt16(lengths[0]);
            layer.offsetY = roundToInt16(lengths[1]);
            layer.blur = blurRadius(lengths[2]);
            layer.spread = box ? roundToInt16(lengths[3]) : int16_t(0);
            if (!box) layer.inset = 0;
            layers.push_back(layer);
        }
        if (!peekIs(TokenType::Comma)) break;
        next();
    }
    addDecl(id, CSSValue::integer(sheet_.addShadowList({layers.data(), layers.size()})));
    return finishDeclaration();
}

bool CSSParser::parseBackgroundPosition() {
    enum Axis { kEither, kHorizontal, kVertical };
    struct Component {
        bool accepted = false;
        CSSValue value;
        Axis axis = kEither;
    };
    bool deferred = false;
    auto read = [&]() {
        Component c;
        const Token t = peek();
        if (t.kind == TokenType::Number || t.kind == TokenType::Percentage ||
            t.kind == TokenType::Dimension || t.kind == TokenType::Function) {
            const CSSValue raw = parseValue();
            const CSSValue v = resolveVarEager(raw);
            if (waitsForVariable(raw, v)) {
                deferred = true;
            } else if (v.isNumeric()) {
                c.accepted = true;
                const uint8_t unit = v.unit == kUnitNone ? uint8_t(kUnitPx) : v.unit;
                c.value = CSSValue::number(v.numeric(), unit);
            }
            return c;
        }
        static constexpr struct {
            const char* name;
            float percent;
            Axis axis;
        } kWords[] = {{"left", 0, kHorizontal},
                      {"right", 100, kHorizontal},
                      {"top", 0, kVertical},
                      {"bottom", 100, kVertical},
                      {"center", 50, kEither}};
        for (const auto& w : kWords)
            if (t.isIdent(w.name)) {
                next();
                c = {true, CSSValue::number(w.percent, kUnitPercent), w.axis};
                break;
            }
        return c;
    };
    Component first, second;
    if (!peek().isValueEnd()) {
        first = read();
        if (first.accepted && !deferred && !peek().isValueEnd()) second = read();
    }
    if (deferred) return deferDeclaration({kBackgroundPositionX, kBackgroundPositionY});
    const CSSValue center = CSSValue::number(50, kUnitPercent);
    bool added = false;
    if (first.accepted && second.accepted) {
        if (second.axis == kHorizontal || first.axis == kVertical) std::swap(first, second);
        addDecl(kBackgroundPositionX, first.value);
        addDecl(kBackgroundPositionY, second.value);
        added = true;
    } else if (first.accepted) {
        const bool vertical = first.axis == kVertical;
        addDecl(kBackgroundPositionX, vertical ? center : first.value);
        addDecl(kBackgroundPositionY, vertical ? first.value : center);
        added = true;
    }
    finishDeclaration();
    return added;
}

bool CSSParser::parseBackgroundSize() {
    if (peek().isIdent("contain") || peek().isIdent("cover")) {
        addDecl(kBackgroundSize, CSSValue::keyword(next().isIdent("contain") ? kKwContain : kKwCover));
        return finishDeclaration();
    }
    const CSSValue autoValue = CSSValue::keyword(kKwAuto);
    auto read = [&]() {
        const Token t = peek();
        if (t.kind == TokenType::Number || t.kind == TokenType::Percentage ||
            t.kind == TokenType::Dimension || t.kind == TokenType::Function) {
            const CSSValue v = parseValue();
            return v.isNumeric() ? CSSValue::number(v.numeric(), v.unit) : autoValue;
        }
        next();
        return autoValue;
    };
    CSSValue width = autoValue, height = autoValue;
    if (!peek().isValueEnd()) {
        width = read();
        if (!peek().isValueEnd()) height = read();
    }
    addDecl(kBackgroundSize, width);
    addDecl(kBackgroundSizeY, height);
    return finishDeclaration();
}

} // namespace zr::css
