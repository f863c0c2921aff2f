/*
 * Drives the parse: tokens are pulled from one tokenizer, rules are told apart from at-rules, and
 * selectors, declarations and values end up in the sheet. Declarations gather in pending_ and
 * reach the sheet when parseDeclaration commits them, so a rule only needs a start index and a
 * count. parseValue and parseFunctionValue call each other for nested values, bounded by a shared
 * depth counter. After a problem, the skip helpers move to a brace, semicolon or parenthesis and
 * the loops carry on. Once the text is read, parse() sorts the rules and, given a context,
 * runImagePass walks the finished sheet to request its images.
 */
#include "zr/styling/css/css_parser.h"

#include "qk/math/saturate.h"
#include "zr/styling/css/parse_helpers.h"
#include "zr/styling/css/style_context.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zr::css {

namespace {

// Deeper function values or blocks than this are refused with an error. It
// only bounds the recursion: it stays above the 64 levels that colour mixes,
// relative colours and calc() allow, so those report their own limit first,
// even when the whole nest sits inside another function.
constexpr int kMaxValueDepth = 128;
// Replacements resolveVarEager makes before it gives up: a chain of 8 references still resolves, a
// ninth is an error. This is also what ends a cycle.
constexpr int kMaxVarSteps = 8;

// Units in kKept stay on the value for later resolution, while those in kAbsolute are folded into
// px here. Times become integer milliseconds without a unit and angles become plain degrees, so
// neither can be told from a bare number afterwards. An unknown unit only sets the flag; reporting
// it is left to the caller.
CSSValue dimensionValue(const Token& t, bool& unknownUnit) {
    unknownUnit = false;
    std::string_view unit = trailingLetters(t.view());
    static constexpr struct {
        const char* suffix;
        CSSUnit unit;
    } kKept[] = {{"px", kUnitPx}, {"pt", kUnitPt}, {"em", kUnitEm}, {"rem", kUnitRem},
                 {"mm", kUnitMm}, {"ex", kUnitEx}, {"ch", kUnitCh}};
    // The token's own form picks the kind: "12px" becomes an integer and "1.5px" a float, both
    // with the px unit.
    for (const auto& k : kKept)
        if (equalsIgnoreCase(unit, k.suffix))
            return t.isFloat ? CSSValue::number(t.number, k.unit)
                             : CSSValue::integer(qk::saturateToInt(t.number), k.unit);
    static constexpr struct {
        const char* suffix;
        float factor;
    } kAbsolute[] = {{"in", kPxPerInch}, {"cm", kPxPerCm}, {"pc", kPxPerPica}, {"q", kPxPerQuarterMm}};
    for (const auto& k : kAbsolute)
        if (equalsIgnoreCase(unit, k.suffix)) return CSSValue::number(t.number * k.factor, kUnitPx);
    if (equalsIgnoreCase(unit, "ms")) return CSSValue::integer(qk::saturateToInt(t.number));
    // Seconds are scaled before the conversion to an integer, so "0.25s" gives 250 rather than
    // losing its fraction.
    if (equalsIgnoreCase(unit, "s")) return CSSValue::integer(qk::saturateToInt(double(t.number) * 1000.0));
    if (equalsIgnoreCase(unit, "deg") || equalsIgnoreCase(unit, "rad") || equalsIgnoreCase(unit, "grad") ||
        equalsIgnoreCase(unit, "turn"))
        return CSSValue::number(angleToDegrees(t));
    unknownUnit = true;
    return CSSValue::invalid();
}

} // namespace

// 0.25turn and 100grad both give 90. Anything else, including a bare number, is taken as degrees
// already and returned unchanged.
float angleToDegrees(const Token& t) {
    std::string_view unit = trailingLetters(t.view());
    if (equalsIgnoreCase(unit, "turn")) return t.number * 360.0f;
    if (equalsIgnoreCase(unit, "grad")) return t.number * 0.9f;
    if (equalsIgnoreCase(unit, "rad")) return t.number * 57.295776f;
    return t.number;
}

bool isVarFunction(const Token& t) {
    return t.isFunction("var");
}

