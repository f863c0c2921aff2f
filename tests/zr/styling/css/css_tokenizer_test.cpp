/*
 * Feeds short sources to CSSTokenizer and compares the kind, text and flags of the tokens that
 * come out. The helpers cover the two usual shapes, a full token list and a single first token.
 * Other cases drive the tokenizer by hand, because they check state that changes with each call to
 * next(), such as the offset, the whitespace flag and the count of consumed tokens.
 */
#include "zr/styling/css/css_tokenizer.h"
#include "zr/styling/css/token_transaction.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::css {
namespace {

using T = TokenType;

// Holds a copy of the token's text, and has the equality that comparing two vectors of it
// requires.
struct Tok {
    T kind;
    std::string text;
    bool operator==(const Tok& o) const { return kind == o.kind && text == o.text; }
};

std::vector<Tok> tokens(std::string_view source) {
    CSSTokenizer tok(source);
    std::vector<Tok> out;
    // Eof ends the loop and is not stored, so a source made up of one unclosed comment gives an
    // empty list.
    for (Token t = tok.next(); t.kind != T::Eof; t = tok.next())
        out.push_back({t.kind, std::string(t.view())});
    return out;
}

// The token outlives its tokenizer, so callers pass string literals, whose characters stay alive.
Token first(std::string_view source) {
    CSSTokenizer tok(source);
    return tok.next();
}

// Several cases turn on how far a token reaches. In 5-3 the sign belongs to the second number,
// while 5--x is one dimension. In 1e+ no digit follows the sign, so e becomes the unit and the
// plus stands alone. Escapes stay undecoded in the text, and a backslash before a line break is no
// escape.
TEST(CSSTokenizer, CutsTextIntoTokens) {
    struct Case {
        std::string source;
        std::vector<Tok> expected;
    } cases[] = {
        {"a/**/b", {{T::Ident, "a"}, {T::Ident, "b"}}},
        {"a // x\n b", {{T::Ident, "a"}, {T::Ident, "b"}}},
        {"/* never closed", {}},
        {"-x --x -\\41", {{T::Ident, "-x"}, {T::Ident, "--x"}, {T::Ident, "-\\41"}}},
        {"-\\\n", {{T::Minus, "-"}, {T::Delim, "\\"}}},
        {"5.", {{T::Number, "5"}, {T::Dot, "."}}},
        {"1e+", {{T::Dimension, "1e"}, {T::Plus, "+"}}},
        {"5-3", {{T::Number, "5"}, {T::Number, "-3"}}},
        {"5--x", {{T::Dimension, "5--x"}}},
        {"#fff # @media @1",
         {{T::Hash, "fff"}, {T::Delim, "#"}, {T::AtKeyword, "media"}, {T::Delim, "@"}, {T::Number, "1"}}},
        {"foo( \\66oo", {{T::Function, "foo"}, {T::Ident, "\\66oo"}}},
        {"a>b+c~d*=!;:,{}[]()/",
         {{T::Ident, "a"},        {T::Greater, ">"},   {T::Ident, "b"},      {T::Plus, "+"},
          {T::Ident, "c"},        {T::Tilde, "~"},     {T::Ident, "d"},      {T::Star, "*"},
          {T::Equals, "="},       {T::Bang, "!"},      {T::Semicolon, ";"},  {T::Colon, ":"},
          {T::Comma, ","},        {T::LeftBrace, "{"}, {T::RightBrace, "}"}, {T::LeftBracket, "["},
          {T::RightBracket, "]"}, {T::LeftParen, "("}, {T::RightParen, ")"}, {T::Slash, "/"}}},
        {"50% 'q' <", {{T::Percentage, "50%"}, {T::String, "q"}, {T::Delim, "<"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tokens(c.source), c.expected) << c.source;
}

// The isFloat flag tells how the number was written, not its value: 1e3 sets it, while a 30-digit
// integer does not, although its stored number is rounded. An exponent too large gives the
// greatest finite float, and one too small gives 0.
TEST(CSSTokenizer, ReadsNumbersWithSignFractionAndExponent) {
    struct Case {
        const char* source;
        T kind;
        float number;
        bool isFloat;
    } cases[] = {
        {"-5", T::Number, -5, false},
        {"+.5", T::Number, 0.5f, true},
        {"-.5e1", T::Number, -5, true},
        {"1e3", T::Number, 1000, true},
        {"1em", T::Dimension, 1, false},
        {"1e400", T::Number, 3.4028235e38f, true},
        {"1e-50", T::Number, 0, true},
        {"50%", T::Percentage, 50, false},
        {"123456789012345678901234567890", T::Number, 1.2345679e29f, false},
    };
    for (const Case& c : cases) {
        Token t = first(c.source);
        EXPECT_EQ(t.kind, c.kind) << c.source;
        EXPECT_FLOAT_EQ(t.number, c.number) << c.source;
        EXPECT_EQ(t.isFloat != 0, c.isFloat) << c.source;
    }
    EXPECT_EQ(first("+.5").view(), "+.5");
}

// A bad token still consumes its remains, so url(a b)z yields "a" and continues at z. Reaching the
// end of the text inside a url or string is not counted as bad.
TEST(CSSTokenizer, UrlsAndStringsMarkBadInput) {
    struct Case {
        std::string source;
        T kind;
        std::string text;
        bool bad;
        std::string rest; // what the next token is
    } cases[] = {
        {"URL(x)", T::Url, "x", false, ""},     {"url( \"a b\" )z", T::Url, "a b", false, "z"},
        {"url(a b)z", T::Url, "a", true, "z"},  {"url(a", T::Url, "a", false, ""},
        {"url(a(b)z", T::Url, "a", true, "z"},  {"\"abc\nz", T::String, "abc", true, "z"},
        {"\"abc", T::String, "abc", false, ""}, {"'a\\'b'", T::String, "a\\'b", false, ""},
    };
    for (const Case& c : cases) {
        CSSTokenizer tok(c.source);
        Token t = tok.next();
        EXPECT_EQ(t.kind, c.kind) << c.source;
        EXPECT_EQ(t.view(), c.text) << c.source;
        EXPECT_EQ(t.bad != 0, c.bad) << c.source;
        // At the end of the text the next token is Eof with an empty view, which is what an empty
        // rest stands for.
        EXPECT_EQ(tok.next().view(), c.rest) << c.source;
        EXPECT_EQ(tok.badCount(), c.bad ? 1u : 0u) << c.source;
    }
}

// The flag describes the token returned last. A comment neither sets it nor clears it, so a space
// before the comment still counts.
TEST(CSSTokenizer, WhitespaceFlagIgnoresComments) {
    CSSTokenizer tok("a/**/b c");
    tok.next();
    tok.next();
    EXPECT_FALSE(tok.whitespaceBefore());
    tok.next();
    EXPECT_TRUE(tok.whitespaceBefore());
    CSSTokenizer spaced("a /**/b");
    spaced.next();
    spaced.next();
    EXPECT_TRUE(spaced.whitespaceBefore());
}

TEST(CSSTokenizer, ByteOrderMarkIsSkippedButCountsInOffsets) {
    // The literal is split because a hex escape takes every hex digit that follows, and "ab" would
    // be read as part of \xBF.
    CSSTokenizer tok("\xEF\xBB\xBF"
                     "ab");
    Token t = tok.next();
    EXPECT_EQ(t.view(), "ab");
    // The mark takes 3 bytes and the name 2.
    EXPECT_EQ(tok.offset(), 5u);
}

TEST(CSSTokenizer, PeekAndTransactionsGiveTokensBack) {
    CSSTokenizer tok("a b c");
    EXPECT_EQ(tok.peek().view(), "a");
    EXPECT_EQ(tok.consumedCount(), 0u);
    EXPECT_EQ(tok.next().view(), "a");
    {
        // Without commit() the transaction rewinds the tokenizer when it leaves scope, so b and c
        // come again and the consumed count falls back to 1.
        TokenTransaction speculative(tok);
        EXPECT_EQ(tok.next().view(), "b");
        EXPECT_EQ(tok.next().view(), "c");
    }
    EXPECT_EQ(tok.consumedCount(), 1u);
    {
        TokenTransaction kept(tok);
        EXPECT_EQ(tok.next().view(), "b");
        // After the commit the scope's end changes nothing, and reading goes on at c.
        kept.commit();
    }
    EXPECT_EQ(tok.next().view(), "c");
    EXPECT_EQ(tok.next().kind, T::Eof);
}

TEST(CSSTokenizer, EveryByteSequenceEndsInEof) {
    std::string source;
    for (int i = 0; i < 256; ++i)
        source.push_back(char(i));
    source += "url(\\";
    CSSTokenizer tok(source);
    size_t count = 0;
    // With 261 bytes of source, at most 261 tokens can come before Eof. The bound makes a
    // tokenizer that stops advancing fail here instead of looping forever.
    while (tok.next().kind != T::Eof)
        ASSERT_LT(++count, source.size() + 1);
}

} // namespace
} // namespace zr::css
