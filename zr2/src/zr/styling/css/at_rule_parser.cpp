#include "zr/styling/css/css_parser.h"

#include <algorithm>

// At-rules: @media with the user-preference queries, @import through the
// caller's resolver, @keyframes and @define-color. Others are skipped.

namespace zr::css {

namespace {

constexpr uint32_t kMaxImportDepth = 16;
// Nested @media blocks beyond this depth are skipped with an error.
constexpr int kMaxBlockDepth = 32;
constexpr uint8_t kNegatedCondition = 0x40;

struct MediaFeature {
    const char* feature;
    const char* value;
    uint8_t code;
};
constexpr MediaFeature kMediaFeatures[] = {
    {"prefers-color-scheme", "light", 1},    {"prefers-color-scheme", "dark", 2},
    {"prefers-contrast", "more", 3},         {"prefers-contrast", "less", 4},
    {"prefers-reduced-motion", "reduce", 5},
};

} // namespace

void CSSParser::parseAtRule() {
    const Token keyword = next();
    std::string_view name = keyword.view();
    if (equalsIgnoreCase(name, "media")) {
        if (!parseMediaAtRule()) recoverRule();
    } else if (equalsIgnoreCase(name, "import")) {
        parseImportAtRule();
    } else if (equalsIgnoreCase(name, "keyframes")) {
        if (!parseKeyframesAtRule()) recoverRule();
    } else if (equalsIgnoreCase(name, "define-color")) {
        parseDefineColorAtRule();
    } else {
        for (;;) {
            Token t = next();
            if (t.kind == TokenType::Eof || t.kind == TokenType::Semicolon) return;
            if (t.kind == TokenType::LeftBrace) {
                skipToEndOfBlock();
                return;
            }
        }
    }
}

uint8_t CSSParser::parseMediaCondition() {
    if (!peekIs(TokenType::LeftParen)) return 0;
    next();
    const Token feature = next();
    if (peekIs(TokenType::Colon)) next();
    const Token value = next();
    if (peekIs(TokenType::RightParen)) next();
    for (const MediaFeature& f : kMediaFeatures)
        if (equalsIgnoreCase(feature.view(), f.feature) && equalsIgnoreCase(value.view(), f.value))
            return f.code;
    return 0;
}

void CSSParser::parseMediaQueryList(MediaBranches& branches) {
    auto endsQuery = [](const Token& t) {
        return t.kind == TokenType::Comma || t.kind == TokenType::Semicolon ||
               t.kind == TokenType::LeftBrace || t.kind == TokenType::Eof;
    };
    for (;;) {
        bool negated = false, typeGiven = false, typeMatches = false, never = false, hasCondition = false;
        while (!endsQuery(peek()) && !peekIs(TokenType::LeftParen)) {
            const Token t = next();
            if (t.kind != TokenType::Ident) continue;
            if (t.isIdent("not")) {
                negated = true;
            } else if (t.isIdent("only") || t.isIdent("and")) {
            } else if (!typeGiven) {
                typeGiven = true;
                typeMatches = t.isIdent("all") || t.isIdent("screen");
            }
        }
        uint8_t first = 0, second = 0;
        if (typeGiven && !typeMatches && !negated) {
            never = true;
        } else if (peekIs(TokenType::LeftParen)) {
            hasCondition = true;
            first = parseMediaCondition();
            if (first == 0) {
                never = true;
            } else if (peek().isIdent("and")) {
                next();
                second = parseMediaCondition();
                if (second == 0) never = true;
            }
        } else if (typeGiven) {
            never = negated && typeMatches;
        } else {
            never = true;
        }
        while (!endsQuery(peek())) {
            if (next().kind == TokenType::LeftParen) never = true;
        }
        if (!never) {
            if (negated && hasCondition) {
                branches.push_back(uint16_t(first | kNegatedCondition));
                if (second != 0) branches.push_back(uint16_t(second | kNegatedCondition));
            } else {
                branches.push_back(uint16_t(second << 8 | first));
            }
        }
        if (!peekIs(TokenType::Comma)) return;
        next();
    }
}

bool CSSParser::pushMediaCondition(const MediaBranches& branches) {
    const bool hasContext = mediaOrList_ != 0 || mediaCondition1_ != 0 || mediaCondition2_ != 0;
    if (!hasContext) {
        if (branches.size() > 1) {
            uint16_t index = sheet_.addMediaOrList({branches.data(), branches.size()});
            if (index != kNoIndex) {
                mediaOrList_ = uint16_t(index | 0x8000);
                return true;
            }
        }
        mediaCondition1_ = uint8_t(branches[0]);
        mediaCondition2_ = uint8_t(branches[0] >> 8);
        return true;
    }
    if (mediaOrList_ != 0 || branches.size() > 1) return false;
    uint8_t conditions[4];
    int n = 0;
    for (uint8_t c : {mediaCondition1_, mediaCondition2_, uint8_t(branches[0]), uint8_t(branches[0] >> 8)})
        if (c != 0) {
            if (n == 2) return false;
            conditions[n++] = c;
        }
    mediaCondition1_ = n > 0 ? conditions[0] : 0;
    mediaCondition2_ = n > 1 ? conditions[1] : 0;
    return true;
}

bool CSSParser::parseMediaAtRule() {
    MediaBranches branches;
    parseMediaQueryList(branches);
    if (!peekIs(TokenType::LeftBrace)) return false;
    next();
    if (branches.empty()) {
        skipToEndOfBlock();
        return true;
    }
    const uint8_t saved1 = mediaCondition1_, saved2 = mediaCondition2_;
    const uint16_t savedList = mediaOrList_;
    if (blockDepth_ >= kMaxBlockDepth) {
        error("Blocks nested too deeply");
        skipToEndOfBlock();
    } else if (!pushMediaCondition(branches)) {
        skipToEndOfBlock();
    } else {
        ++blockDepth_;
        parseRuleList(true);
        --blockDepth_;
    }
    mediaCondition1_ = saved1;
    mediaCondition2_ = saved2;
    mediaOrList_ = savedList;
    return true;
}

void CSSParser::parseImportAtRule() {
    std::string_view address;
    const Token t = peek();
    if (t.kind == TokenType::Url || t.kind == TokenType::String) {
        next();
        if (t.bad) {
            error("Bad string/url token in @import");
        } else {
            address = t.view();
            if (address.size() > 1 && (address.front() == '"' || address.front() == '\'') &&
                address.back() == address.front())
                address = address.substr(1, address.size() - 2);
        }
    } else {
        error("Expected url() or string after @import");
    }
    MediaBranches branches;
    const bool hasMedia =
        !peekIs(TokenType::Eof) && !peekIs(TokenType::Semicolon) && !peekIs(TokenType::LeftBrace);
    if (hasMedia) parseMediaQueryList(branches);
    while (!peekIs(TokenType::Eof) && !peekIs(TokenType::LeftBrace)) {
        if (next().kind == TokenType::Semicolon) break;
    }
    if (address.empty() || resolver_ == nullptr || (hasMedia && branches.empty())) return;
    if (importDepth_ >= kMaxImportDepth) {
        error("@import nesting too deep (cycle?)");
        return;
    }
    for (const qk::ImmutableString& url : *importedUrls_)
        if (url.view() == address) return;
    importedUrls_->push_back(qk::ImmutableString(address));

    qk::ImmutableString text;
    const bool resolved = resolver_(userData_, address, text);
    if (info_ != nullptr) info_->imports.push_back({qk::ImmutableString(address), text, resolved});
    if (!resolved) {
        error("@import target could not be resolved");
        return;
    }
    const uint8_t saved1 = mediaCondition1_, saved2 = mediaCondition2_;
    const uint16_t savedList = mediaOrList_;
    if (!hasMedia || pushMediaCondition(branches)) {
        CSSParser nested(text.view(), sheet_, context_, resolver_, userData_, importDepth_ + 1);
        nested.info_ = info_;
        nested.importedUrls_ = importedUrls_;
        nested.ruleOrder_ = ruleOrder_;
        nested.mediaCondition1_ = mediaCondition1_;
        nested.mediaCondition2_ = mediaCondition2_;
        nested.mediaOrList_ = mediaOrList_;
        nested.blockDepth_ = blockDepth_;
        nested.parseStylesheet();
        ruleOrder_ = nested.ruleOrder_;
        if (nested.hadError_) hadError_ = true;
    }
    mediaCondition1_ = saved1;
    mediaCondition2_ = saved2;
    mediaOrList_ = savedList;
}

bool CSSParser::extractStopEasing(uint16_t first, uint16_t count, KeyframeStop& easing) {
    bool found = false;
    const auto& decls = sheet_.declarations();
    for (size_t d = first; d < size_t(first) + count && d < decls.size(); ++d) {
        const Declaration& decl = decls[d];
        if (decl.property != kAnimationTimingFunction || decl.value.kind != ValueKind::Integer ||
            decl.value.payload >= 0x10000)
            continue;
        auto list = sheet_.getAnimationList(uint16_t(decl.value.payload));
        if (list.empty()) continue;
        const AnimationSpec& a = list[0];
        easing.easingKind = a.easingKind;
        easing.stepsPosition = a.stepsPosition;
        easing.stepCount = a.stepCount;
        easing.easingPreset = a.easingPreset;
        easing.x1 = a.x1;
        easing.y1 = a.y1;
        easing.x2 = a.x2;
        easing.y2 = a.y2;
        easing.hasEasing = 1;
        found = true;
    }
    return found;
}

bool CSSParser::parseKeyframesAtRule() {
    if (!peekIs(TokenType::Ident)) {
        error("Expected animation name after @keyframes");
        return false;
    }
    const uint32_t name = cssId(next().view());
    if (!peekIs(TokenType::LeftBrace)) {
        error("Expected '{' after @keyframes name");
        return false;
    }
    next();
    std::vector<KeyframeStop> stops;
    for (;;) {
        if (peekIs(TokenType::RightBrace)) {
            next();
            break;
        }
        if (peekIs(TokenType::Eof)) break;
        qk::SmallVector<float, 4> offsets;
        for (;;) {
            const Token t = peek();
            if (t.kind == TokenType::Percentage)
                offsets.push_back(std::clamp(t.number / 100.0f, 0.0f, 1.0f));
            else if (t.kind == TokenType::Number && t.number == 0)
                offsets.push_back(0);
            else if (t.isIdent("from"))
                offsets.push_back(0);
            else if (t.isIdent("to"))
                offsets.push_back(1);
            else
                break;
            next();
            if (!peekIs(TokenType::Comma)) break;
            next();
        }
        if (offsets.empty() || !peekIs(TokenType::LeftBrace)) {
            error("Expected keyframe selector or '{'");
            while (!peekIs(TokenType::RightBrace) && !peekIs(TokenType::Eof))
                if (next().kind == TokenType::Semicolon) break;
            continue;
        }
        next();
        uint16_t first = 0, count = 0;
        parseDeclarationBlock(first, count);
        KeyframeStop stop;
        extractStopEasing(first, count, stop);
        stop.firstDeclaration = first;
        stop.declarationCount = count;
        for (float offset : offsets) {
            stop.offset = offset;
            stops.push_back(stop);
        }
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const KeyframeStop& a, const KeyframeStop& b) { return a.offset < b.offset; });
    sheet_.addKeyframeRule(name, stops);
    return true;
}

void CSSParser::parseDefineColorAtRule() {
    if (!peekIs(TokenType::Ident)) {
        error("@define-color expects a name");
        while (!peekIs(TokenType::RightBrace) && !peekIs(TokenType::Eof))
            if (next().kind == TokenType::Semicolon) break;
        return;
    }
    const uint32_t name = cssId(next().view());
    lineWidthKeywords_ = false;
    CSSValue value = resolveVarEager(parseValue());
    sheet_.variables().set(name, value, currentMedia());
    if (peekIs(TokenType::Semicolon)) next();
}

} // namespace zr::css