// importedUrls_ starts out pointing at this object's own list, so a memberwise copy of a parser
// would keep using the list of the parser it was copied from.
CSSParser::CSSParser(std::string_view text, StyleSheet& sheet, StyleContext* context, ImportResolver resolver,
                     void* userData, uint32_t importDepth)
    : tok_(text), sheet_(sheet), context_(context), resolver_(resolver), userData_(userData),
      importDepth_(importDepth), importedUrls_(&ownImportedUrls_) {}

// info_ is set after construction and before parsing, because registerUrl and resolveVarEager
// write to it on the way. The image pass needs the complete rule and declaration lists, so it
// comes last, and it uses context_ without a null check, hence the test here.
bool CSSParser::parse(std::string_view text, StyleSheet& sheet, StyleContext* context,
                      ImportResolver resolver, void* userData, bool deferImages, CSSParseInfo* info) {
    sheet.reserveForSource(text.size());
    CSSParser parser(text, sheet, context, resolver, userData, 0);
    parser.info_ = info;
    parser.parseStylesheet();
    sheet.sortRules();
    if (context != nullptr) parser.runImagePass(deferImages);
    return !parser.hadError_;
}

// Builds "property:value" and parses it as one declaration. The text must outlive the parser,
// whose tokenizer reads from it. The result tells whether the declaration was taken, which differs
// from being free of errors: a stray word after "!" records an error and still returns true from
// finishDeclaration.
bool CSSParser::parseDeclarationText(std::string_view property, std::string_view value, StyleSheet& sheet) {
    std::string text;
    text.reserve(property.size() + value.size() + 1);
    text.append(property).append(":").append(value);
    CSSParser parser(text, sheet, nullptr, nullptr, nullptr, 0);
    return parser.parseDeclaration();
}

// The offset is the tokenizer's position at the time of the call, so report before skipping ahead,
// or the error points behind the skipped text.
void CSSParser::error(std::string_view message) {
    hadError_ = true;
    sheet_.addError(tok_.offset(), qk::ImmutableString(message));
}

// Adds rules only. Sorting and the image pass belong to parse(), so a caller using this directly
// gets neither.
void CSSParser::parseStylesheet() {
    parseRuleList(false);
}

// A nested list ends at the "}" of its enclosing block and consumes it. At the top level a stray
// "}" is swallowed and parsing goes on. End of input closes either kind of list.
void CSSParser::parseRuleList(bool nested) {
    for (;;) {
        const Token& t = peek();
        switch (t.kind) {
        case TokenType::Eof:
            return;
        case TokenType::RightBrace:
            next();
            if (nested) return;
            break;
        case TokenType::Semicolon:
            next();
            break;
        case TokenType::AtKeyword:
            parseAtRule();
            break;
        default:
            parseRule();
            break;
        }
    }
}

// A nonzero mediaOrList_ takes precedence. Otherwise the two one-byte conditions share the word,
// the second in the high byte: conditions 3 and 5 give 5 * 256 + 3 = 1283. Without any condition
// the result is 0.
uint16_t CSSParser::currentMedia() const {
    if (mediaOrList_ != 0) return mediaOrList_;
    return uint16_t(mediaCondition2_ << 8 | mediaCondition1_);
}

// Each selector of a comma list gets its own rule over the same declaration range, so "a, b { ...
// }" adds two rules with equal first and count and successive order numbers. One bad selector
// discards the whole list: no rule is added before the block has been read.
void CSSParser::parseRule() {
    qk::SmallVector<uint16_t, 4> selectors;
    uint16_t index = kNoIndex;
    if (!parseSelector(index)) {
        recoverRule();
        return;
    }
    selectors.push_back(index);
    while (peekIs(TokenType::Comma)) {
        next();
        if (!parseSelector(index)) {
            recoverRule();
            return;
        }
        selectors.push_back(index);
    }
    if (!peekIs(TokenType::LeftBrace)) {
        error("Expected '{' after selector");
        recoverRule();
        return;
    }
    next();
    uint16_t first = 0, count = 0;
    parseDeclarationBlock(first, count);
    for (uint16_t selector : selectors)
        sheet_.addRule({selector, first, count, ruleOrder_++, currentMedia()});
}

