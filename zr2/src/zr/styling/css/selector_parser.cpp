#include "zr/styling/css/css_parser.h"

#include <string>

// Selectors: compounds of type, class, id, attribute and pseudo-class parts,
// joined by the four combinators, with their specificity.

namespace zr::css {

namespace {

uint32_t kindWord(PartKind kind) {
    return uint32_t(kind) << kPartKindShift;
}

int popcount(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1)
        ++n;
    return n;
}

// an+b as written in :nth-child(); false when it is no such formula.
bool parseNthFormula(std::string_view text, int& a, int& b) {
    if (text == "odd") {
        a = 2;
        b = 1;
        return true;
    }
    if (text == "even") {
        a = 2;
        b = 0;
        return true;
    }
    size_t i = 0;
    auto digits = [&](int& out) {
        size_t start = i;
        long value = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (value < 1000000) value = value * 10 + (text[i] - '0');
            ++i;
        }
        out = int(value);
        return i > start;
    };
    int sign = 1;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) sign = text[i++] == '-' ? -1 : 1;
    int number = 0;
    const bool hasDigits = digits(number);
    if (i < text.size() && text[i] == 'n') {
        ++i;
        a = sign * (hasDigits ? number : 1);
        b = 0;
        if (i < text.size()) {
            if (text[i] != '+' && text[i] != '-') return false;
            int bSign = text[i++] == '-' ? -1 : 1;
            int value = 0;
            if (!digits(value)) return false;
            b = bSign * value;
        }
        return i == text.size();
    }
    if (!hasDigits || i != text.size()) return false;
    a = 0;
    b = sign * number;
    return true;
}

int clamp16(int v) {
    return v < -32768 ? -32768 : v > 32767 ? 32767 : v;
}

} // namespace

bool CSSParser::appendPart(uint32_t word, uint32_t payload, bool& hasPart) {
    if (!sheet_.addPart({word, payload})) return false;
    hasPart = true;
    return true;
}

bool CSSParser::parsePseudoClass(uint32_t& bit) {
    if (!peekIs(TokenType::Ident)) {
        error("Expected pseudo-class name after ':'");
        return false;
    }
    bit = lookupPseudoClass(next().view());
    if (bit == 0) {
        error("Unknown pseudo-class");
        return false;
    }
    return true;
}

void CSSParser::attachPseudoToSegment(uint32_t bits, bool& hasPart) {
    const auto& parts = sheet_.parts();
    if (parts.size() > segmentFirstPart_ && !parts.back().negated()) {
        sheet_.orIntoLastPart(bits & kPartPseudoMask);
        return;
    }
    appendPart(bits & kPartPseudoMask, 0, hasPart);
}

void CSSParser::parseNthArgument(uint32_t bit, bool& hasPart) {
    std::string text;
    for (;;) {
        Token t = next();
        if (t.kind == TokenType::Eof || t.kind == TokenType::RightParen) break;
        for (char c : t.view()) {
            if (text.size() >= 39) break;
            text.push_back(c >= 'A' && c <= 'Z' ? char(c + 32) : c);
        }
    }
    int a = 0, b = 0;
    if (!parseNthFormula(text, a, b)) {
        error("Invalid :nth-child() argument");
        return;
    }
    uint32_t payload = uint32_t(clamp16(a)) << 16 | (uint32_t(clamp16(b)) & 0xFFFF);
    appendPart(bit, payload, hasPart);
}

void CSSParser::parsePseudoElement(bool& hasPart) {
    Token t = next();
    if (t.isIdent("before")) {
        selectorPseudoElement_ = 1;
    } else if (t.isIdent("after")) {
        selectorPseudoElement_ = 2;
    } else {
        error(t.kind == TokenType::Ident ? "Unknown pseudo-element"
                                         : "Expected pseudo-element name after '::'");
        selectorAborted_ = true;
        return;
    }
    if (sheet_.parts().size() == segmentFirstPart_) appendPart(0, 0, hasPart);
    const Token& after = peek();
    if (after.kind != TokenType::Eof && after.kind != TokenType::Comma &&
        after.kind != TokenType::LeftBrace) {
        error("Unsupported: selector continues after a pseudo-element");
        selectorAborted_ = true;
    }
}

