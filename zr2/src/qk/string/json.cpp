/*
 * Reads JSON without building a tree: a JsonValue is a kind and two pointers into the caller's
 * text, so that text must outlive the values taken from it. parseAt() finds where one value ends;
 * a container is only scanned for its closing bracket, and its content is parsed when member(),
 * element() or another walker steps through it. Numbers are converted and escapes decoded on
 * request, by parseNumberSpan() and toString(). Malformed text raises no error: it gives a kNone
 * value or ends a walk early.
 */
#include "qk/string/json.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace qk {

// 10^22 is the largest power of ten a double holds exactly, so scaling by one entry adds only a
// single rounding.
const double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                           1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

namespace {

constexpr unsigned int kReplacementChar = 0xFFFD;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool endsScalar(char c) { return isSpace(c) || c == ',' || c == ']' || c == '}'; }

const char* skipSpace(const char* p, const char* end) {
    while (p < end && isSpace(*p)) ++p;
    return p;
}

// Bytes that stop the fast scans: 1 inside strings (quote, backslash), 2
// between values (brackets and quotes).
constexpr uint8_t kStringStop = 1;
constexpr uint8_t kNestingStop = 2;

struct ScanTable {
    uint8_t stops[256] = {};
    constexpr ScanTable() {
        stops[static_cast<uint8_t>('"')] = kStringStop | kNestingStop;
        stops[static_cast<uint8_t>('\\')] = kStringStop;
        stops[static_cast<uint8_t>('[')] = kNestingStop;
        stops[static_cast<uint8_t>(']')] = kNestingStop;
        stops[static_cast<uint8_t>('{')] = kNestingStop;
        stops[static_cast<uint8_t>('}')] = kNestingStop;
    }
};
constexpr ScanTable kScan;

// The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
bool stopsScan(char c, uint8_t kind) { return (kScan.stops[static_cast<uint8_t>(c)] & kind) != 0; }

// The closing quote of a string whose content starts at p, or end.
const char* findStringEnd(const char* p, const char* end) {
    while (p < end) {
        if (!stopsScan(*p, kStringStop)) {
            ++p;
            continue;
        }
        // Skipping the backslash with its next character keeps an escaped quote from ending the
        // string. Of two backslashes before a quote, the second is skipped as the escaped one, so
        // the quote does close.
        if (*p == '\\') {
            // The escaped character may be the last one of the text.
            p += (end - p >= 2) ? 2 : 1;
            continue;
        }
        if (*p == '"') return p;
        ++p;
    }
    return end;
}

// Finds only where the token stops: 12abc is taken whole, and parseNumberSpan() later reads just
// the 12.
const char* findScalarEnd(const char* p, const char* end) {
    while (p < end && !endsScalar(*p)) ++p;
    return p;
}

// Where scanning continues after a value: past a string's closing quote.
const char* afterValue(const JsonValue& value, const char* limit) {
    // A string's end is its closing quote, while other kinds end past their last character. If end
    // equals limit the string was never closed and there is no quote to step over.
    const char* p = value.end;
    if (value.kind == JsonValue::kString && p < limit) ++p;
    return p;
}

bool matchesLiteral(const char* p, const char* end, const char* literal, size_t length) {
    return static_cast<size_t>(end - p) >= length && memcmp(p, literal, length) == 0;
}

JsonValue makeValue(uint8_t kind, const char* begin, const char* end) { return JsonValue{kind, begin, end}; }

// Walks the members of an object, calling visit(key, value) for each until
// it returns false or the walk ends.
template <class Visitor>
void walkMembers(const JsonValue& object, Visitor&& visit) {
    if (object.kind != JsonValue::kObject) return;
    const char* limit = object.end;
    const char* p = object.begin + 1;
    while (true) {
        p = skipSpace(p, limit);
        // limit lies past the closing brace, so in a well-formed object that brace ends the walk,
        // either here or at the comma test below. A trailing comma is tolerated: {"a":1,} visits a
        // and stops here.
        if (p >= limit || *p != '"') return;
        const JsonValue key = parseAt(p, limit);
        p = skipSpace(afterValue(key, limit), limit);
        if (p >= limit || *p != ':') return;
        p = skipSpace(p + 1, limit);
        const JsonValue value = parseAt(p, limit);
        if (value.kind == JsonValue::kNone) return;
        if (!visit(key, value)) return;
        p = skipSpace(afterValue(value, limit), limit);
        if (p >= limit || *p != ',') return;
        ++p;
    }
}

// Writes up to four bytes, with no terminator and no check of room, which the caller must ensure.
// 0x20AC takes the three-byte form E2 82 AC.
int appendUtf8(char* out, unsigned int cp) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Decodes the \u escape at p (p points at the backslash): the code point and
// the number of characters consumed; false when decoding must end after it.
bool decodeUnicodeEscape(const char* p, const char* end, unsigned int& cp, long& consumed) {
    consumed = 6;
    unsigned int unit = 0;
    if (end - p < 6 || !readHex4(p + 2, end, unit)) {
        cp = kReplacementChar;
        return false;
    }
    cp = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        cp = kReplacementChar;
    } else if (unit >= 0xD800 && unit <= 0xDBFF) {
        unsigned int low = 0;
        if (end - p >= 12 && p[6] == '\\' && p[7] == 'u' && readHex4(p + 8, end, low) && low >= 0xDC00 &&
            low <= 0xDFFF) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 =
            // 0x1F600.
            cp = 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00);
            consumed = 12;
        } else {
            // consumed stays 6, so whatever follows the unpaired half, even another escape, is
            // decoded on its own.
            cp = kReplacementChar;
        }
    }
    return true;
}

