/*
 * Cuts CSS text into tokens that point back into the source, picking a reader by a table lookup on
 * the first byte. scanToken skips whitespace and comments, notes whether whitespace was seen, and
 * hands over to a reader that moves the shared cursor_ and builds a Token from two pointers. next
 * and peek sit on top of it with one token of lookahead, so cursor_ may already stand behind a
 * token the parser has not taken. A string cut by a line break or a malformed url still yields a
 * token, marked bad, and scanning goes on behind it.
 */
#include "zr/styling/css/css_tokenizer.h"

#include "zr/styling/css/css_vocabulary.h"

#include <cstring>

namespace zr::css {

namespace {

// Bits of the class table, which may be combined. kPlainStart means a name begins here without a
// further look, kSpecial means scanToken has to check the bytes that follow.
enum : uint8_t { kIdentStart = 1, kIdentChar = 2, kDigit = 4, kPlainStart = 8, kSpecial = 16 };

struct CharClassTable {
    uint8_t c[256] = {};
    constexpr CharClassTable() {
        for (int i = 0; i < 256; ++i) {
            // Bytes from 0x80 up count as letters, so a UTF-8 sequence stays whole inside a name
            // without being decoded. A zero byte is a letter too and does not end the text.
            bool letter = (i >= 'A' && i <= 'Z') || (i >= 'a' && i <= 'z') || i == '_' || i >= 0x80 || i == 0;
            if (letter) c[i] = kIdentStart | kIdentChar | kPlainStart;
            if (i >= '0' && i <= '9') c[i] = kIdentChar | kDigit;
        }
        // No kPlainStart here: a minus can open a name, open a negative number or stand alone, and
        // scanToken has to tell these apart.
        c[int('-')] = kIdentStart | kIdentChar | kSpecial;
        for (char s : {'"', '#', '\'', '+', '.', '@', '\\'})
            c[static_cast<unsigned char>(s)] = kSpecial;
    }
};
constexpr CharClassTable kCharClass;

inline uint8_t charClass(char c) {
    // The cast keeps bytes from 0x80 up from becoming negative indices where char is signed.
    return kCharClass.c[static_cast<unsigned char>(c)];
}

inline bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}
inline bool isLineBreak(char c) {
    return c == '\n' || c == '\f' || c == '\r';
}
inline bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// 10^n for 0 <= n <= 400 from a table of 1e0..1e31 and the four large
// factors, so that huge exponents cost a handful of multiplications.
double pow10Double(int n) {
    static constexpr double small[32] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10,
                                         1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21,
                                         1e22, 1e23, 1e24, 1e25, 1e26, 1e27, 1e28, 1e29, 1e30, 1e31};
    static constexpr double large[4] = {1e32, 1e64, 1e128, 1e256};
    // The low five bits pick the small factor and the next four bits the large ones: 70 = 64 + 6
    // gives 1e6 * 1e64. At 400 the product overflows to infinity, which readNumber turns into the
    // float limit or into zero.
    double result = small[n & 31];
    for (int bit = 0; bit < 4; ++bit)
        if (n & (32 << bit)) result *= large[bit];
    return result;
}

TokenType singleCharKind(char c) {
    switch (c) {
    case '!':
        return TokenType::Bang;
    case '(':
        return TokenType::LeftParen;
    case ')':
        return TokenType::RightParen;
    case '*':
        return TokenType::Star;
    case '+':
        return TokenType::Plus;
    case ',':
        return TokenType::Comma;
    case '-':
        return TokenType::Minus;
    case '.':
        return TokenType::Dot;
    case '/':
        return TokenType::Slash;
    case ':':
        return TokenType::Colon;
    case ';':
        return TokenType::Semicolon;
    case '=':
        return TokenType::Equals;
    case '>':
        return TokenType::Greater;
    case '[':
        return TokenType::LeftBracket;
    case ']':
        return TokenType::RightBracket;
    case '{':
        return TokenType::LeftBrace;
    case '}':
        return TokenType::RightBrace;
    case '~':
        return TokenType::Tilde;
    default:
        return TokenType::Delim;
    }
}

} // namespace

// Compares the text as written, with escapes left undecoded: "\63olor" spells color in CSS but
// does not match "color" here.
bool Token::isIdent(std::string_view name) const {
    return kind == TokenType::Ident && equalsIgnoreCase(view(), name);
}

// The token's text stops before the parenthesis, so name is given without one.
bool Token::isFunction(std::string_view name) const {
    return kind == TokenType::Function && equalsIgnoreCase(view(), name);
}

CSSTokenizer::CSSTokenizer(std::string_view source)
    : begin_(source.data()), cursor_(source.data()), end_(source.data() + source.size()) {
    // Only cursor_ moves past the mark; begin_ stays, so offset() starts at 3 for such a text.
    if (source.size() > 2 && std::memcmp(source.data(), "\xEF\xBB\xBF", 3) == 0) cursor_ += 3;
}

