/*
 * Reads the CSS gradient functions and stores each in the sheet as a GradientSpec with a list of
 * stops. tryParseBackgroundGradient picks a method by function name; that method reads the
 * geometry in front of the first stop and passes the spec to storeGradient, which reads the stops,
 * fills in their positions and declares the handle. Positions are kept on a 0 to 100 scale, onto
 * which conic angles are converted. Colour hints exist only while parsing and end up as extra
 * stops.
 */
#include "zr/styling/css/css_parser.h"

// Linear, radial and conic gradients, repeating or not: geometry, colour
// stops with their positions filled in, and colour hints.

namespace zr::css {

// stopBefore is the index of the stop written just before the hint, counted before any hint has
// been inserted into the list.
struct GradientColorHint {
    uint16_t stopBefore = 0;
    float position = 0;
};

namespace {

constexpr size_t kMaxHints = 4;
// What a stop written without a position holds until the positions are filled in.
constexpr float kNoPosition = -1.0f;
// 100 divided by 360, so 90 degrees become 25.
constexpr float kPercentPerDegree = 0.2777778f;

bool isNumeric(const Token& t) {
    return t.kind == TokenType::Number || t.kind == TokenType::Percentage || t.kind == TokenType::Dimension;
}

// Percentages are taken as written and conic angles are converted. Otherwise a plain number up to
// 1 is a fraction, so 0.5 gives 50, while 20 stays 20.
float stopPosition(const Token& t, bool conic) {
    if (t.kind == TokenType::Percentage) return t.number;
    if (conic) return angleToDegrees(t) * kPercentPerDegree;
    if (t.kind == TokenType::Number && t.number <= 1) return t.number * 100.0f;
    return t.number;
}

// Each byte is averaged on its own, so the order of the channels does not matter and no carry
// reaches the next one: 0xFF and 0x00 give 0x7F.
uint32_t averageColor(uint32_t a, uint32_t b) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= (((a >> shift & 0xFF) + (b >> shift & 0xFF)) >> 1) << shift;
    return out;
}

} // namespace

// Returns -1 and consumes nothing when the next token is no coordinate for this axis, so the same
// token can then be tried for the other. With "at top" the horizontal call fails and the vertical
// one returns 0, which leaves the centre at 50, 0.
float CSSParser::parsePositionCoordinate(bool horizontal) {
    const Token t = peek();
    if (isNumeric(t)) {
        next();
        return t.number;
    }
    static constexpr struct {
        const char* name;
        float value;
        int axis; // 0 either, 1 horizontal, 2 vertical
    } kWords[] = {{"left", 0, 1}, {"right", 100, 1}, {"top", 0, 2}, {"bottom", 100, 2}, {"center", 50, 0}};
    for (const auto& w : kWords)
        if (t.isIdent(w.name) && (w.axis == 0 || (w.axis == 1) == horizontal)) {
            next();
            return w.value;
        }
    return -1;
}

// The return value says whether a gradient function was consumed, and stored whether it led to a
// declaration. A gradient without a usable stop therefore returns true with stored false.
bool CSSParser::tryParseBackgroundGradient(bool& stored) {
    const Token t = peek();
    if (t.kind != TokenType::Function) return false;
    static constexpr struct {
        const char* name;
        int kind;
        bool repeating;
    } kFunctions[] = {{"linear-gradient", 0, false}, {"repeating-linear-gradient", 0, true},
                      {"radial-gradient", 1, false}, {"repeating-radial-gradient", 1, true},
                      {"conic-gradient", 2, false},  {"repeating-conic-gradient", 2, true}};
    for (const auto& f : kFunctions) {
        if (!t.isFunction(f.name)) continue;
        next();
        stored = f.kind == 0   ? parseLinearGradient(f.repeating)
                 : f.kind == 1 ? parseRadialGradient(f.repeating)
                               : parseConicGradient(f.repeating);
        return true;
    }
    return false;
}