char simpleEscape(char c) {
    switch (c) {
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    // The quote, backslash and slash stand for themselves; an unknown escape such as \q likewise
    // gives q.
    default: return c;
    }
}

// Shared by readFloats and readInts: calls store(value) for each element of
// a flat array, at most max times.
template <class Store>
unsigned long readNumbers(const JsonValue& array, unsigned long max, Store&& store) {
    // The loop stores a value before it compares stored with max, so a max of 0 must be turned
    // away here.
    if (array.kind != JsonValue::kArray || max == 0) return 0;
    const char* limit = array.end;
    const char* p = array.begin + 1;
    unsigned long stored = 0;
    while (true) {
        p = skipSpace(p, limit);
        if (p >= limit || *p == ']') break;
        const char* token = p;
        while (p < limit && !isSpace(*p) && *p != ',' && *p != ']') ++p;
        // A token without leading digits still stores 0, which keeps indexes in step with the
        // elements: [1,null,3] gives 1, 0, 3.
        store(stored++, parseNumberSpan(token, p));
        p = skipSpace(p, limit);
        if (p >= limit || *p != ',' || stored >= max) break;
        ++p;
    }
    return stored;
}

} // namespace

// p must stand on the value's first character, as leading space is not skipped. A string's span
// leaves out its quotes, while an array's or object's includes its brackets.
JsonValue parseAt(const char* p, const char* end) {
    if (p == nullptr || p >= end) return {};
    switch (*p) {
    case '"': return makeValue(JsonValue::kString, p + 1, findStringEnd(p + 1, end));
    case '[': return makeValue(JsonValue::kArray, p, skipValue(p, end));
    case '{': return makeValue(JsonValue::kObject, p, skipValue(p, end));
    case 'f':
        if (matchesLiteral(p, end, "false", 5)) return makeValue(JsonValue::kBool, p, p + 5);
        return {};
    case 't':
        if (matchesLiteral(p, end, "true", 4)) return makeValue(JsonValue::kBool, p, p + 4);
        return {};
    case 'n':
        if (matchesLiteral(p, end, "null", 4)) return makeValue(JsonValue::kNull, p, p + 4);
        return {};
    default:
        if (*p == '+' || *p == '-' || isDigit(*p)) return makeValue(JsonValue::kNumber, p, findScalarEnd(p, end));
        return {};
    }
}