bool CSSParser::parseNotArgument() {
    bool accepted = false;
    uint32_t word = kPartNegated, payload = 0;
    const Token first = peek();
    switch (first.kind) {
    case TokenType::Ident:
        next();
        word |= kindWord(kPartType);
        payload = cssId(first.view());
        accepted = true;
        break;
    case TokenType::Hash:
        next();
        word |= kindWord(kPartId);
        payload = cssId(first.view());
        accepted = true;
        break;
    case TokenType::Dot: {
        next();
        Token name = next();
        if (name.kind == TokenType::Ident) {
            word |= kindWord(kPartClass);
            payload = cssId(name.view());
            accepted = true;
        }
        break;
    }
    case TokenType::Colon: {
        next();
        uint32_t bit = 0;
        if (parsePseudoClass(bit)) {
            if (bit & kStructuralPseudoMask) {
                word |= bit;
                accepted = true;
            } else {
                error("Only structural pseudo-classes are supported inside :not()");
            }
        }
        break;
    }
    case TokenType::Star:
        next();
        accepted = true;
        break;
    default:
        break;
    }
    if (peekIs(TokenType::RightParen) || peekIs(TokenType::Eof)) {
        if (peekIs(TokenType::RightParen)) next();
        if (!accepted) {
            selectorAborted_ = true;
            return false;
        }
        bool hasPart = false;
        return appendPart(word, payload, hasPart);
    }
    skipFunctionBody();
    if (accepted) error("Unsupported: compound :not() argument");
    selectorAborted_ = true;
    return false;
}

bool CSSParser::parseSelectorSegment() {
    bool hasPart = false;
    segmentFirstPart_ = uint16_t(sheet_.parts().size());
    const Token first = peek();
    if (first.kind == TokenType::Star) {
        next();
        appendPart(0, 0, hasPart);
    } else if (first.kind == TokenType::Ident) {
        next();
        appendPart(kindWord(kPartType), cssId(first.view()), hasPart);
    }
    while (!selectorAborted_) {
        const Token t = peek();
        const bool startsPart = t.kind == TokenType::Hash || t.kind == TokenType::Colon ||
                                t.kind == TokenType::Dot || t.kind == TokenType::LeftBracket;
        if (!startsPart || (hasPart && tok_.whitespaceBefore())) break;
        next();
        if (t.kind == TokenType::Dot) {
            Token name = next();
            if (name.kind != TokenType::Ident) {
                error("Expected class name after '.'");
                selectorAborted_ = true;
                break;
            }
            appendPart(kindWord(kPartClass), cssId(name.view()), hasPart);
        } else if (t.kind == TokenType::Hash) {
            appendPart(kindWord(kPartId), cssId(t.view()), hasPart);
        } else if (t.kind == TokenType::LeftBracket) {
            Token name = next();
            if (name.kind != TokenType::Ident) {
                error("Expected attribute name after '['");
                selectorAborted_ = true;
                break;
            }
            AttrMatcher matcher{cssId(name.view()), 0, 0};
            if (peekIs(TokenType::Equals)) {
                next();
                Token value = next();
                if (value.kind != TokenType::Ident && value.kind != TokenType::String) {
                    error("Expected value after '=' in attribute selector");
                    selectorAborted_ = true;
                    break;
                }
                matcher.value = cssId(value.view());
                matcher.hasValue = 1;
            }
            if (!peekIs(TokenType::RightBracket)) {
                error("Expected ']' to close attribute selector");
                selectorAborted_ = true;
                break;
            }
            next();
            appendPart(kindWord(kPartAttribute), sheet_.addAttrMatcher(matcher), hasPart);
        } else {
            const Token after = peek();
            if (after.kind == TokenType::Colon) {
                next();
                parsePseudoElement(hasPart);
            } else if (after.kind == TokenType::Function) {
                next();
                std::string_view name = after.view();
                if (equalsIgnoreCase(name, "not")) {
                    if (parseNotArgument()) hasPart = true;
                } else if (equalsIgnoreCase(name, "nth-child")) {
                    parseNthArgument(kPseudoNthChild, hasPart);
                } else if (equalsIgnoreCase(name, "nth-last-child")) {
                    parseNthArgument(kPseudoNthLastChild, hasPart);
                } else if (equalsIgnoreCase(name, "drop")) {
                    bool active = false;
                    for (Token a = next(); a.kind != TokenType::Eof && a.kind != TokenType::RightParen;
                         a = next())
                        if (a.isIdent("active")) active = true;
                    if (active) {
                        attachPseudoToSegment(kPseudoDropActive, hasPart);
                    } else {
                        error("Invalid :drop() argument (expected active)");
                        selectorAborted_ = true;
                    }
                } else {
                    skipFunctionBody();
                    error("Unsupported functional pseudo-class");
                    selectorAborted_ = true;
                }
            } else {
                uint32_t bit = 0;
                if (parsePseudoClass(bit))
                    attachPseudoToSegment(bit, hasPart);
                else
                    selectorAborted_ = true;
            }
        }
    }
    return hasPart;
}