bool CSSTokenizer::isIdentStart(unsigned char c) {
    return (kCharClass.c[c] & kIdentStart) != 0;
}
bool CSSTokenizer::isIdentChar(unsigned char c) {
    return (kCharClass.c[c] & kIdentChar) != 0;
}

// Takes its own end pointer, so it works on a range without a tokenizer. "-x" and "--" pass, "-5"
// and a lone "-" do not, and a backslash counts only when something other than a line break
// follows it.
bool CSSTokenizer::wouldStartIdent(const char* p, const char* end) {
    if (p >= end) return false;
    if (*p == '-') {
        if (p + 1 >= end) return false;
        if (charClass(p[1]) & kIdentStart) return true;
        return p[1] == '\\' && p + 2 < end && !isLineBreak(p[2]);
    }
    if (*p == '\\') return p + 1 < end && !isLineBreak(p[1]);
    return (charClass(*p) & kIdentStart) != 0;
}

// Tests the raw byte at the cursor: it skips no whitespace and ignores lookahead_, so after a peek
// it looks behind the peeked token.
bool CSSTokenizer::match(char ch) {
    if (cursor_ < end_ && *cursor_ == ch) {
        ++cursor_;
        return true;
    }
    return false;
}

bool CSSTokenizer::skipWhitespaceAndComments() {
    bool skipped = false;
    while (cursor_ < end_) {
        char c = *cursor_;
        if (isWhitespace(c)) {
            skipped = true;
            ++cursor_;
        } else if (c == '/' && cursor_ + 1 < end_ && cursor_[1] == '*') {
            const char* p = cursor_ + 2;
            const char* close = nullptr;
            while (p < end_) {
                const char* star = static_cast<const char*>(std::memchr(p, '*', size_t(end_ - p)));
                if (star == nullptr || star + 1 >= end_) break;
                if (star[1] == '/') {
                    close = star + 2;
                    break;
                }
                p = star + 1;
            }
            // An unclosed comment takes the rest of the text.
            cursor_ = close != nullptr ? close : end_;
        } else if (c == '/' && cursor_ + 1 < end_ && cursor_[1] == '/') {
            // The line feed itself is left for the next round, where it counts as whitespace.
            const char* nl = static_cast<const char*>(std::memchr(cursor_, '\n', size_t(end_ - cursor_)));
            cursor_ = nl != nullptr ? nl : end_;
        } else {
            break;
        }
    }
    return skipped;
}

bool CSSTokenizer::escapeAt(const char* p) const {
    return p < end_ && *p == '\\' && p + 1 < end_ && !isLineBreak(p[1]);
}

// Needs escapeAt(p) to hold, since the byte after the backslash is read without a bounds check.
const char* CSSTokenizer::skipEscape(const char* p) const {
    ++p; // the backslash
    if (!isHexDigit(*p)) return p + 1;
    int digits = 0;
    while (p < end_ && digits < 6 && isHexDigit(*p)) {
        ++p;
        ++digits;
    }
    // One whitespace after the hex digits belongs to the escape, with "\r\n" counting as one, so
    // "\41 b" is a single name of five bytes.
    if (p < end_ && isWhitespace(*p)) {
        if (*p == '\r' && p + 1 < end_ && p[1] == '\n') ++p;
        ++p;
    }
    return p;
}

void CSSTokenizer::skipName() {
    while (cursor_ < end_) {
        if (charClass(*cursor_) & kIdentChar)
            ++cursor_;
        else if (escapeAt(cursor_))
            cursor_ = skipEscape(cursor_);
        else
            break;
    }
}

Token CSSTokenizer::make(TokenType kind, const char* start, const char* stop) const {
    Token t;
    t.kind = kind;
    t.text = start;
    t.length = uint64_t(stop - start);
    return t;
}

Token CSSTokenizer::single(TokenType kind) {
    const char* start = cursor_++;
    return make(kind, start, cursor_);
}

