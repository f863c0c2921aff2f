/*
 * Turns the font properties, the font shorthand and content into declarations, mostly with integer
 * values. The parse methods look ahead with peek, consume with next, add what they understood
 * through addDecl and normally end in finishDeclaration. Family names go through the installed
 * lookup and are declared as handles; feature lists are stored in the sheet, and only the integer
 * it returns is declared. The font shorthand collects its parts first and writes them together, so
 * an incomplete one declares nothing.
 */
#include "qk/string/utf8.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/font_family_lookup.h"

// Font properties and the font shorthand, and content.

namespace zr::css {

namespace {

// The limit fits the uint8_t count with which internFontFeatures and resolveFontFeatures describe
// a list.
constexpr size_t kMaxFeatures = 255;

// The parameter type admits only four-letter literals plus their terminator. The first letter
// lands in the top byte, so "smcp" becomes 0x736D6370, the same layout parseFontFeatures builds
// from a quoted tag.
constexpr uint32_t tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint32_t(uint8_t(t[3]));
}

// A second tag of 0 means there is none. The value applies to both tags: 1 turns the features on,
// 0 turns them off.
struct VariantKeyword {
    const char* name;
    uint32_t tags[2];
    uint32_t value;
};

constexpr VariantKeyword kVariantKeywords[] = {
    {"small-caps", {tag("smcp"), 0}, 1},
    {"all-small-caps", {tag("smcp"), tag("c2sc")}, 1},
    {"petite-caps", {tag("pcap"), 0}, 1},
    {"all-petite-caps", {tag("pcap"), tag("c2pc")}, 1},
    {"unicase", {tag("unic"), 0}, 1},
    {"titling-caps", {tag("titl"), 0}, 1},
    {"common-ligatures", {tag("liga"), tag("clig")}, 1},
    {"no-common-ligatures", {tag("liga"), tag("clig")}, 0},
    {"discretionary-ligatures", {tag("dlig"), 0}, 1},
    {"no-discretionary-ligatures", {tag("dlig"), 0}, 0},
    {"historical-ligatures", {tag("hlig"), 0}, 1},
    {"no-historical-ligatures", {tag("hlig"), 0}, 0},
    {"contextual", {tag("calt"), 0}, 1},
    {"no-contextual", {tag("calt"), 0}, 0},
    {"lining-nums", {tag("lnum"), 0}, 1},
    {"oldstyle-nums", {tag("onum"), 0}, 1},
    {"proportional-nums", {tag("pnum"), 0}, 1},
    {"tabular-nums", {tag("tnum"), 0}, 1},
    {"diagonal-fractions", {tag("frac"), 0}, 1},
    {"stacked-fractions", {tag("afrc"), 0}, 1},
    {"ordinal", {tag("ordn"), 0}, 1},
    {"slashed-zero", {tag("zero"), 0}, 1},
    {"sub", {tag("subs"), 0}, 1},
    {"super", {tag("sups"), 0}, 1},
    {"jis78", {tag("jp78"), 0}, 1},
    {"jis83", {tag("jp83"), 0}, 1},
    {"jis90", {tag("jp90"), 0}, 1},
    {"jis04", {tag("jp04"), 0}, 1},
    {"simplified", {tag("smpl"), 0}, 1},
    {"traditional", {tag("trad"), 0}, 1},
    {"full-width", {tag("fwid"), 0}, 1},
    {"proportional-width", {tag("pwid"), 0}, 1},
    {"ruby", {tag("ruby"), 0}, 1},
};

constexpr const char* kStretchWords[9] = {"ultra-condensed", "extra-condensed", "condensed",
                                          "semi-condensed",  "normal",          "semi-expanded",
                                          "expanded",        "extra-expanded",  "ultra-expanded"};

// The limits lie halfway between the percentages of neighbouring stretch keywords, for example
// 56.25 between 50 and 62.5. A value exactly on a limit goes to the side nearer normal, hence <
// below 100 and <= above it: 93.75 gives 5, and so does 106.25.
int stretchForPercent(float p) {
    if (p < 56.25f) return 1;
    if (p < 68.75f) return 2;
    if (p < 81.25f) return 3;
    if (p < 93.75f) return 4;
    if (p <= 106.25f) return 5;
    if (p <= 118.75f) return 6;
    if (p <= 137.5f) return 7;
    if (p <= 175.0f) return 8;
    return 9;
}

// Only the first character or escape of the string counts. The text "\2014" gives 0x2014, and text
// without a character gives 0, which parseContent raises to 1.
uint32_t contentCodePoint(std::string_view text) {
    uint32_t cp = 0;
    if (!text.empty() && text[0] == '\\') {
        // Six hex digits fill at most 24 bits, so cp cannot overflow before the range check below.
        for (size_t i = 1; i < text.size() && i <= 6; ++i) {
            const char c = text[i];
            int digit = (c >= '0' && c <= '9')   ? c - '0'
                        : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                        : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                 : -1;
            if (digit < 0) break;
            cp = cp * 16 + uint32_t(digit);
        }
    } else if (!text.empty()) {
        const char* p = text.data();
        cp = qk::utf8::decode(p, text.data() + text.size());
        if (cp == qk::utf8::kInvalid) cp = 0xFFFD;
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
    return cp;
}

} // namespace

// A var() is resolved at once and has to yield a name, which is known only by its hash; a written
// name is looked up by its text. Any other token yields kUnknownFontFamily, and the caller then
// tries the next name.
uint16_t CSSParser::resolveFamilyToken(const Token& token) {
    if (isVarFunction(token)) {
        const CSSValue v = resolveVarEager(parseFunctionValue(token.view()));
        return v.kind == ValueKind::Name ? resolveFontFamilyHash(v.payload) : kUnknownFontFamily;
    }
    if (token.kind == TokenType::String || token.kind == TokenType::Ident)
        return resolveFontFamilyName(token.view());
    return kUnknownFontFamily;
}

bool CSSParser::parseFontFamily() {
    uint16_t family = kUnknownFontFamily;
    while (!peek().isValueEnd()) {
        const Token t = next();
        if (t.kind == TokenType::Comma) continue;
        const bool candidate = isVarFunction(t) || t.kind == TokenType::String || t.kind == TokenType::Ident;
        if (!candidate) continue;
        // The first family that resolves wins. A later var() is still parsed, so that its
        // arguments are consumed along with it.
        if (family <= kLastFontFamily) {
            if (isVarFunction(t)) parseFunctionValue(t.view());
            continue;
        }
        family = resolveFamilyToken(t);
    }
    // When no name resolves, nothing is declared here, whereas the font shorthand falls back to
    // the default family.
    if (family <= kLastFontFamily) addDecl(kFontFamily, CSSValue::integer(family));
    return finishDeclaration();
}

bool CSSParser::parseFontWeight() {
    int weight = 0;
    if (peekIs(TokenType::Ident) && fontWeightAlias(peek().view(), weight)) {
        next();
        addDecl(kFontWeight, CSSValue::integer(weight));
        return finishDeclaration();
    }
    return parseGenericValue(kFontWeight);
}

// The result is the word's place in kStretchWords plus one, the same 1 to 9 scale as
// stretchForPercent: "condensed" and 75% both give 3. An unrecognised value is left unread and
// adds no declaration.
bool CSSParser::parseFontStretch() {
    const Token t = peek();
    int stretch = 0;
    for (int i = 0; i < 9; ++i)
        if (t.isIdent(kStretchWords[i])) stretch = i + 1;
    if (t.kind == TokenType::Percentage) stretch = stretchForPercent(t.number);
    if (stretch != 0) {
        next();
        addDecl(kFontStretch, CSSValue::integer(stretch));
    }
    return finishDeclaration();
}

// The written name selects the grammar: font-feature-settings takes quoted tags with an optional
// number, on or off, while any other name takes the keywords of kVariantKeywords. Both end up in
// the same list and the same property.
bool CSSParser::parseFontFeatures(std::string_view writtenName) {
    qk::SmallVector<FontFeatureSpec, 4> features;
    auto add = [&](uint32_t featureTag, uint32_t value) {
        if (features.size() < kMaxFeatures) features.push_back({featureTag, value});
    };
    const bool settings = equalsIgnoreCase(writtenName, "font-feature-settings");
    while (!peek().isValueEnd()) {
        const Token t = next();
        if (settings) {
            // The tag is taken from the first four bytes, so a shorter string would not have
            // enough to read.
            if (t.kind != TokenType::String || t.length < 4) continue;
            uint32_t featureTag = 0;
            for (int i = 0; i < 4; ++i) {
                const char c = t.text[i] == '\0' ? ' ' : t.text[i];
                featureTag = featureTag << 8 | uint8_t(c);
            }
            uint32_t value = 1;
            if (peekIs(TokenType::Number)) {
                const float n = next().number;
                // Converting a float outside the uint32_t range is undefined, so both ends are
                // clamped first. The negated test also sends NaN to 0; 2.7 becomes 2.
                value = !(n > 0) ? 0u : n >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(n);
            } else if (peek().isIdent("on")) {
                next();
            } else if (peek().isIdent("off")) {
                next();
                value = 0;
            }
            add(featureTag, value);
        } else if (t.kind == TokenType::Ident && t.length >= 3 && t.length <= 26) {
            for (const VariantKeyword& k : kVariantKeywords)
                if (t.isIdent(k.name))
                    for (uint32_t featureTag : k.tags)
                        if (featureTag != 0) add(featureTag, k.value);
        }
    }
    // Added even when the list is empty, so a value such as normal still produces a declaration.
    addDecl(kFontFeatureSettings,
            CSSValue::integer(sheet_.addFontFeatureList({features.data(), features.size()})));
    return finishDeclaration();
}

// The parts before the size may come in any order, the size ends that section, and the rest is the
// family list. Parts that are not written stay normal and are declared as such, which resets
// values from earlier rules.
bool CSSParser::parseFontShorthand() {
    static constexpr PropertyID kOrder[] = {kFontSize, kFontStyle, kFontWeight, kLineHeight, kFontFamily};
    if (consumeInherit()) {
        for (PropertyID id : kOrder)
            addDecl(id, CSSValue::inherit());
        return finishDeclaration();
    }
    const CSSValue normal = CSSValue::keyword(kKwNormal);
    CSSValue size, style = normal, weight = normal, lineHeight = normal;
    bool hasSize = false;
    for (int i = 0; i < 5; ++i) {
        int alias = 0;
        // Weight words are tried before the general value parser sees them, and are stored as
        // numbers.
        if (peekIs(TokenType::Ident) && fontWeightAlias(peek().view(), alias)) {
            next();
            weight = CSSValue::integer(alias);
            continue;
        }
        if (peek().isValueEnd() || peekIs(TokenType::Slash)) break;
        CSSValue v;
        bool result = false;
        const SlotRead read = readShorthandSlot(v, kOrder, result);
        if (read == SlotRead::Done) return result;
        if (read == SlotRead::Skip) continue;
        // The unit tells size from weight: in "700 16px" the 700 has none and becomes the weight,
        // while 16px becomes the size.
        if (v.isNumeric() && v.unit != kUnitNone) {
            size = v;
            hasSize = true;
            if (peekIs(TokenType::Slash)) {
                next();
                CSSValue lh;
                const SlotRead lhRead = readShorthandSlot(lh, kOrder, result);
                if (lhRead == SlotRead::Done) return result;
                // When the slot was skipped, the line height stays normal.
                if (lhRead == SlotRead::Value) lineHeight = lh;
            }
            break;
        }
        if (v.kind == ValueKind::Integer && v.unit == kUnitNone)
            weight = v;
        else if (v.isKeyword(kKwItalic))
            style = v;
        else if (v.isKeyword(kKwBold))
            weight = v;
    }
    uint16_t family = kUnknownFontFamily;
    bool familyWritten = false;
    while (!peek().isValueEnd()) {
        const Token t = next();
        if (t.kind == TokenType::Comma) continue;
        if (!isVarFunction(t) && t.kind != TokenType::String && t.kind != TokenType::Ident) continue;
        familyWritten = true;
        if (family > kLastFontFamily)
            family = resolveFamilyToken(t);
        else if (isVarFunction(t))
            parseFunctionValue(t.view());
    }
    // Size and family are both required. A family that was written but did not resolve still
    // counts, and the default family takes its place.
    if (hasSize && familyWritten) {
        addDecl(kFontSize, size);
        addDecl(kFontStyle, style);
        addDecl(kFontWeight, weight);
        addDecl(kLineHeight, lineHeight);
        addDecl(kFontFamily, CSSValue::integer(family <= kLastFontFamily ? family : defaultFontFamily()));
    }
    return finishDeclaration();
}

// The integer declared for kContent is 0 for no content, the code point for a string, and 1 for
// other valid values.
bool CSSParser::parseContent() {
    const Token t = peek();
    if (t.kind == TokenType::String) {
        next();
        // At least 1, because 0 stands for no content.
        addDecl(kContent, CSSValue::integer(int32_t(std::max<uint32_t>(contentCodePoint(t.view()), 1))));
    } else if (t.isFunction("attr")) {
        next();
        uint32_t id = 0;
        if (peekIs(TokenType::Ident)) id = cssId(next().view());
        // Whatever follows the attribute name inside attr() is passed over; without a name the id
        // stays 0.
        skipToCloseParen();
        addDecl(kContentAttr, CSSValue::integer(int32_t(id)));
    } else {
        const CSSValue v = parseValue();
        const bool none = !v.valid() || v.kind == ValueKind::Inherit || v.isKeyword(kKwNone) ||
                          v.isKeyword(kKwNormal) || v.isKeyword(kKwInitial) || v.isKeyword(kKwUnset);
        addDecl(kContent, CSSValue::integer(none ? 0 : 1));
    }
    return finishDeclaration();
}

} // namespace zr::css