// Starts wherever the selector failed. If a "{" comes up, its block is skipped with nested blocks
// counted, so declarations inside are not mistaken for selectors.
void CSSParser::recoverRule() {
    for (;;) {
        Token t = next();
        if (t.kind == TokenType::Eof || t.kind == TokenType::RightBrace) return;
        if (t.kind == TokenType::LeftBrace) {
            skipToEndOfBlock();
            return;
        }
    }
}

// Expects the opening "{" to be consumed already, hence the starting depth of 1. For "a { } b }"
// the depth runs 1, 2, 1, 0.
void CSSParser::skipToEndOfBlock() {
    int depth = 1;
    while (depth > 0) {
        Token t = next();
        if (t.kind == TokenType::Eof) return;
        if (t.kind == TokenType::LeftBrace) ++depth;
        if (t.kind == TokenType::RightBrace) --depth;
    }
}

// The count is the growth of the sheet's list, not the number of declarations written: a shorthand
// may add several entries and a dropped declaration none. End of input closes the block as "}"
// would.
void CSSParser::parseDeclarationBlock(uint16_t& first, uint16_t& count) {
    size_t before = sheet_.declarations().size();
    while (!peekIs(TokenType::RightBrace) && !peekIs(TokenType::Eof))
        parseDeclaration();
    first = uint16_t(std::min<size_t>(before, 0xFFFF));
    count = uint16_t(sheet_.declarations().size() - before);
    if (peekIs(TokenType::RightBrace)) next();
}

// Works like a transaction on pending_. A bad string or url token read anywhere in the declaration
// discards everything gathered, even if the body accepted it. The body's result does not hold back
// the commit, so a failing body has to empty pending_ itself, as dropDeclaration does. Var
// fallbacks are written straight to the sheet and are not taken back.
bool CSSParser::parseDeclaration() {
    pending_.clear();
    const uint32_t badBefore = tok_.badCount();
    bool taken = parseDeclarationBody();
    if (tok_.badCount() != badBefore) {
        error("Bad string/url token in declaration");
        taken = false;
    } else {
        for (const Declaration& d : pending_)
            sheet_.addDeclaration(d);
    }
    pending_.clear();
    return taken;
}

// Call this after the longhands have been added: "!important" marks what is in pending_ at that
// moment. Another word after "!" is reported, but the declaration is kept.
bool CSSParser::finishDeclaration() {
    if (peekIs(TokenType::Bang)) {
        next();
        if (peek().isIdent("important")) {
            next();
            for (Declaration& d : pending_)
                d.important = 1;
        } else {
            error("Expected 'important' after '!'");
        }
    }
    if (peekIs(TokenType::Semicolon)) next();
    return true;
}

bool CSSParser::consumeInherit() {
    if (!peek().isIdent("inherit")) return false;
    next();
    return true;
}

// Clearing pending_ keeps longhands gathered before the problem out of the sheet. The constant
// false lets a grammar function end with "return dropDeclaration()".
bool CSSParser::dropDeclaration() {
    pending_.clear();
    skipToSemicolonOrBrace();
    return false;
}

void CSSParser::skipToSemicolonOrBrace() {
    for (;;) {
        const Token& t = peek();
        // A "}" is left in place, since parseDeclarationBlock needs it to find the end of its
        // block.
        if (t.kind == TokenType::Eof || t.kind == TokenType::RightBrace) return;
        next();
        if (t.kind == TokenType::Semicolon) return;
    }
}

// The function token includes its "(", so it opens a level just as a bare parenthesis does, and
// the caller's own function accounts for the starting 1.
void CSSParser::skipFunctionBody() {
    int depth = 1;
    while (depth > 0) {
        Token t = next();
        if (t.kind == TokenType::Eof) return;
        if (t.kind == TokenType::LeftParen || t.kind == TokenType::Function) ++depth;
        if (t.kind == TokenType::RightParen) --depth;
    }
}

void CSSParser::skipToCloseParen() {
    for (;;) {
        Token t = next();
        if (t.kind == TokenType::Eof || t.kind == TokenType::RightParen) return;
    }
}