// Neither looks at lookahead_ nor counts the token. Called after a peek it returns the token
// behind the peeked one; next() is what keeps both in step.
Token CSSTokenizer::scanToken() {
    whitespaceBefore_ = skipWhitespaceAndComments() ? 1 : 0;
    // The cursor does not move at the end, so repeated calls keep giving Eof with a null text.
    if (cursor_ >= end_) return Token{};
    const char c = *cursor_;
    const uint8_t cls = charClass(c);
    const bool more = cursor_ + 1 < end_;
    const char n1 = more ? cursor_[1] : '\0';
    if (cls & kPlainStart) return readIdent(cursor_);
    if (cls & kDigit) return readNumber(cursor_);
    if (!(cls & kSpecial)) return single(singleCharKind(c));
    switch (c) {
    case '-':
        if (more && ((charClass(n1) & kIdentStart) || escapeAt(cursor_ + 1))) return readIdent(cursor_);
        if (more && (isDigit(n1) || (n1 == '.' && cursor_ + 2 < end_ && isDigit(cursor_[2])))) {
            // The cursor steps over the sign while start stays on it: readNumber reads digits from
            // the cursor and the sign from start.
            const char* start = cursor_++;
            return readNumber(start);
        }
        return single(TokenType::Minus);
    case '"':
    case '\'':
        ++cursor_;
        return readString(c);
    case '#':
        // Any name character will do, not just a name start, so that "#123" is a hash as well.
        if (more && ((charClass(n1) & kIdentChar) || escapeAt(cursor_ + 1))) {
            ++cursor_;
            return readHash(cursor_);
        }
        return single(TokenType::Delim);
    case '+':
        if (more && (isDigit(n1) || (n1 == '.' && cursor_ + 2 < end_ && isDigit(cursor_[2])))) {
            const char* start = cursor_++;
            return readNumber(start);
        }
        return single(TokenType::Plus);
    case '.':
        if (more && isDigit(n1)) return readNumber(cursor_);
        return single(TokenType::Dot);
    case '@':
        if (wouldStartIdent(cursor_ + 1, end_)) {
            const char* start = ++cursor_;
            skipName();
            return make(TokenType::AtKeyword, start, cursor_);
        }
        return single(TokenType::Delim);
    default: // backslash
        if (escapeAt(cursor_)) return readIdent(cursor_);
        return single(TokenType::Delim);
    }
}

Token CSSTokenizer::next() {
    Token t;
    if (hasLookahead_) {
        hasLookahead_ = 0;
        t = lookahead_;
    } else {
        t = scanToken();
    }
    // Counted when taken, not when peeked, so peeking leaves both counters unchanged.
    countConsumed(t);
    return t;
}

// The reference points at the one lookahead slot, which a later peek overwrites once this token
// has been taken.
const Token& CSSTokenizer::peek() {
    if (!hasLookahead_) {
        lookahead_ = scanToken();
        hasLookahead_ = 1;
    }
    return lookahead_;
}

Token CSSTokenizer::readIdent(const char* start) {
    cursor_ = start;
    skipName();
    const char* nameEnd = cursor_;
    // The parenthesis must touch the name: "rgb(" is one Function token, "rgb (" an Ident and a
    // LeftParen. It is consumed but left out of the text.
    if (cursor_ < end_ && *cursor_ == '(') {
        ++cursor_;
        if (nameEnd - start == 3 && equalsIgnoreCase({start, 3}, "url")) return readUrl(start);
        return make(TokenType::Function, start, nameEnd);
    }
    return make(TokenType::Ident, start, nameEnd);
}

Token CSSTokenizer::readUrl(const char* /*start*/) {
    while (cursor_ < end_ && isWhitespace(*cursor_))
        ++cursor_;
    // "url(" at the end of input gives an empty address and is not marked bad.
    if (cursor_ >= end_) return make(TokenType::Url, cursor_, cursor_);
    Token t;
    bool bad = false;
    if (*cursor_ == '"' || *cursor_ == '\'') {
        const char quote = *cursor_++;
        const char* start = cursor_;
        bool closed = false;
        while (cursor_ < end_) {
            char c = *cursor_;
            if (c == quote) {
                closed = true;
                break;
            }
            if (c == '\\') {
                if (cursor_ + 2 < end_ && cursor_[1] == '\r' && cursor_[2] == '\n')
                    cursor_ += 3;
                else
                    cursor_ += (cursor_ + 1 < end_) ? 2 : 1;
                continue;
            }
            if (isLineBreak(c)) {
                bad = true;
                break;
            }
            ++cursor_;
        }
        // Built before the closing quote is passed, so the text is the bare address, escapes still
        // in it.
        t = make(TokenType::Url, start, cursor_);
        if (closed) {
            ++cursor_;
            bad = !closeUrl();
        }
    } else {
        const char* start = cursor_;
        bool stoppedBad = false;
        while (cursor_ < end_) {
            char c = *cursor_;
            if (isWhitespace(c) || c == ')') break;
            if (c == '"' || c == '\'' || c == '(') {
                stoppedBad = true;
                break;
            }
            if (c == '\\') {
                if (!escapeAt(cursor_)) {
                    stoppedBad = true;
                    break;
                }
                cursor_ = skipEscape(cursor_);
                continue;
            }
            ++cursor_;
        }
        t = make(TokenType::Url, start, cursor_);
        bad = stoppedBad || !closeUrl();
    }
    // Recovery skips past the next ")" or stops before a line break. "url(a b) c" gives a bad
    // token with the text "a", and scanning resumes at " c".
    if (bad) {
        t.bad = 1;
        while (cursor_ < end_ && !isLineBreak(*cursor_)) {
            if (*cursor_++ == ')') break;
        }
    }
    return t;
}

