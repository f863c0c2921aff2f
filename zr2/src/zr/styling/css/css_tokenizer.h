#pragma once

#include <cstdint>
#include <string_view>

namespace zr::css {

enum class TokenType : uint8_t {
    Eof = 0,
    Ident,
    Hash,
    Number,
    Percentage,
    Dimension,
    String,
    Colon,
    Semicolon,
    Comma,
    Dot,
    Star,
    Greater,
    LeftBrace,
    RightBrace,
    LeftParen,
    RightParen,
    LeftBracket,
    RightBracket,
    Slash,
    Minus,
    Plus,
    Tilde,
    Equals,
    Bang,
    AtKeyword,
    Function,
    Url,
    Delim,
};

// One token: a view into the source, which must outlive it.
struct Token {
    const char* text = nullptr;
    uint64_t length = 0;
    float number = 0;
    TokenType kind = TokenType::Eof;
    uint8_t isFloat = 0;
    uint8_t bad = 0;

    std::string_view view() const { return {text, size_t(length)}; }
    bool is(TokenType t) const { return kind == t; }
    // An identifier equal to name, ASCII letters without case.
    bool isIdent(std::string_view name) const;
    bool isFunction(std::string_view name) const;
    // Eof, ";", "}" or "!": where a declaration value ends.
    bool isValueEnd() const {
        return kind == TokenType::Eof || kind == TokenType::Semicolon || kind == TokenType::RightBrace ||
               kind == TokenType::Bang;
    }
};

// Cuts CSS text into tokens without copying, allocating or failing. Holds one
// token of lookahead: peek() scans into it, next() takes it (or scans), and
// both count consumed and bad tokens so that parsers can tell whether a
// sub-parse took anything.
class CSSTokenizer {
public:
    explicit CSSTokenizer(std::string_view source);

    Token scanToken();
    Token next();
    const Token& peek();
    // Whitespace before the last scanned token (the peeked one after a peek).
    bool whitespaceBefore() const { return whitespaceBefore_ != 0; }
    // Byte offset of the cursor from the start of the text (a byte-order
    // mark included).
    uint64_t offset() const { return uint64_t(cursor_ - begin_); }
    bool match(char ch);
    bool skipWhitespaceAndComments();

    uint32_t consumedCount() const { return consumedCount_; }
    uint32_t badCount() const { return badCount_; }
    // For parsers that take a token with a bare scanToken().
    void countConsumed(const Token& t) {
        ++consumedCount_;
        badCount_ += t.bad;
    }

    static bool isIdentStart(unsigned char c);
    static bool isIdentChar(unsigned char c);
    static bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
    static bool wouldStartIdent(const char* p, const char* end);

private:
    friend class TokenTransaction;

    Token make(TokenType kind, const char* start, const char* stop) const;
    Token single(TokenType kind);
    Token readIdent(const char* start);
    Token readUrl(const char* start);
    // After a url's address: whitespace, then ")" or the end of input; false
    // for anything else.
    bool closeUrl();
    Token readNumber(const char* start);
    Token readString(char quote);
    Token readHash(const char* start);
    void skipName();
    bool escapeAt(const char* p) const;
    const char* skipEscape(const char* p) const;

    const char* begin_;
    const char* cursor_;
    const char* end_;
    uint32_t consumedCount_ = 0;
    uint32_t badCount_ = 0;
    Token lookahead_;
    uint8_t hasLookahead_ = 0;
    uint8_t whitespaceBefore_ = 0;
};

} // namespace zr::css