const char* skipValue(const char* p, const char* end) {
    p = skipSpace(p, end);
    if (p >= end) return end;
    if (*p == '"') {
        const char* close = findStringEnd(p + 1, end);
        return close < end ? close + 1 : end;
    }
    if (*p != '[' && *p != '{') return findScalarEnd(p, end);
    // Brackets of both kinds count alike; strings are skipped whole so that
    // brackets inside them do not count.
    int depth = 0;
    // Starts on the opening bracket, so depth is 1 after the first pass and the bracket that
    // returns it to 0 is the match. In [1,"]",{"a":2}] depth goes 1, 2, 1, 0. Counting instead of
    // recursing means deep nesting uses no extra stack.
    while (p < end) {
        if (!stopsScan(*p, kNestingStop)) {
            ++p;
            continue;
        }
        const char c = *p;
        if (c == '"') {
            const char* close = findStringEnd(p + 1, end);
            p = close < end ? close + 1 : end;
            continue;
        }
        if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) return p + 1;
        }
        ++p;
    }
    // An unclosed container runs to the end of the text, so its leading elements can still be
    // read.
    return end;
}

// Gathers the digits as an integer and tracks the decimal point as a power of ten: 12.5e3 becomes
// mantissa 125 with exponent -1 + 3 = 2, hence 12500. Reading stops at the first character that
// does not fit, and a span without digits gives 0.
double parseNumberSpan(const char* begin, const char* end) {
    const char* p = begin;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    uint64_t mantissa = 0;
    int digits = 0;
    long exponent = 0;
    // Only 19 digits fit the mantissa exactly; later integer digits only
    // scale it and later fraction digits are dropped.
    for (; p < end && isDigit(*p); ++p) {
        if (digits < 19) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            ++digits;
        } else {
            ++exponent;
        }
    }
    if (p < end && *p == '.') {
        for (++p; p < end && isDigit(*p); ++p) {
            if (digits < 19) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                ++digits;
                --exponent;
            }
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '-' || *p == '+')) {
            negativeExponent = *p == '-';
            ++p;
        }
        long written = 0;
        // Digits past the cap are consumed but ignored, so written stays below 1000000 and cannot
        // overflow.
        for (; p < end && isDigit(*p); ++p)
            if (written < 100000) written = written * 10 + (*p - '0');
        exponent += negativeExponent ? -written : written;
    }
    double value = static_cast<double>(mantissa);
    // Once the value is 0 or infinite further scaling cannot change it.
    if (exponent > 0) {
        while (exponent > 22 && std::isfinite(value) && value != 0) {
            value *= 1e22;
            exponent -= 22;
        }
        // An exponent of 40 arrives here as 18, after one step of 22. The test is needed because
        // the loop also stops at 0 or infinity, when exponent may still be beyond the table.
        if (exponent <= 22) value *= kPow10[exponent];
    } else if (exponent < 0) {
        while (exponent < -22 && value != 0) {
            value *= 1e-22;
            exponent += 22;
        }
        // Divides because the positive powers in the table are exact while negative ones would not
        // be: 125 with exponent -1 is 125 / 10 = 12.5.
        if (exponent >= -22) value /= kPow10[-exponent];
    }
    return negative ? -value : value;
}

bool readHex4(const char* p, const char* end, unsigned int& out) {
    if (end - p < 4) return false;
    unsigned int value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        unsigned int digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else return false;
        value = value * 16 + digit;
    }
    // Set only on success, so a failed call leaves the caller's value alone.
    out = value;
    return true;
}

// Reads the first value only and does not look at what follows it. The text needs no NUL, since
// reading is bounded by length.
JsonValue Json::parse(const char* text, unsigned long length) {
    if (text == nullptr) return {};
    const char* end = text + length;
    return parseAt(skipSpace(text, end), end);
}

JsonValue Json::member(const JsonValue& object, const char* name) {
    if (name == nullptr) return {};
    const size_t nameLength = strlen(name);
    JsonValue found;
    walkMembers(object, [&](const JsonValue& key, const JsonValue& value) {
        const size_t keyLength = static_cast<size_t>(key.end - key.begin);
        if (keyLength == nameLength && memcmp(key.begin, name, nameLength) == 0) {
            found = value;
            return false;
        }
        return true;
    });
    return found;
}

bool Json::firstElement(const JsonValue& array, JsonValue& out) {
    if (array.kind != JsonValue::kArray) return false;
    const char* p = skipSpace(array.begin + 1, array.end);
    if (p >= array.end || *p == ']') return false;
    out = parseAt(p, array.end);
    return out.kind != JsonValue::kNone;
}

