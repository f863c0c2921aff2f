/*
 * Turns easing text into the easing fields of transition and animation specs, and matches names
 * and parsed values against the words these properties reserve. The templates hold the logic once
 * for both spec types, and the public overloads only pick the type. The argument parsers expect
 * the function name and opening parenthesis to be consumed already, and write to the spec only
 * once the required numbers are read. For parsed values, matchIdentValue is the common base of
 * transitionPropertyName and isReservedAnimationNameValue.
 */
#include "zr/styling/css/easing_keywords.h"

#include "qk/math/saturate.h"
#include "zr/styling/css/parse_helpers.h"

#include <cmath>

namespace zr::css {

// The number in each row must equal the count of ids after it. Names are compared whole, so
// "border" can't catch "border-color" and the row order doesn't affect the lookup.
const TransitionShorthand kTransitionShorthands[9] = {
    {"border-radius",
     4,
     {kBorderTopLeftRadius, kBorderTopRightRadius, kBorderBottomRightRadius, kBorderBottomLeftRadius}},
    {"border-color", 4, {kBorderTopColor, kBorderRightColor, kBorderBottomColor, kBorderLeftColor}},
    {"border-width", 4, {kBorderTopWidth, kBorderRightWidth, kBorderBottomWidth, kBorderLeftWidth}},
    {"border",
     8,
     {kBorderTopColor, kBorderRightColor, kBorderBottomColor, kBorderLeftColor, kBorderTopWidth,
      kBorderRightWidth, kBorderBottomWidth, kBorderLeftWidth}},
    {"padding", 4, {kPaddingTop, kPaddingRight, kPaddingBottom, kPaddingLeft}},
    {"margin", 4, {kMarginTop, kMarginRight, kMarginBottom, kMarginLeft}},
    {"outline", 3, {kOutlineColor, kOutlineWidth, kOutlineOffset}},
    {"background-position", 2, {kBackgroundPositionX, kBackgroundPositionY}},
    {"gap", 2, {kRowGap, kColumnGap}},
};

namespace {

struct Bezier {
    const char* name;
    float x1, y1, x2, y2;
};
constexpr Bezier kBezierKeywords[4] = {
    {"ease", 0.25f, 0.1f, 0.25f, 1.0f},
    {"ease-in", 0.42f, 0.0f, 1.0f, 1.0f},
    {"ease-out", 0.0f, 0.0f, 0.58f, 1.0f},
    {"ease-in-out", 0.42f, 0.0f, 0.58f, 1.0f},
};

// Only the fields of the chosen kind are written: the step words leave the curve points as they
// were, so readers must check easingKind first. Any name not matched, "linear" included, ends as
// the linear preset, so callers that need to reject unknown words should ask isEasingKeyword
// beforehand.
template <class Spec> void applyKeyword(Spec& spec, std::string_view name) {
    for (const Bezier& b : kBezierKeywords)
        if (equalsIgnoreCase(name, b.name)) {
            spec.easingKind = kEasingCubicBezier;
            spec.x1 = b.x1;
            spec.y1 = b.y1;
            spec.x2 = b.x2;
            spec.y2 = b.y2;
            return;
        }
    if (equalsIgnoreCase(name, "step-start")) {
        spec.easingKind = kEasingStepStart;
    } else if (equalsIgnoreCase(name, "step-end")) {
        spec.easingKind = kEasingStepEnd;
    } else {
        spec.easingKind = kEasingPreset;
        spec.easingPreset = kLinearEasingPreset;
    }
}

float clampUnit(float v) {
    // Written as a negated comparison because NaN fails every comparison and would slip through v
    // < 0.
    if (!(v >= 0)) return 0; // NaN too
    return v > 1 ? 1 : v;
}

// Needs four numbers, while the commas and the closing parenthesis are optional. On failure the
// spec is untouched, but the tokens read so far are gone.
template <class Spec> bool cubicBezier(CSSTokenizer& tok, Spec& spec) {
    float points[4];
    for (float& p : points) {
        if (!isNumberLike(tok.peek())) return false;
        p = tok.next().number;
        if (tok.peek().kind == TokenType::Comma) tok.next();
    }
    if (tok.peek().kind == TokenType::RightParen) tok.next();
    spec.easingKind = kEasingCubicBezier;
    // The x values are held to 0..1 so that the curve has one y for each moment in time. The y
    // values stay free, which allows overshoot: 1.5 for y1 is kept.
    spec.x1 = clampUnit(points[0]);
    spec.y1 = points[1];
    spec.x2 = clampUnit(points[2]);
    spec.y2 = points[3];
    return true;
}

template <class Spec> bool steps(CSSTokenizer& tok, Spec& spec) {
    if (!isNumberLike(tok.peek())) return false;
    int count = qk::saturateToInt(tok.next().number);
    // Zero and negative counts become a single step.
    if (count < 2) count = 1;
    // stepCount is 16 bits wide, and without this limit 70000 would wrap to 4464.
    if (count > 65535) count = 65535;
    StepsPosition position = kJumpEnd;
    if (tok.peek().kind == TokenType::Comma) {
        tok.next();
        // If no identifier follows the comma, the position stays at jump-end and the token is left
        // unread.
        if (tok.peek().kind == TokenType::Ident) position = stepsPositionForKeyword(tok.next().view());
    }
    if (tok.peek().kind == TokenType::RightParen) tok.next();
    spec.easingKind = kEasingSteps;
    spec.stepCount = uint16_t(count);
    spec.stepsPosition = position;
    return true;
}

} // namespace

bool isEasingKeyword(std::string_view name) {
    for (std::string_view k : kEasingKeywords)
        if (equalsIgnoreCase(name, k)) return true;
    return false;
}

void applyEasingKeyword(TransitionSpec& spec, std::string_view name) {
    applyKeyword(spec, name);
}
void applyEasingKeyword(AnimationSpec& spec, std::string_view name) {
    applyKeyword(spec, name);
}
bool parseCubicBezierArgs(CSSTokenizer& tok, TransitionSpec& spec) {
    return cubicBezier(tok, spec);
}
bool parseCubicBezierArgs(CSSTokenizer& tok, AnimationSpec& spec) {
    return cubicBezier(tok, spec);
}
bool parseStepsArgs(CSSTokenizer& tok, TransitionSpec& spec) {
    return steps(tok, spec);
}
bool parseStepsArgs(CSSTokenizer& tok, AnimationSpec& spec) {
    return steps(tok, spec);
}

// Both "end" and "jump-end" take the final return, as does any unknown word.
StepsPosition stepsPositionForKeyword(std::string_view name) {
    if (equalsIgnoreCase(name, "start") || equalsIgnoreCase(name, "jump-start")) return kJumpStart;
    if (equalsIgnoreCase(name, "jump-none")) return kJumpNone;
    if (equalsIgnoreCase(name, "jump-both")) return kJumpBoth;
    return kJumpEnd;
}

// Words that the value parser knows as keywords are compared by keyword number, the others by
// their cssId, because the parser stores the two differently. The result is the view from words,
// not a copy, and is empty when nothing matches.
std::string_view matchIdentValue(const CSSValue& value, const std::string_view* words, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        ValueWord word;
        if (lookupValueWord(words[i], word) && word.kind == ValueWordKind::Keyword) {
            if (value.kind == ValueKind::Keyword && value.unit == 0 && value.payload == word.argument)
                return words[i];
        } else if (value.kind == ValueKind::Name && value.unit == 0 && value.payload == cssId(words[i])) {
            return words[i];
        }
    }
    return {};
}