// Either receiver may be absent. The info list gets one entry per use, so a repeated url appears
// repeatedly.
void CSSParser::registerUrl(std::string_view url) {
    if (context_ != nullptr) context_->registerImage(url, url, 0, false, true);
    if (info_ != nullptr) info_->urls.emplace_back(url);
}

// Reads one value: a single token, or a function through its end. A token that cannot start a
// value yields invalid and is not consumed, so a loop over values must advance by itself or it
// will never end.
CSSValue CSSParser::parseValue() {
    const Token t = peek();
    switch (t.kind) {
    case TokenType::Ident: {
        next();
        ValueWord word;
        // Value words win over colour names, and only a word that is neither becomes a name.
        // Line-width words are invalid, not names, unless lineWidthKeywords_ is set.
        if (lookupValueWord(t.view(), word)) {
            switch (word.kind) {
            case ValueWordKind::Keyword:
                return CSSValue::keyword(CSSKeyword(word.argument));
            case ValueWordKind::Inherit:
                return CSSValue::inherit();
            case ValueWordKind::Transparent:
                return CSSValue::color(0);
            case ValueWordKind::LineWidth:
                return lineWidthKeywords_ ? CSSValue::integer(word.argument, kUnitPx) : CSSValue::invalid();
            }
        }
        uint32_t color = 0;
        if (lookupNamedColor(t.view(), color)) return CSSValue::color(color);
        return CSSValue::name(cssId(t.view()));
    }
    case TokenType::Hash:
        next();
        return parseColor(t.view());
    case TokenType::Number:
        next();
        return t.isFloat ? CSSValue::number(t.number) : CSSValue::integer(qk::saturateToInt(t.number));
    case TokenType::Percentage:
        next();
        return CSSValue::number(t.number, kUnitPercent);
    case TokenType::Dimension: {
        next();
        bool unknown = false;
        CSSValue v = dimensionValue(t, unknown);
        if (unknown) error("Unknown dimension unit");
        return v;
    }
    case TokenType::String:
        next();
        return CSSValue::name(cssId(t.view()));
    // An at-word in value position is a variable reference; the 0 means it has no fallback.
    case TokenType::AtKeyword:
        next();
        return CSSValue::varRef(cssId(t.view()), 0);
    case TokenType::Function:
        next();
        return parseFunctionValue(t.view());
    case TokenType::Url:
        next();
        if (t.bad) return CSSValue::invalid();
        if (context_ != nullptr || info_ != nullptr) registerUrl(t.view());
        return CSSValue::name(cssId(t.view()));
    default:
        return CSSValue::invalid();
    }
}

// The name's token and its "(" are already consumed. An unknown function is invalid without an
// error, and its body is skipped so that reading resumes behind its ")".
CSSValue CSSParser::parseFunctionValue(std::string_view name) {
    if (valueDepth_ >= kMaxValueDepth) {
        error("Function values nested too deeply");
        // Skipping the refused body leaves the enclosing functions to find their own ")".
        skipFunctionBody();
        return CSSValue::invalid();
    }
    DepthGuard guard(valueDepth_);

    auto is = [name](std::string_view n) { return equalsIgnoreCase(name, n); };
    if (is("calc") || is("min") || is("max") || is("clamp")) return parseCalcFunction(name);
    // For "var(--gap, 4px)" this stores 4px in the sheet and returns a reference with the name's
    // id and the fallback's index. Only the first fallback value is kept: in "var(--gap, 1px 2px)"
    // the 2px is passed over.
    if (is("var")) {
        uint32_t id = 0;
        const Token& first = peek();
        if (first.kind == TokenType::Ident) {
            id = cssId(first.view());
            next();
        } else if (first.kind != TokenType::RightParen && first.kind != TokenType::Comma &&
                   !first.isValueEnd() && first.kind != TokenType::LeftBrace) {
            next();
        }
        uint16_t fallback = 0;
        if (peekIs(TokenType::Comma)) {
            next();
            CSSValue v = parseValue();
            if (v.valid()) fallback = sheet_.addVarFallback(v);
        }
        for (;;) {
            const Token& t = peek();
            if (t.kind == TokenType::RightParen) {
                next();
                return CSSValue::varRef(id, fallback);
            }
            // These tokens are not consumed, so the declaration or block around the broken var()
            // can still find its end.
            if (t.kind == TokenType::Eof || t.kind == TokenType::Semicolon ||
                t.kind == TokenType::LeftBrace || t.kind == TokenType::RightBrace) {
                error("unterminated var(): expected ')'");
                return CSSValue::invalid();
            }
            next();
        }
    }
    // Only a leading number or angle counts: "rotate(0.5turn)" gives 180, and anything else leaves
    // 0 degrees.
    if (is("rotate")) {
        float degrees = 0;
        if (peekIs(TokenType::Dimension) || peekIs(TokenType::Number)) degrees = angleToDegrees(next());
        skipToCloseParen();
        return CSSValue::number(degrees);
    }
    if (is("rgb") || is("rgba")) return parseColorRGB();
    if (is("hsl") || is("hsla")) return parseColorHSL();
    if (is("hwb")) return parseColorHWB();
    if (is("oklab")) return parseColorOklab();
    if (is("oklch")) return parseColorOklch();
    if (is("color")) return parseColorFunction();
    if (is("color-mix")) return parseColorMix();
    if (is("mix")) return parseColorMixLegacy();
    if (is("shade")) return parseColorShade(-1.0f);
    if (is("lighter")) return parseColorShade(1.3f);
    if (is("darker")) return parseColorShade(0.7f);
    if (is("alpha")) return parseColorAlphaOp();
    skipFunctionBody();
    return CSSValue::invalid();
}