bool CSSTokenizer::closeUrl() {
    while (cursor_ < end_ && isWhitespace(*cursor_))
        ++cursor_;
    if (cursor_ >= end_) return true;
    if (*cursor_ != ')') return false;
    ++cursor_;
    return true;
}

Token CSSTokenizer::readNumber(const char* start) {
    const bool negative = *start == '-';
    double mantissa = 0;
    int exponent = 0;
    bool isFloat = false;
    while (cursor_ < end_ && isDigit(*cursor_)) {
        // The mantissa stops growing at 1e15. Further integer digits only raise the exponent, so
        // the magnitude stays right, while further fraction digits are dropped. "12.50" becomes
        // 1250 with exponent -2.
        if (mantissa < 1e15)
            mantissa = mantissa * 10 + (*cursor_ - '0');
        else if (exponent < 1000)
            ++exponent;
        ++cursor_;
    }
    if (cursor_ + 1 < end_ && *cursor_ == '.' && isDigit(cursor_[1])) {
        isFloat = true;
        ++cursor_;
        while (cursor_ < end_ && isDigit(*cursor_)) {
            if (mantissa < 1e15) {
                mantissa = mantissa * 10 + (*cursor_ - '0');
                --exponent;
            }
            ++cursor_;
        }
    }
    // Probed with p so that the cursor moves only when a digit follows: in "2em" the "e" stays
    // unread and becomes part of the unit.
    if (cursor_ < end_ && (*cursor_ == 'e' || *cursor_ == 'E')) {
        const char* p = cursor_ + 1;
        bool expNegative = false;
        if (p < end_ && (*p == '+' || *p == '-')) {
            expNegative = *p == '-';
            ++p;
        }
        if (p < end_ && isDigit(*p)) {
            int value = 0;
            while (p < end_ && isDigit(*p)) {
                if (value < 1000) value = value * 10 + (*p - '0');
                ++p;
            }
            exponent += expNegative ? -value : value;
            isFloat = true;
            cursor_ = p;
        }
    }
    // Zero skips the scaling, because "0e999" would otherwise multiply 0 by infinity and give NaN.
    // The clamps keep the argument within the range of pow10Double.
    if (mantissa != 0) {
        if (exponent > 400) exponent = 400;
        if (exponent < -400) exponent = -400;
        mantissa = exponent >= 0 ? mantissa * pow10Double(exponent) : mantissa / pow10Double(-exponent);
    }
    float value;
    // Too large a value becomes the largest finite float instead of infinity, and one below the
    // smallest normal float becomes 0.
    if (mantissa > 3.4028234663852886e38)
        value = 3.4028235e38f;
    else if (mantissa < 1.1754943508222875e-38)
        value = 0;
    else
        value = static_cast<float>(mantissa);
    if (negative) value = -value;

    TokenType kind = TokenType::Number;
    if (cursor_ < end_ && *cursor_ == '%') {
        ++cursor_;
        kind = TokenType::Percentage;
    } else if (cursor_ < end_) {
        const char c = *cursor_;
        // A minus starts a unit only when a name start or an escape follows it. "5-3" is therefore
        // the numbers 5 and -3, while "5-x" is one Dimension whose text covers number and unit.
        bool unit = ((charClass(c) & kIdentStart) && c != '-') || escapeAt(cursor_);
        if (!unit && c == '-' && cursor_ + 1 < end_)
            unit = (charClass(cursor_[1]) & kIdentStart) || escapeAt(cursor_ + 1);
        if (unit) {
            skipName();
            kind = TokenType::Dimension;
        }
    }
    Token t = make(kind, start, cursor_);
    t.number = value;
    t.isFloat = isFloat ? 1 : 0;
    return t;
}

Token CSSTokenizer::readString(char quote) {
    const char* start = cursor_;
    while (cursor_ < end_) {
        char c = *cursor_;
        if (c == quote) {
            Token t = make(TokenType::String, start, cursor_);
            ++cursor_;
            return t;
        }
        if (c == '\\') {
            if (cursor_ + 1 >= end_)
                ++cursor_;
            else if (cursor_[1] == '\r' && cursor_ + 2 < end_ && cursor_[2] == '\n')
                cursor_ += 3;
            else
                cursor_ += 2;
            continue;
        }
        // An unescaped line break ends the string and stays unread. The end of input also ends it,
        // but without the bad mark.
        if (isLineBreak(c)) {
            Token t = make(TokenType::String, start, cursor_);
            t.bad = 1;
            return t;
        }
        ++cursor_;
    }
    return make(TokenType::String, start, cursor_);
}

Token CSSTokenizer::readHash(const char* start) {
    skipName();
    return make(TokenType::Hash, start, cursor_);
}

} // namespace zr::css