bool CSSParser::parseLinearGradient(bool repeating) {
    GradientSpec spec;
    spec.kind = kGradientLinear;
    spec.repeating = repeating;
    // Without a direction the gradient runs to the bottom.
    spec.angle = 180;
    const Token t = peek();
    if (t.kind == TokenType::Number || t.kind == TokenType::Dimension) {
        next();
        spec.angle = angleToDegrees(t);
        if (peekIs(TokenType::Comma)) next();
    } else if (t.isIdent("to")) {
        next();
        bool top = false, right = false, bottom = false, left = false;
        // Up to two sides are read in either order, so "to top right" and "to right top" both give
        // 45.
        for (int i = 0; i < 2; ++i) {
            const Token& side = peek();
            if (side.isIdent("top"))
                top = true;
            else if (side.isIdent("right"))
                right = true;
            else if (side.isIdent("bottom"))
                bottom = true;
            else if (side.isIdent("left"))
                left = true;
            else
                break;
            next();
        }
        // Corners are tested before single sides, because a corner sets both flags and would
        // otherwise match its first side alone. With no side recognised the angle stays 180.
        spec.angle = top && right      ? 45
                     : right && bottom ? 135
                     : bottom && left  ? 225
                     : top && left     ? 315
                     : top             ? 0
                     : right           ? 90
                     : left            ? 270
                                       : 180;
        if (peekIs(TokenType::Comma)) next();
    }
    return storeGradient(spec, false);
}

bool CSSParser::parseRadialGradient(bool repeating) {
    GradientSpec spec;
    spec.kind = kGradientRadial;
    spec.repeating = repeating;
    // given records whether any geometry was read, and only then is a comma expected before the
    // stops. In "radial-gradient(red, blue)" the word red ends the loop unread and becomes the
    // first stop.
    bool circle = false, given = false;
    float extent = 100;
    while (peekIs(TokenType::Ident)) {
        const Token t = peek();
        if (t.isIdent("circle") || t.isIdent("ellipse")) {
            circle = t.isIdent("circle");
        } else if (t.isIdent("closest-side") || t.isIdent("closest-corner")) {
            // Sides and corners are not told apart: both closest forms give 50, both farthest
            // forms 100.
            extent = 50;
        } else if (t.isIdent("farthest-side") || t.isIdent("farthest-corner")) {
            extent = 100;
        } else if (t.isIdent("at")) {
            next();
            const float x = parsePositionCoordinate(true);
            const float y = parsePositionCoordinate(false);
            spec.centerX = x < 0 ? 50 : x;
            spec.centerY = y < 0 ? 50 : y;
            given = true;
            // The coordinates have consumed their own tokens, so the shared next() below would
            // swallow the one after them.
            continue;
        } else {
            break;
        }
        next();
        given = true;
    }
    if (given && peekIs(TokenType::Comma)) next();
    spec.extentX = spec.extentY = extent;
    spec.ellipse = circle ? 0 : 1;
    return storeGradient(spec, false);
}

bool CSSParser::parseConicGradient(bool repeating) {
    GradientSpec spec;
    spec.kind = kGradientConic;
    spec.repeating = repeating;
    // from and at may come in either order. The first other token ends the geometry; a comma is
    // consumed, while a colour stays for the stop list.
    for (;;) {
        const Token t = peek();
        if (t.isIdent("from")) {
            next();
            if (peekIs(TokenType::Number) || peekIs(TokenType::Dimension))
                spec.angle = angleToDegrees(next());
        } else if (t.isIdent("at")) {
            next();
            const float x = parsePositionCoordinate(true);
            const float y = parsePositionCoordinate(false);
            if (x >= 0) spec.centerX = x;
            if (y >= 0) spec.centerY = y;
        } else {
            if (t.kind == TokenType::Comma) next();
            break;
        }
    }
    return storeGradient(spec, true);
}

// conic only affects how stop positions are read. finishGradientStops indexes the first and last
// stop, so it may run only after the list is known to hold one.
bool CSSParser::storeGradient(GradientSpec spec, bool conic) {
    qk::SmallVector<GradientStop, 8> stops;
    qk::SmallVector<GradientColorHint, 4> hints;
    if (!parseGradientStopList(stops, hints, conic)) return false;
    finishGradientStops(stops, hints);
    const uint16_t handle = sheet_.addGradient(spec, {stops.data(), stops.size()});
    addDecl(kBackgroundGradient, CSSValue::integer(handle));
    return true;
}