// Replaces references until a plain value remains, looking in the sheet, then in the context, then
// at the reference's own fallback. A variable whose stored value is invalid counts as absent. With
// nothing left to try, the result is invalid without an error.
CSSValue CSSParser::resolveVarEager(CSSValue value) {
    for (int steps = 0; value.kind == ValueKind::VarRef; ++steps) {
        if (steps == kMaxVarSteps) {
            error("Cyclic or too deeply nested var() reference");
            return CSSValue::invalid();
        }
        const uint32_t id = value.payload;
        if (const auto* hit = sheet_.variables().find(id); hit != nullptr && hit->value.valid()) {
            value = hit->value;
            continue;
        }
        if (context_ != nullptr) {
            // Set before the lookup, so a miss counts too: the result then depends on the context
            // lacking the variable.
            if (info_ != nullptr) info_->usesContextVariables = 1;
            if (const auto* hit = context_->variables.find(id); hit != nullptr && hit->value.valid()) {
                value = hit->value;
                continue;
            }
        }
        if (value.aux == 0) return CSSValue::invalid();
        // Fallback indices are 1-based because 0 stands for none. The fallback may itself be a
        // reference, and it uses up a step like any other.
        value = sheet_.getVarFallback(uint16_t(value.aux - 1));
    }
    return value;
}

