/*
 * Turns transform, filter and related declarations into flat component values instead of keeping
 * the function list as written. Each parser reads tokens up to the end of the value, gathers
 * results in locals, and adds declarations once the value has been read, so a rejected or deferred
 * value leaves nothing half set. Filter functions and shadows go into lists in the sheet, and the
 * declarations carry the index of the list. Loops that may meet unknown tokens take at least one
 * token per turn, which is what makes them end.
 */
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/parse_helpers.h"

#include <cmath>

// transform with its seven component slots, transform-origin, filter,
// backdrop-filter and will-change.

namespace zr::css {

namespace {

constexpr size_t kMaxFilterEntries = 255;
constexpr float kRadToDeg = 57.295776f;

// Slots of the transform value, in the order they are stored.
enum TransformSlot { kRotation, kTx, kTy, kSx, kSy, kKx, kKy };
constexpr PropertyID kTransformIds[7] = {kTransform, kTranslateX, kTranslateY, kScaleX,
                                         kScaleY,    kSkewX,      kSkewY};

} // namespace

// Splits a 2D matrix into rotation, scale, skew and translation. For matrix(0, 2, -2, 0, 10, 0)
// the determinant is 4 and the first column has length 2, with direction (0, 1); k is 0 and the
// rest of the second column has length 2. That gives a rotation of 90 degrees, both scales 2, no
// skew and a shift of 10px.
void CSSParser::parseMatrix(CSSValue (&slots)[7]) {
    // Starts as the identity, so an argument that is missing or no number keeps its identity
    // value.
    float m[6] = {1, 0, 0, 1, 0, 0};
    for (float& value : m) {
        if (isNumberLike(peek())) {
            // A sign can arrive as a token of its own, apart from its number.
            value = next().number;
        } else if (peekIs(TokenType::Minus)) {
            next();
            if (isNumberLike(peek())) value = -next().number;
        }
        if (peekIs(TokenType::Comma)) next();
    }
    const float a = m[0], b = m[1], c = m[2], d = m[3];
    const float det = a * d - b * c;
    // A singular matrix leaves the slots as earlier functions set them; the caller still skips the
    // arguments and reads on.
    if (det == 0) {
        error("matrix() is singular (determinant 0)");
        return;
    }
    const float s = std::sqrt(a * a + b * b);
    float an = a, bn = b;
    if (s != 0) {
        an = a / s;
        bn = b / s;
    }
    // k is the part of the second column that lies along the first; what remains after taking it
    // away is at right angles, and its length is the y scale.
    const float k = an * c + bn * d;
    const float rx = c - k * an, ry = d - k * bn;
    const float t = std::sqrt(rx * rx + ry * ry);
    // A negative determinant means a mirror. It is put into the x scale, and the direction is
    // turned round to match: matrix(-1, 0, 0, 1, 0, 0) gives x scale -1 with rotation 0, not a
    // half turn.
    const float rotation = det < 0 ? std::atan2(-bn, -an) : std::atan2(bn, an);
    slots[kRotation] = CSSValue::number(rotation * kRadToDeg);
    slots[kSx] = CSSValue::number(det < 0 ? -s : s);
    slots[kSy] = CSSValue::number(t);
    slots[kKx] = CSSValue::number(std::atan(t != 0 ? k / t : k) * kRadToDeg);
    slots[kKy] = CSSValue::number(0);
    slots[kTx] = CSSValue::number(m[4], kUnitPx);
    slots[kTy] = CSSValue::number(m[5], kUnitPx);
}

// Each function writes its own slots, so a repeated function replaces the earlier value rather
// than adding to it: translateX(10px) translateX(5px) ends at 5px. The order of different
// functions is not kept.
bool CSSParser::parseTransform() {
    if (peek().isIdent("none")) next();
    CSSValue slots[7] = {CSSValue::number(0),
                         CSSValue::number(0, kUnitPercent),
                         CSSValue::number(0, kUnitPercent),
                         CSSValue::number(1),
                         CSSValue::number(1),
                         CSSValue::number(0),
                         CSSValue::number(0)};
    auto number = [this](float fallback) {
        float v = fallback;
        if (isNumberLike(peek())) v = next().number;
        if (peekIs(TokenType::Comma)) next();
        return v;
    };
    auto angle = [this]() {
        float v = 0;
        if (isNumberLike(peek())) v = angleToDegrees(next());
        if (peekIs(TokenType::Comma)) next();
        return v;
    };
    auto value = [this]() {
        const CSSValue v = parseValue();
        if (peekIs(TokenType::Comma)) next();
        return v;
    };
    auto setIfValid = [&](TransformSlot slot, const CSSValue& v) {
        if (v.valid()) slots[slot] = v;
    };
    while (!peek().isValueEnd()) {
        // A copy, because next() moves the tokenizer on while the name is still needed.
        const Token t = peek();
        if (t.isFunction("rotate")) {
            next();
            // The turn ends here without skipFunctionBody(), so parseFunctionValue has to read
            // through the closing parenthesis.
            slots[kRotation] = parseFunctionValue(t.view());
            continue;
        }
        bool known = true;
        if (t.isFunction("translate")) {
            next();
            setIfValid(kTx, value());
            // translate(10px) sets y to 0px, which also replaces a y shift from an earlier
            // function.
            setIfValid(kTy, (peekIs(TokenType::RightParen) || peekIs(TokenType::Eof))
                                ? CSSValue::integer(0, kUnitPx)
                                : value());
        } else if (t.isFunction("translatex")) {
            next();
            setIfValid(kTx, value());
        } else if (t.isFunction("translatey")) {
            next();
            setIfValid(kTy, value());
        } else if (t.isFunction("scale")) {
            next();
            const float x = number(1);
            slots[kSx] = CSSValue::number(x);
            // x is the fallback, so scale(2) gives 2 and 2, while scale(2, 3) gives 2 and 3.
            slots[kSy] = CSSValue::number(number(x));
        } else if (t.isFunction("scalex")) {
            next();
            slots[kSx] = CSSValue::number(number(1));
        } else if (t.isFunction("scaley")) {
            next();
            slots[kSy] = CSSValue::number(number(1));
        } else if (t.isFunction("skew")) {
            next();
            slots[kKx] = CSSValue::number(angle());
            slots[kKy] = CSSValue::number(angle());
        } else if (t.isFunction("skewx")) {
            next();
            slots[kKx] = CSSValue::number(angle());
        } else if (t.isFunction("skewy")) {
            next();
            slots[kKy] = CSSValue::number(angle());
        } else if (t.isFunction("rotatez")) {
            next();
            slots[kRotation] = CSSValue::number(angle());
        } else if (t.isFunction("matrix")) {
            next();
            parseMatrix(slots);
        } else {
            known = false;
        }
        if (known) {
            // Drops surplus arguments, which would otherwise be read as values of the list itself.
            skipFunctionBody();
            continue;
        }
        const uint32_t before = tok_.consumedCount();
        const CSSValue v = parseValue();
        // A valid value outside the known functions goes to the rotation slot.
        if (v.valid()) slots[kRotation] = v;
        // parseValue may take nothing; dropping a token then keeps the loop moving.
        if (tok_.consumedCount() == before) next();
    }
    // All seven are added even when unset, so this declaration overrides every component of a
    // weaker one, and "none" resets them all.
    for (int i = 0; i < 7; ++i)
        addDecl(kTransformIds[i], slots[i]);
    return finishDeclaration();
}

bool CSSParser::parseTransformOrigin() {
    if (consumeInherit()) {
        addDecl(kTransformOriginX, CSSValue::inherit());
        addDecl(kTransformOriginY, CSSValue::inherit());
        return finishDeclaration();
    }
    auto component = [this]() {
        static constexpr struct {
            const char* name;
            float percent;
        } kWords[] = {{"top", 0}, {"left", 0}, {"right", 100}, {"bottom", 100}, {"center", 50}};
        for (const auto& w : kWords)
            if (peek().isIdent(w.name)) {
                next();
                // Words become percentages, for example "center" 50%, so later stages see no
                // keywords for them.
                return CSSValue::number(w.percent, kUnitPercent);
            }
        return parseValue();
    };
    // Besides plain numbers this lets through values that are settled later, such as var() and
    // calc().
    auto accepted = [](const CSSValue& v) {
        return v.isNumeric() || v.kind == ValueKind::Inherit || v.kind == ValueKind::VarRef ||
               v.kind == ValueKind::Calc || v.isKeyword(kKwInitial) || v.isKeyword(kKwUnset);
    };
    const CSSValue x = component();
    // A lone value leaves y at the centre: "10px" means 10px 50%.
    const CSSValue y = peek().isValueEnd() ? CSSValue::number(50, kUnitPercent) : component();
    // Both are checked before either is added, so a bad y does not leave a new x behind.
    if (!accepted(x) || !accepted(y)) {
        error("transform-origin expects a length, percentage or keyword");
        skipToSemicolonOrBrace();
        return false;
    }
    addDecl(kTransformOriginX, x);
    addDecl(kTransformOriginY, y);
    return finishDeclaration();
}

// Splits the value three ways: one blur radius, where the last blur() wins, a list of amount
// functions in written order, and a list of shadows. The order between the three groups is not
// kept.
bool CSSParser::parseFilter() {
    float blur = 0;
    qk::SmallVector<FilterSpec, 4> functions;
    qk::SmallVector<ShadowSpec, 2> shadows;
    static constexpr struct {
        const char* name;
        FilterFunction function;
    } kAmountFunctions[] = {{"brightness", kFilterBrightness}, {"contrast", kFilterContrast},
                            {"grayscale", kFilterGrayscale},   {"greyscale", kFilterGrayscale},
                            {"invert", kFilterInvert},         {"opacity", kFilterOpacity},
                            {"saturate", kFilterSaturate},     {"sepia", kFilterSepia}};
    if (peek().isIdent("none")) {
        next();
    } else {
        while (!peek().isValueEnd()) {
            const Token t = next();
            if (t.kind != TokenType::Function) continue;
            if (t.isFunction("blur")) {
                if (isNumberLike(peek())) blur = next().number;
            } else if (t.isFunction("hue-rotate")) {
                const float degrees = isNumberLike(peek()) ? angleToDegrees(next()) : 0.0f;
                // Entries past the cap are still parsed but not stored, so the tokens after them
                // are read correctly.
                if (functions.size() < kMaxFilterEntries) functions.push_back({kFilterHueRotate, degrees});
            } else if (t.isFunction("drop-shadow")) {
                // Lengths fill x, y and blur in that order and further ones are ignored; the
                // colour may stand anywhere. drop-shadow(2px 4px 6px red) gives offsets 2 and 4
                // and blur 6.
                float lengths[3] = {};
                int count = 0;
                ShadowSpec shadow;
                while (!peekIs(TokenType::RightParen) && !peekIs(TokenType::Eof)) {
                    if (isNumberLike(peek())) {
                        const float n = next().number;
                        if (count < 3) lengths[count++] = n;
                        continue;
                    }
                    const uint32_t before = tok_.consumedCount();
                    const CSSValue raw = parseValue();
                    const CSSValue v = resolveVarEager(raw);
                    // The whole declaration waits, under all three properties. Nothing has been
                    // put into the sheet yet, so the partial results just go away.
                    if (waitsForVariable(raw, v))
                        return deferDeclaration({kFilter, kFilterFunctions, kFilterDropShadow});
                    if (v.kind == ValueKind::Color) shadow.color = v.payload;
                    if (tok_.consumedCount() == before) next();
                }
                shadow.offsetX = roundToInt16(lengths[0]);
                shadow.offsetY = roundToInt16(lengths[1]);
                shadow.blur = lengths[2] > 0 ? roundToInt16(lengths[2]) : int16_t(0);
                if (shadows.size() < kMaxFilterEntries) shadows.push_back(shadow);
            } else {
                for (const auto& f : kAmountFunctions) {
                    if (!t.isFunction(f.name)) continue;
                    // An empty function means 1; a percentage is scaled to the same range, so 50%
                    // becomes 0.5.
                    float amount = 1;
                    if (isNumberLike(peek()))
                        amount = next().number;
                    else if (peekIs(TokenType::Percentage))
                        amount = next().number / 100.0f;
                    if (functions.size() < kMaxFilterEntries) functions.push_back({f.function, amount});
                    break;
                }
            }
            skipFunctionBody();
        }
    }
    // "none" arrives here with radius 0 and two empty lists, and so replaces all three parts of a
    // weaker filter.
    addDecl(kFilter, CSSValue::number(blur));
    addDecl(kFilterFunctions, CSSValue::integer(sheet_.addFilterList({functions.data(), functions.size()})));
    addDecl(kFilterDropShadow, CSSValue::integer(sheet_.addShadowList({shadows.data(), shadows.size()})));
    return finishDeclaration();
}

// Only blur() counts here; other functions are skipped whole, and "none" leaves radius 0. A
// negative radius becomes 0.
bool CSSParser::parseBackdropFilter() {
    float radius = 0;
    while (!peek().isValueEnd()) {
        const Token t = next();
        if (t.kind != TokenType::Function) continue;
        if (t.isFunction("blur") && isNumberLike(peek())) radius = next().number;
        skipFunctionBody();
    }
    addDecl(kBackdropFilter, CSSValue::number(std::max(radius, 0.0f)));
    return finishDeclaration();
}

// The result is one yes or no for the whole list: a single known name is enough, and unknown names
// are ignored.
bool CSSParser::parseWillChange() {
    bool hinted = false;
    while (!peek().isValueEnd()) {
        const Token t = next();
        hinted |= t.isIdent("opacity") || t.isIdent("transform") || t.isIdent("filter") ||
                  t.isIdent("backdrop-filter");
    }
    addDecl(kWillChange, CSSValue::number(hinted ? 1.0f : 0.0f));
    return finishDeclaration();
}

} // namespace zr::css
