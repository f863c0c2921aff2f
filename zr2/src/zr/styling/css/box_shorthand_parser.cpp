/*
 * Turns shorthand and multi-part declarations into longhand declarations through addDecl. The side
 * shorthands and gap share one value reader whose result code separates success (0), a value
 * waiting on a variable (1) and a syntax error (2). On a wait these properties are declared unset;
 * on an error the reader's callers skip to the end of the declaration and add nothing. Background
 * parsing resets the sibling longhands it did not fill, so an image, a gradient and extra layers
 * from different declarations do not mix. Data too large for one value, such as layer lists and
 * border images, goes to the sheet and the declaration carries an index.
 */
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/parse_helpers.h"

// Four-side and corner shorthands, gap, the background layers and shorthand,
// background-position-x/-y and border-image.

namespace zr::css {

namespace {

// One value for all sides, two for (vertical, horizontal), three for (top,
// horizontal, bottom), four as written.
template <class T> void expandToFourSides(T (&v)[4], int count) {
    // The order is top, right, bottom, left, so index 3 mirrors index 1 and index 2 mirrors index
    // 0. A count of 0 or 4 leaves the array as it is. Border-image also sends its percent flags
    // and width kinds through here, so they stay lined up with their numbers.
    if (count == 1) v[1] = v[2] = v[3] = v[0];
    if (count == 2) {
        v[2] = v[0];
        v[3] = v[1];
    }
    if (count == 3) v[3] = v[1];
}

// The unit is not looked at, so percentages pass as well as lengths. Calc and variable references
// fail, because their number is not known while parsing.
bool isLengthNumber(const CSSValue& v) {
    return v.kind == ValueKind::Integer || v.kind == ValueKind::Number;
}

// The radius of a corner from its horizontal and vertical values: the
// smaller when they compare, zero when either is zero.
CSSValue combineRadius(const CSSValue& h, const CSSValue& v) {
    // A zero vertical value wins whatever the horizontal one is, even a calc or a different unit,
    // because zero needs no unit to compare.
    if (isLengthNumber(v) && v.numeric() == 0) return v;
    // Only equal units can be compared here: 10px with 6px gives 6px, while 10px with 50% keeps
    // the horizontal 10px. A horizontal zero is kept too, so 0 with 5px stays 0.
    if (isLengthNumber(h) && isLengthNumber(v) && h.unit == v.unit && h.numeric() != 0 &&
        v.numeric() < h.numeric())
        return v;
    return h;
}

// The index in this table is the code that parseBackgroundBlendMode packs into 4 bits, so the
// order is part of the stored format and a seventeenth name would not fit.
constexpr const char* kBlendModes[16] = {"normal",     "multiply",   "screen",      "overlay",
                                         "darken",     "lighten",    "color-dodge", "color-burn",
                                         "hard-light", "soft-light", "difference",  "exclusion",
                                         "hue",        "saturation", "color",       "luminosity"};

} // namespace

// Reads up to max values, and with slash set also a second list of vertical radii. Returns 0 on
// success, 1 when a variable must be known first and 2 on bad input. Without a slash part the
// values are not expanded, so callers use count to fill the missing sides. After a slash part all
// four are filled and count is 4.
int CSSParser::parseBoxShorthandValues(CSSValue (&values)[4], int& count, int max, bool slash) {
    count = 0;
    if (max <= 0) return 2;
    while (count < max) {
        const Token& t = peek();
        // The slash ends the first list only for callers that asked for it; otherwise it reaches
        // parseValue like any other token.
        if (t.isValueEnd() || (slash && t.kind == TokenType::Slash)) break;
        const CSSValue v = parseValue();
        // The rest of the value is drained before reporting the wait, so the caller can finish the
        // declaration without meeting leftover tokens.
        if (v.isDeferred()) {
            drainValue();
            return 1;
        }
        if (!v.valid()) return 2;
        values[count++] = v;
    }
    if (slash && count > 0 && peekIs(TokenType::Slash)) {
        next();
        // A slash with nothing after it is an error, not an empty vertical list.
        if (peek().isValueEnd()) return 2;
        CSSValue vertical[4];
        int verticalCount = 0;
        for (;;) {
            const CSSValue raw = parseValue();
            // Vertical radii are resolved now because combineRadius has to compare numbers. One
            // that still waits on a variable puts off the whole shorthand.
            const CSSValue v = resolveVarEager(raw);
            if (waitsForVariable(raw, v)) {
                drainValue();
                return 1;
            }
            if (!isLengthNumber(v) && v.kind != ValueKind::Calc) return 2;
            vertical[verticalCount++] = v;
            if (peek().isValueEnd()) break;
            // Reached only when more input follows the fourth vertical value, so a fifth one is an
            // error.
            if (verticalCount == 4) return 2;
        }
        // Both lists must be expanded before they are paired, since they can differ in length.
        // With 10px 20px / 5px the lists become 10 20 10 20 and 5 5 5 5, and each corner ends up
        // 5px.
        expandToFourSides(values, count);
        expandToFourSides(vertical, verticalCount);
        for (int i = 0; i < 4; ++i)
            values[i] = combineRadius(values[i], vertical[i]);
        count = 4;
    }
    return count >= 1 ? 0 : 2;
}

// The ids must come in the order in which expandToFourSides fills the values: top, right, bottom,
// left, or the matching corner order. Returns false without adding a declaration when the values
// are malformed.
bool CSSParser::parseBoxShorthand(const PropertyID (&ids)[4], bool slash) {
    CSSValue values[4];
    int count = 0;
    const int result = parseBoxShorthandValues(values, count, 4, slash);
    if (result == 2) {
        error("Expected 1-4 values");
        skipToSemicolonOrBrace();
        return false;
    }
    if (result == 1) {
        // All four longhands are declared even while waiting, so none of them keeps a value from
        // an earlier declaration in the same block.
        for (PropertyID id : ids)
            addDecl(id, CSSValue::keyword(kKwUnset));
    } else {
        expandToFourSides(values, count);
        for (int i = 0; i < 4; ++i)
            addDecl(ids[i], values[i]);
    }
    return finishDeclaration();
}

// Uses the side reader with a limit of two values and no slash. The first value is the row gap and
// the second the column gap; a single value serves both, so gap: 8px sets 8px twice.
bool CSSParser::parseGap() {
    CSSValue values[4];
    int count = 0;
    const int result = parseBoxShorthandValues(values, count, 2, false);
    if (result == 2) {
        error("Expected 1-2 values for gap");
        skipToSemicolonOrBrace();
        return false;
    }
    if (result == 1) {
        addDecl(kRowGap, CSSValue::keyword(kKwUnset));
        addDecl(kColumnGap, CSSValue::keyword(kKwUnset));
    } else {
        addDecl(kRowGap, values[0]);
        addDecl(kColumnGap, count > 1 ? values[1] : values[0]);
    }
    return finishDeclaration();
}

// kNoIndex stands for no list. Every path that sets a single image or gradient calls this, or
// layers from an earlier declaration would still be drawn under it.
void CSSParser::clearBackgroundExtraLayers() {
    addDecl(kBackgroundExtraLayers, CSSValue::integer(kNoIndex));
}

bool CSSParser::parseBackgroundImage() {
    if (peekIs(TokenType::Function)) {
        bool stored = false;
        // The return value says whether the function was taken as a gradient, and stored says
        // whether it was kept. A function that is not taken falls through to the generic value
        // parser.
        if (tryParseBackgroundGradient(stored)) {
            if (stored) {
                // The image is reset because the gradient now fills the background, the
                // counterpart of resetting the gradient in the URL path below.
                addDecl(kBackgroundImage, CSSValue::keyword(kKwNone));
                clearBackgroundExtraLayers();
            }
            finishDeclaration();
            return stored;
        }
    }
    if (peekIs(TokenType::Url)) {
        CSSValue image;
        bool haveImage = false;
        qk::SmallVector<BackgroundLayer, 4> layers;
        while (!peek().isValueEnd()) {
            if (!peekIs(TokenType::Url)) {
                // Commas and anything else between the URLs are stepped over one token at a time,
                // which also guarantees that the loop moves forward.
                next();
                continue;
            }
            const CSSValue v = parseValue();
            if (!haveImage) {
                image = v;
                // The first URL becomes the ordinary background image, and only the later ones go
                // to the extra list. The list stops growing at 255 entries, but further URLs are
                // still consumed.
                haveImage = true;
            } else if (layers.size() < 255) {
                layers.push_back({v.payload, 0});
            }
        }
        addDecl(kBackgroundImage, image);
        addDecl(kBackgroundGradient, CSSValue::keyword(kKwNone));
        addDecl(kBackgroundExtraLayers,
                CSSValue::integer(sheet_.addBackgroundLayerList({layers.data(), layers.size()})));
        return finishDeclaration();
    }
    return parseGenericValue(kBackgroundImage);
}

// Packs one 4-bit code per layer into a single integer, the first layer in the lowest bits. For
// multiply, screen the codes are 1 and 2, giving 1 + (2 << 4) = 33.
bool CSSParser::parseBackgroundBlendMode() {
    uint32_t packed = 0;
    int layers = 0;
    while (!peek().isValueEnd()) {
        const Token t = next();
        if (t.kind != TokenType::Ident) continue;
        // An unknown name keeps code 0, which is normal, and still takes up its layer, so the
        // names after it stay matched to their layers.
        uint32_t code = 0;
        for (uint32_t i = 0; i < 16; ++i)
            if (t.isIdent(kBlendModes[i])) code = i;
        // Eight layers of 4 bits fill the 32-bit word. Later names are skipped, because shifting
        // by 32 or more would be undefined.
        if (layers < 8) packed |= code << (4 * layers);
        ++layers;
    }
    addDecl(kBackgroundBlendMode, CSSValue::integer(int32_t(packed)));
    return finishDeclaration();
}

bool CSSParser::parseBackgroundPositionAxis(PropertyID id) {
    const bool horizontal = id == kBackgroundPositionX;
    // Keywords become percentages, so later stages see only numbers. Both tables need the same
    // number of rows, because the conditional in the loop below picks one of the two arrays by
    // reference.
    static constexpr struct {
        const char* name;
        float percent;
    } kHorizontal[] = {{"left", 0}, {"right", 100}, {"center", 50}},
      kVertical[] = {{"top", 0}, {"bottom", 100}, {"center", 50}};
    for (const auto& w : horizontal ? kHorizontal : kVertical)
        if (peek().isIdent(w.name)) {
            next();
            addDecl(id, CSSValue::number(w.percent, kUnitPercent));
            return finishDeclaration();
        }
    CSSValue v = parseValue();
    const bool accepted = isLengthNumber(v) || v.kind == ValueKind::Inherit || v.kind == ValueKind::VarRef ||
                          v.kind == ValueKind::Calc || v.isKeyword(kKwInitial) || v.isKeyword(kKwUnset);
    if (!accepted) {
        // This test comes after the accepted kinds, so a plain variable reference is stored as it
        // is and only other deferred values put off the declaration.
        if (v.isDeferred()) return deferDeclaration({id});
        error("background-position expects a length, percentage or keyword");
        skipToSemicolonOrBrace();
        return false;
    }
    // A bare number counts as pixels, so 12 is stored as 12px. Inherit and keywords carry no
    // length and are left alone.
    if (v.kind != ValueKind::Inherit && v.kind != ValueKind::Keyword && v.unit == kUnitNone) v.unit = kUnitPx;
    addDecl(id, v);
    return finishDeclaration();
}

// Reads the items in any order, keeps the last colour, image and repeat found, then declares each
// longhand, using the initial value for whatever was not given. Position values fill x first and
// then y.
bool CSSParser::parseBackgroundShorthand() {
    // Inherit and the variable wait have to cover the same set of longhands as the normal path at
    // the end. A longhand added to one place must be added to the other, or it would keep an old
    // value.
    static constexpr PropertyID kAllLonghands[] = {
        kBackgroundColor,     kBackgroundImage,    kBackgroundRepeat,     kBackgroundPositionX,
        kBackgroundPositionY, kBackgroundSize,     kBackgroundSizeY,      kBackgroundClip,
        kBackgroundOrigin,    kBackgroundGradient, kBackgroundExtraLayers};
    if (consumeInherit()) {
        for (PropertyID id : kAllLonghands)
            addDecl(id, CSSValue::inherit());
        return finishDeclaration();
    }
    // While a variable is unknown the split into longhands cannot be made, so the rest is drained
    // and every longhand is set to unset.
    auto deferred = [this]() {
        drainValue();
        for (PropertyID id : kAllLonghands)
            addDecl(id, CSSValue::keyword(kKwUnset));
        return finishDeclaration();
    };
    // A colour word of 0 has zero alpha, so the default background is fully transparent.
    CSSValue color = CSSValue::color(0), image = CSSValue::keyword(kKwNone),
             repeat = CSSValue::keyword(kKwRepeat);
    CSSValue x, y;
    bool xGiven = false, yGiven = false, gradientStored = false;
    // The item limit also ends the loop when parseValue fails without consuming anything, since
    // each such pass still uses up an item.
    for (int item = 0; item < 6; ++item) {
        const Token t = peek();
        if (t.isValueEnd()) break;
        if (t.kind == TokenType::Function) {
            bool stored = false;
            if (tryParseBackgroundGradient(stored)) {
                // A gradient that was recognised but not kept ends the reading; the longhands
                // below are still declared from what was read so far.
                if (!stored) break;
                gradientStored = true;
                continue;
            }
        }
        if (t.isIdent("left") || t.isIdent("right")) {
            next();
            // left and right always mean x and top and bottom always y, so top left and left top
            // give the same result.
            x = CSSValue::number(t.isIdent("left") ? 0 : 100, kUnitPercent);
            xGiven = true;
            continue;
        }
        if (t.isIdent("top") || t.isIdent("bottom")) {
            next();
            y = CSSValue::number(t.isIdent("top") ? 0 : 100, kUnitPercent);
            yGiven = true;
            continue;
        }
        // center takes the first free axis. In center center the first sets x and the second y; in
        // top center the vertical side is known already and x becomes 50%.
        if (t.isIdent("center")) {
            next();
            (xGiven ? y : x) = CSSValue::number(50, kUnitPercent);
            (xGiven ? yGiven : xGiven) = true;
            xGiven = true;
            continue;
        }
        // The token count tells two failures apart: a value that was eaten and found invalid drops
        // the whole declaration, while one that consumed nothing is passed over.
        const uint32_t before = tok_.consumedCount();
        const CSSValue raw = parseValue();
        const CSSValue v = resolveVarEager(raw);
        if (!v.valid()) {
            if (waitsForVariable(raw, v)) return deferred();
            if (tok_.consumedCount() != before) return dropDeclaration();
            continue;
        }
        switch (v.kind) {
        case ValueKind::Keyword:
            // This range test relies on the repeat keywords lying next to each other in the
            // keyword numbering, from kKwStretch to kKwNoRepeat.
            if (v.payload >= kKwStretch && v.payload <= kKwNoRepeat)
                repeat = v;
            else if (v.payload == kKwNone)
                image = v;
            else if (v.payload == kKwCurrentColor)
                color = v; // a colour, resolved by the cascade
            break;
        case ValueKind::Name:
            image = v;
            break;
        case ValueKind::Color:
            color = v;
            break;
        case ValueKind::Integer:
        case ValueKind::Number: {
            CSSValue position = v;
            // Bare numbers become pixels as in parseBackgroundPositionAxis. After left, a number
            // goes to y, so left 10px gives x 0% and y 10px.
            if (position.unit == kUnitNone) position.unit = kUnitPx;
            (xGiven ? y : x) = position;
            (xGiven ? yGiven : xGiven) = true;
            break;
        }
        default:
            break;
        }
    }
    const CSSValue percent50 = CSSValue::number(50, kUnitPercent), zeroPx = CSSValue::number(0, kUnitPx);
    addDecl(kBackgroundColor, color);
    addDecl(kBackgroundImage, image);
    addDecl(kBackgroundRepeat, repeat);
    // An axis left out is centred when the other one was given and starts at zero when neither
    // was: left gives 0% 50%, and no position gives 0px 0px.
    addDecl(kBackgroundPositionX, xGiven ? x : (yGiven ? percent50 : zeroPx));
    addDecl(kBackgroundPositionY, yGiven ? y : (xGiven ? percent50 : zeroPx));
    // A gradient kept during the loop must not be overwritten by this reset.
    if (!gradientStored) addDecl(kBackgroundGradient, CSSValue::keyword(kKwNone));
    clearBackgroundExtraLayers();
    addDecl(kBackgroundSize, CSSValue::keyword(kKwAuto));
    addDecl(kBackgroundSizeY, CSSValue::keyword(kKwAuto));
    addDecl(kBackgroundClip, CSSValue::keyword(kKwBorderBox));
    addDecl(kBackgroundOrigin, CSSValue::keyword(kKwPaddingBox));
    return finishDeclaration();
}

// Reads all tokens in one pass and uses the number of slashes seen so far to decide what a number
// means: slices before the first, widths after it, outsets after the second. The collected arrays
// are expanded to four sides and stored as one spec in the sheet.
bool CSSParser::parseBorderImage() {
    BorderImageSpec spec;
    float slices[4] = {}, widths[4] = {}, outsets[4] = {};
    bool slicePercent[4] = {};
    uint8_t widthKind[4] = {};
    int sliceCount = 0, widthCount = 0, outsetCount = 0, slashes = 0;
    bool hasImage = false;
    while (!peek().isValueEnd()) {
        const Token t = next();
        switch (t.kind) {
        case TokenType::Url:
            // A malformed URL leaves hasImage false, and the declaration then stores kNoIndex
            // whatever the numbers were.
            if (!t.bad) {
                if (context_ != nullptr || info_ != nullptr) registerUrl(t.view());
                spec.image = cssId(t.view());
                hasImage = true;
            }
            break;
        case TokenType::Ident:
            if (t.isIdent("stretch"))
                spec.repeat = kKwStretch;
            else if (t.isIdent("repeat"))
                spec.repeat = kKwRepeat;
            else if (t.isIdent("round"))
                spec.repeat = kKwRound;
            else if (t.isIdent("space"))
                spec.repeat = kKwSpace;
            else if (t.isIdent("fill"))
                spec.fill = 1;
            break;
        case TokenType::Function:
            // Images this engine does not draw (gradients and the like) go
            // whole, so numbers and slashes inside them are not read as
            // slices, widths or outsets.
            skipFunctionBody();
            break;
        case TokenType::Slash:
            ++slashes;
            break;
        case TokenType::Number:
        case TokenType::Percentage:
        case TokenType::Dimension:
            if (slashes == 0) {
                // Numbers past the fourth in a group are ignored here, as they are for widths and
                // outsets below.
                if (sliceCount < 4) {
                    slicePercent[sliceCount] = t.kind == TokenType::Percentage;
                    slices[sliceCount++] = t.number;
                }
            } else if (slashes == 1) {
                if (widthCount >= 4) break;
                float px = t.number;
                // The spec holds plain floats with no unit, so a length must convert to pixels
                // now. A relative unit such as em has no fixed size at this point and is rejected.
                if (t.kind == TokenType::Dimension && !absoluteLengthToReferencePx(t, px)) {
                    error("border-image-width needs an absolute length unit");
                    return false;
                }
                // The kind says how to read the stored width: 0 is a pixel length, 1 a bare number
                // and 2 a percentage.
                widthKind[widthCount] = t.kind == TokenType::Percentage ? 2
                                        : t.kind == TokenType::Number   ? 1
                                                                        : 0;
                widths[widthCount++] = px;
            } else {
                if (outsetCount >= 4) break;
                float px = t.number;
                if (t.kind == TokenType::Dimension && !absoluteLengthToReferencePx(t, px)) {
                    error("border-image-outset needs an absolute length unit");
                    return false;
                }
                outsets[outsetCount++] = px;
            }
            break;
        default:
            break;
        }
    }
    // Without slices each side defaults to 100%. The count is set to 4 so that the expansion below
    // leaves the filled arrays alone.
    if (sliceCount == 0) {
        for (float& s : slices)
            s = 100;
        for (bool& p : slicePercent)
            p = true;
        sliceCount = 4;
    }
    expandToFourSides(slices, sliceCount);
    expandToFourSides(slicePercent, sliceCount);
    if (widthCount > 0) {
        expandToFourSides(widths, widthCount);
        expandToFourSides(widthKind, widthCount);
        // Zeros in the width array would look the same as widths that were never given, so this
        // flag records the difference.
        spec.hasWidth = 1;
    }
    if (outsetCount > 0) expandToFourSides(outsets, outsetCount);
    for (int i = 0; i < 4; ++i) {
        spec.slice[i] = slices[i];
        spec.width[i] = widths[i];
        spec.outset[i] = outsets[i];
        // One bit per side: slices of 30% 10 expand to percent, number, percent, number and give
        // the mask 1 + 4 = 5.
        if (slicePercent[i]) spec.slicePercentMask |= uint8_t(1 << i);
        // Two bits per side: widths of 1 20% have kinds 1 2 1 2, packed as 1 + 8 + 16 + 128 = 153.
        spec.widthKinds |= uint8_t(widthKind[i] << (2 * i));
    }
    addDecl(kBorderImage, CSSValue::integer(hasImage ? sheet_.addBorderImage(spec) : kNoIndex));
    return finishDeclaration();
}

} // namespace zr::css