// Which images of the sheet may be drawn tiled, their raster sizes, and the
// request to load them.
void CSSParser::runImagePass(bool deferImages) {
    std::vector<uint32_t> repeatingTokens, plainTokens, allImages, tiledImages;
    bool keylessRepeats = false, universalPlain = false;
    const auto& decls = sheet_.declarations();
    // Negated parts are left out because ":not(.a)" says nothing about which tokens the element
    // does have.
    auto keyTokens = [this](const CSSRule& rule) {
        std::vector<uint32_t> ids;
        for (const SelectorPart& p : sheet_.subjectParts(rule))
            if (p.isKeyToken() && !p.negated()) ids.push_back(p.payload);
        return ids;
    };
    // b is sorted, so that large sheets do not compare every pair.
    auto shares = [](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        for (uint32_t x : a)
            if (std::binary_search(b.begin(), b.end(), x)) return true;
        return false;
    };
    // The last background-repeat in the rule decides. The range test relies on the repeating
    // keywords being numbered consecutively from kKwRepeat to kKwRepeatY. A value that is not a
    // keyword sets has but does not repeat.
    auto repeatOf = [&](const CSSRule& rule, bool& has) {
        has = false;
        bool repeats = false;
        for (size_t d = rule.firstDeclaration; d < size_t(rule.firstDeclaration) + rule.declarationCount; ++d)
            if (decls[d].property == kBackgroundRepeat) {
                has = true;
                const CSSValue& v = decls[d].value;
                repeats = v.kind == ValueKind::Keyword && v.payload >= kKwRepeat && v.payload <= kKwRepeatY;
            }
        return repeats;
    };
    // First pass: sorts rules that set background-repeat by whether they repeat and by the tokens
    // of their subject. Rules without such tokens could match nearly anything, so they set flags
    // instead. A non-repeating one counts only if its selector is a lone segment without
    // conditions.
    for (const CSSRule& rule : sheet_.rules()) {
        if (rule.declarationCount == 0) continue;
        bool has = false;
        bool repeats = repeatOf(rule, has);
        if (!has) continue;
        auto ids = keyTokens(rule);
        if (!ids.empty()) {
            auto& list = repeats ? repeatingTokens : plainTokens;
            list.insert(list.end(), ids.begin(), ids.end());
        } else if (repeats) {
            keylessRepeats = true;
        } else {
            const Selector& sel = sheet_.selectors()[rule.selector];
            bool universal = sel.segmentCount == 1;
            for (const SelectorPart& p : sheet_.subjectParts(rule))
                if (p.kind() != kPartNone) universal = false;
            if (universal) universalPlain = true;
        }
    }
    // shares() does a binary search in these lists, so they must be sorted before the second pass.
    for (std::vector<uint32_t>* list : {&repeatingTokens, &plainTokens}) {
        std::sort(list->begin(), list->end());
        list->erase(std::unique(list->begin(), list->end()), list->end());
    }
    for (const CSSRule& rule : sheet_.rules()) {
        if (rule.declarationCount == 0) continue;
        uint32_t image = 0;
        std::vector<uint32_t> layers;
        float largest = 0;
        bool sized = false;
        for (size_t d = rule.firstDeclaration; d < size_t(rule.firstDeclaration) + rule.declarationCount;
             ++d) {
            const Declaration& decl = decls[d];
            if (decl.property == kBackgroundImage && decl.value.kind == ValueKind::Name)
                image = decl.value.payload;
            if (decl.property == kBackgroundExtraLayers && decl.value.kind == ValueKind::Integer)
                for (const BackgroundLayer& l : sheet_.getBackgroundLayerList(uint16_t(decl.value.payload)))
                    if (l.image != 0) layers.push_back(l.image);
            if ((decl.property == kBackgroundSize || decl.property == kBackgroundSizeY) &&
                decl.value.kind == ValueKind::Number && decl.value.unit == kUnitPx &&
                decl.value.asFloat() > 0) {
                largest = std::max(largest, decl.value.asFloat());
                sized = true;
            }
        }
        if (image == 0 && layers.empty()) continue;
        bool hasRepeat = false;
        const bool repeats = repeatOf(rule, hasRepeat);
        auto ids = keyTokens(rule);
        // Cascade order is ignored, so a possible repeat is enough. ".a" with an image and no
        // repeat rule anywhere is tiled, the default. Adding ".a { background-repeat: no-repeat }"
        // puts its token in plainTokens and makes it untiled; a further repeating rule on ".a"
        // makes it tiled again.
        bool tiled;
        if (repeats)
            tiled = true;
        else if (hasRepeat || universalPlain)
            tiled = keylessRepeats || shares(ids, repeatingTokens);
        else if (shares(ids, plainTokens) && !keylessRepeats)
            tiled = shares(ids, repeatingTokens);
        else
            tiled = true;
        if (image != 0) layers.insert(layers.begin(), image);
        for (uint32_t id : layers) {
            allImages.push_back(id);
            if (tiled) tiledImages.push_back(id);
        }
        // The larger of the px width and height is used, and only for the main image; extra layers
        // get no raster size.
        if (sized && image != 0) context_->setBackgroundImageRasterSize(image, largest);
    }
    // Tiled images are in both lists, so they are requested plain first and then again as tiled.
    // Ids may repeat when several rules use one image.
    for (uint32_t id : allImages)
        context_->promoteImageToTexture(id, deferImages, false);
    for (uint32_t id : tiledImages)
        context_->promoteImageToTexture(id, deferImages, true);
    // Loading waits until the requests are made, so it runs once for the sheet.
    if (!deferImages) context_->loadDeferredImages();
}

} // namespace zr::css