bool CSSParser::parseGradientStopList(qk::SmallVector<GradientStop, 8>& stops,
                                      qk::SmallVector<GradientColorHint, 4>& hints, bool conic) {
    for (;;) {
        const Token& t = peek();
        // An unclosed gradient ends here too, with the token left for the caller.
        if (t.kind == TokenType::Eof || t.kind == TokenType::Semicolon) break;
        if (t.kind == TokenType::RightParen) {
            next();
            break;
        }
        float position = -1;
        bool hasPosition = false, hasColor = false;
        uint32_t color = 0;
        // Collects one item up to the next comma; position and colour may come in either order,
        // and the first colour counts.
        for (;;) {
            const Token item = peek();
            if (item.kind == TokenType::Comma || item.kind == TokenType::RightParen ||
                item.kind == TokenType::Semicolon || item.kind == TokenType::Eof)
                break;
            if (isNumeric(item)) {
                next();
                position = stopPosition(item, conic);
                hasPosition = true;
                continue;
            }
            const uint32_t before = tok_.consumedCount();
            const CSSValue value = resolveVarEager(parseValue());
            if (value.kind == ValueKind::Color && !hasColor) {
                color = value.payload;
                hasColor = true;
            }
            // Guarantees progress: a token that parseValue leaves unread would otherwise keep this
            // loop running forever.
            if (tok_.consumedCount() == before) next();
        }
        if (hasColor)
            stops.push_back({color, hasPosition ? position : kNoPosition});
        else if (hasPosition && !stops.empty() && hints.size() < kMaxHints)
            hints.push_back({uint16_t(stops.size() - 1), position});
        if (peekIs(TokenType::Comma)) next();
    }
    return !stops.empty();
}

// Needs at least one stop. The order of the passes matters: the ends are fixed first, then written
// positions are made non-decreasing, then gaps are filled between them, and hints come last
// because they compare against final positions.
void CSSParser::finishGradientStops(qk::SmallVector<GradientStop, 8>& stops,
                                    qk::SmallVector<GradientColorHint, 4>& hints) {
    const size_t n = stops.size();
    if (stops[0].position == kNoPosition) stops[0].position = 0;
    if (stops[n - 1].position == kNoPosition) stops[n - 1].position = 100;
    float largest = stops[0].position;
    for (size_t i = 1; i < n; ++i) {
        if (stops[i].position == kNoPosition) continue;
        // Positions 0, 60, 40 become 0, 60, 60.
        if (stops[i].position < largest) stops[i].position = largest;
        largest = stops[i].position;
    }
    for (size_t i = 1; i < n;) {
        if (stops[i].position != kNoPosition) {
            ++i;
            continue;
        }
        // Spreads a run of unplaced stops evenly between its placed neighbours. With 20, none,
        // none, 80 the run is 2, p is 20 and q is 80, which gives 40 and 60.
        size_t end = i;
        while (end < n && stops[end].position == kNoPosition)
            ++end;
        const float p = stops[i - 1].position;
        const float q = end < n ? stops[end].position : 100.0f;
        const size_t run = end - i;
        for (size_t k = 0; k < run; ++k)
            stops[i + k].position = p + (q - p) * float(k + 1) / float(run + 1);
        i = end;
    }
    // Goes backwards because each insertion shifts the stops behind it; the indices held by
    // earlier hints stay valid.
    for (size_t h = hints.size(); h-- > 0;) {
        const size_t before = hints[h].stopBefore;
        if (before + 1 >= stops.size()) continue;
        const float pos = hints[h].position;
        // A hint has an effect only strictly between its two stops. At 30 between 0xFFFF0000 and
        // 0xFF0000FF it adds a stop of 0xFF7F007F at 30.
        if (pos <= stops[before].position || pos >= stops[before + 1].position) continue;
        stops.insert(stops.begin() + long(before + 1),
                     GradientStop{averageColor(stops[before].color, stops[before + 1].color), pos});
    }
}

} // namespace zr::css