// Gives back the spelling from the tables, whose text is static, or an empty view for an unknown
// name. Shorthands are tried before single properties.
std::string_view transitionPropertyName(const CSSValue& value) {
    if (value.kind != ValueKind::Name) return {};
    if (!matchIdentValue(value, kAllName).empty()) return "all";
    if (value.unit != 0) return {};
    for (const TransitionShorthand& s : kTransitionShorthands)
        if (cssId(s.name) == value.payload) return s.name;
    for (const NameRow& r : kPropertyTable)
        if (cssId({r.name, r.length}) == value.payload) return {r.name, r.length};
    return {};
}

// The pointer refers to the static table, so the caller must not free it; it is null for names
// that aren't shorthands.
const TransitionShorthand* findTransitionShorthand(std::string_view name) {
    for (const TransitionShorthand& s : kTransitionShorthands)
        if (equalsIgnoreCase(name, s.name)) return &s;
    return nullptr;
}

bool isReservedAnimationName(std::string_view name) {
    for (std::string_view w : kReservedAnimWords)
        if (equalsIgnoreCase(name, w)) return true;
    if (isEasingKeyword(name) || equalsIgnoreCase(name, "paused") || equalsIgnoreCase(name, "running"))
        return true;
    for (std::string_view w :
         {"both", "normal", "reverse", "forwards", "alternate", "backwards", "alternate-reverse"})
        if (name == w) return true;
    return false;
}

// Tests the value against each list in turn and stops at the first hit. It is the counterpart of
// isReservedAnimationName for values that are already parsed.
bool isReservedAnimationNameValue(const CSSValue& value) {
    return !matchIdentValue(value, kReservedAnimWords).empty() ||
           !matchIdentValue(value, kEasingKeywords).empty() ||
           !matchIdentValue(value, kAnimDirectionKeywords).empty() ||
           !matchIdentValue(value, kAnimFillModeKeywords).empty() ||
           !matchIdentValue(value, kPlayStateKeywords).empty();
}

TransitionSpec defaultTransitionSpec() {
    return TransitionSpec{};
}

} // namespace zr::css