// current must be an element of this same array, because the search for the comma starts at its
// end. In [1,] the comma is found but no value, so current becomes kNone and further calls return
// false.
bool Json::nextElement(const JsonValue& array, JsonValue& current) {
    if (array.kind != JsonValue::kArray || current.kind == JsonValue::kNone) return false;
    const char* p = skipSpace(afterValue(current, array.end), array.end);
    if (p >= array.end || *p != ',') return false;
    current = parseAt(skipSpace(p + 1, array.end), array.end);
    return current.kind != JsonValue::kNone;
}

// Walks from the start on each call, so for a loop over the whole array firstElement() and
// nextElement() are cheaper.
JsonValue Json::element(const JsonValue& array, int index) {
    JsonValue current;
    if (!firstElement(array, current)) return {};
    for (int i = 0; i < index; ++i)
        if (!nextElement(array, current)) return {};
    return current;
}

// Counts what the walkers reach, so it stops at the first malformed entry. Duplicate keys count
// separately and scalars give 0.
int Json::count(const JsonValue& value) {
    int total = 0;
    if (value.kind == JsonValue::kObject) {
        walkMembers(value, [&](const JsonValue&, const JsonValue&) {
            ++total;
            return true;
        });
    } else if (value.kind == JsonValue::kArray) {
        JsonValue current;
        for (bool more = firstElement(value, current); more; more = nextElement(value, current)) ++total;
    }
    return total;
}

double Json::toNumber(const JsonValue& value, double fallback) {
    if (value.kind != JsonValue::kNumber) return fallback;
    return parseNumberSpan(value.begin, value.end);
}

bool Json::toBool(const JsonValue& value, bool fallback) {
    if (value.kind == JsonValue::kBool) return *value.begin == 't';
    if (value.kind == JsonValue::kNumber) return parseNumberSpan(value.begin, value.end) != 0;
    return fallback;
}

// Escapes are not decoded: text must equal the spelling between the quotes.
bool Json::stringEquals(const JsonValue& value, const char* text) {
    if (value.kind != JsonValue::kString || text == nullptr) return false;
    const size_t length = strlen(text);
    return static_cast<size_t>(value.end - value.begin) == length && memcmp(value.begin, text, length) == 0;
}

int Json::toString(const JsonValue& value, char* buffer, int size) {
    if (size <= 0 || buffer == nullptr || value.kind != JsonValue::kString) return -1;
    const char* p = value.begin;
    const char* end = value.end;
    int written = 0;
    // Each step needs room for what it writes plus the terminator.
    while (p < end) {
        if (*p != '\\') {
            if (size - written < 2) return -1;
            buffer[written++] = *p++;
            continue;
        }
        if (end - p < 2) break; // a lone backslash at the end
        if (p[1] != 'u') {
            if (size - written < 2) return -1;
            buffer[written++] = simpleEscape(p[1]);
            p += 2;
            continue;
        }
        unsigned int cp = 0;
        long consumed = 0;
        const bool more = decodeUnicodeEscape(p, end, cp, consumed);
        // Room for the longest encoding, whatever this one needs.
        if (size - written < 5) return -1;
        written += appendUtf8(buffer + written, cp);
        // After an escape with bad or too few hex digits, the text ends with the replacement
        // character and the remainder is dropped.
        if (!more) break;
        p += consumed;
    }
    buffer[written] = '\0';
    return written;
}

unsigned long Json::readFloats(const JsonValue& array, float* out, unsigned long max) {
    return readNumbers(array, max, [&](unsigned long i, double value) { out[i] = static_cast<float>(value); });
}

unsigned long Json::readInts(const JsonValue& array, int* out, unsigned long max) {
    // For example, 1e10 gives 2147483647 and -2.7 gives -2. The limits are tested first because
    // casting an out-of-range double to int is undefined.
    return readNumbers(array, max, [&](unsigned long i, double value) {
        // Truncate toward zero, saturating instead of overflowing.
        if (std::isnan(value)) out[i] = 0;
        else if (value >= 2147483647.0) out[i] = INT_MAX;
        else if (value <= -2147483648.0) out[i] = INT_MIN;
        else out[i] = static_cast<int>(value);
    });
}

} // namespace qk