bool CSSParser::parseSelector(uint16_t& index) {
    selectorFirstSegment_ = uint16_t(sheet_.segments().size());
    selectorPseudoElement_ = 0;
    selectorAborted_ = false;
    if (sheet_.overflow()) return false;

    qk::SmallVector<uint32_t, 8> states;
    uint32_t ids = 0, classes = 0, types = 0;
    auto addSegment = [&](uint16_t combinator) {
        const auto& parts = sheet_.parts();
        uint32_t state = 0;
        for (size_t i = segmentFirstPart_; i < parts.size(); ++i) {
            const SelectorPart& p = parts[i];
            state |= p.word;
            ids += p.kind() == kPartId;
            classes += (p.kind() == kPartClass || p.kind() == kPartAttribute) + popcount(p.pseudos());
            types += p.kind() == kPartType;
        }
        states.push_back(state & kStatePseudoMask);
        sheet_.addSegment({combinator, segmentFirstPart_, uint16_t(parts.size() - segmentFirstPart_)});
    };

    if (!parseSelectorSegment() || selectorAborted_) return false;
    addSegment(kCombNone);
    qk::SmallVector<uint16_t, 8> combinators;
    combinators.push_back(kCombNone);
    for (;;) {
        const Token t = peek();
        uint16_t combinator;
        switch (t.kind) {
        case TokenType::Greater:
            combinator = kCombChild;
            break;
        case TokenType::Plus:
            combinator = kCombAdjacent;
            break;
        case TokenType::Tilde:
            combinator = kCombGeneral;
            break;
        case TokenType::Ident:
        case TokenType::Hash:
        case TokenType::Dot:
        case TokenType::Star:
        case TokenType::Colon:
        case TokenType::LeftBracket:
            combinator = kCombDescendant;
            break;
        default:
            combinator = kCombNone;
            break;
        }
        if (combinator == kCombNone) break;
        const size_t n = states.size();
        const uint16_t last = combinators.back();
        if ((last == kCombAdjacent || last == kCombGeneral) && n >= 2 && states[n - 2] != 0) {
            error("Unsupported: state pseudo-class on a non-adjacent sibling segment");
            return false;
        }
        if (combinator != kCombDescendant) next();
        if (!parseSelectorSegment()) {
            if (!selectorAborted_) error("Expected a selector after the combinator");
            return false;
        }
        if (selectorAborted_) return false;
        addSegment(combinator);
        combinators.push_back(combinator);
    }

    Selector sel;
    const size_t n = states.size();
    const uint16_t subjectComb = combinators.back();
    sel.subjectPseudos = states[n - 1];
    const bool sibling = subjectComb == kCombAdjacent || subjectComb == kCombGeneral;
    for (size_t i = 0; i + 1 < n; ++i) {
        if (sibling && i + 2 == n)
            sel.siblingPseudos = states[i];
        else
            sel.ancestorPseudos |= states[i];
    }
    if (sel.siblingPseudos != 0) {
        const SelectorSegment& source = sheet_.segments()[selectorFirstSegment_ + n - 2];
        bool keyed = false;
        for (size_t i = source.firstPart; i < size_t(source.firstPart) + source.partCount; ++i)
            keyed |= sheet_.parts()[i].isKeyToken() && !sheet_.parts()[i].negated();
        if (!keyed) {
            error("Unsupported: state pseudo-class on a sibling source with no class/id/type token");
            sel.unsupported = 1;
        }
    }
    if (sheet_.overflow() || selectorAborted_) return false;
    if (selectorPseudoElement_) ++types;
    auto cap = [](uint32_t v) { return v > 255 ? 255u : v; };
    sel.specificity = cap(ids) << 16 | cap(classes) << 8 | cap(types);
    sel.segmentCount = uint16_t(n);
    sel.firstSegment = selectorFirstSegment_;
    sel.pseudoElement = selectorPseudoElement_;
    index = sheet_.addSelector(sel);
    return index != kNoIndex;
}

} // namespace zr::css
