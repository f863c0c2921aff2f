#include "qk/string/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

#include "qk/string/format_engine.h"

namespace qk {

namespace {

// White space as isspace sees it in the C locale.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "0x" followed by what from_chars reads as a hexadecimal number.
bool startsHex(const char* at, const char* end) {
    if (end - at < 3 || at[0] != '0' || (at[1] != 'x' && at[1] != 'X')) return false;
    if (isHexDigit(at[2])) return true;
    return at[2] == '.' && end - at >= 4 && isHexDigit(at[3]);
}

int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Where the number after its sign and "0x" ends, as strtod reads it: digits
// with at most one point, then an exponent only where a digit follows the
// exponent's sign (from_chars alone takes the hexadecimal "1p+-5" whole).
// `above` tells overflow from underflow when from_chars says no more than
// "out of range": the place of the first nonzero digit plus the exponent, in
// binary places for a hexadecimal number. The caps keep it from overflowing:
// no text in memory has 2^56 digits, and an exponent large enough to be
// capped outweighs any digit count, so it still decides.
struct Extent {
    const char* end;
    int64_t above;
};

constexpr int64_t kOrderCap = int64_t(1) << 56;
constexpr int64_t kExponentCap = int64_t(1) << 62;

Extent measure(const char* at, const char* end, bool hex) {
    const int base = hex ? 16 : 10;
    int64_t order = 0; // digits before the point, or minus the zeros after it
    bool seenPoint = false, seenDigit = false;
    for (; at != end; ++at) {
        if (*at == '.' && !seenPoint) {
            seenPoint = true;
            continue;
        }
        const int digit = digitValue(*at);
        if (digit < 0 || digit >= base) break;
        if (seenDigit || digit != 0) {
            seenDigit = true;
            if (!seenPoint && order < kOrderCap) ++order;
        } else if (seenPoint && order > -kOrderCap) {
            --order;
        }
    }
    int64_t exponent = 0;
    if (at != end && (*at == (hex ? 'p' : 'e') || *at == (hex ? 'P' : 'E'))) {
        const char* digits = at + 1;
        const bool negative = digits != end && *digits == '-';
        if (digits != end && (*digits == '-' || *digits == '+')) ++digits;
        if (digits != end && *digits >= '0' && *digits <= '9') {
            for (at = digits; at != end && *at >= '0' && *at <= '9'; ++at)
                exponent = exponent < kExponentCap / 10 ? exponent * 10 + (*at - '0') : kExponentCap;
            if (negative) exponent = -exponent;
        }
    }
    return {at, (hex ? order * 4 : order) + exponent};
}

template <class Float>
size_t readAny(std::string_view text, Float& out) {
    out = 0;
    const char* const first = text.data();
    const char* const last = first + text.size();
    const char* at = first;
    while (at != last && isSpace(*at)) ++at;
    bool negative = false;
    if (at != last && (*at == '+' || *at == '-')) negative = *at++ == '-';
    // from_chars takes a '-' of its own; after the sign there is none.
    if (at == last || *at == '-' || *at == '+') return 0;
    std::chars_format format = std::chars_format::general;
    if (startsHex(at, last)) {
        at += 2;
        format = std::chars_format::hex;
    }
    // "inf" and "nan" are from_chars's own.
    const bool hex = format == std::chars_format::hex;
    const bool numeric = hex || (*at >= '0' && *at <= '9') || *at == '.';
    const Extent extent = numeric ? measure(at, last, hex) : Extent{last, 0};
    Float magnitude = 0;
    const std::from_chars_result result = std::from_chars(at, extent.end, magnitude, format);
    if (result.ptr == at) return 0;
    if (result.ec == std::errc::result_out_of_range)
        magnitude = extent.above > 0 ? std::numeric_limits<Float>::infinity() : Float(0);
    out = negative ? -magnitude : magnitude;
    return size_t(result.ptr - first);
}

template <class Float>
bool parseAny(std::string_view text, Float& out) {
    const size_t used = readAny(text, out);
    if (used == 0) return false;
    for (size_t i = used; i < text.size(); ++i)
        if (!isSpace(text[i])) return false;
    return true;
}

template <class Float>
Float textToAny(const char* text, char** end) {
    Float value = 0;
    const size_t used = readAny(std::string_view(text), value);
    if (end) *end = const_cast<char*>(text + used);
    return value;
}

bool isFloatConversion(char c) {
    switch (c) {
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': return true;
    default: return false;
    }
}

// Appends a decimal number to a brace format.
char* appendDecimal(char* at, char* end, int value) { return std::to_chars(at, end, value).ptr; }

// The brace format "{:<flags><width>.<precision><type>}" that writes like
// the printf conversion; the brace formatter follows printf's rules for
// floating-point values. The width is left out for the hexadecimal forms,
// which are padded after their "0x" goes in.
std::string_view braceFormat(char* out, size_t size, const NumberFormat& f, bool withWidth) {
    char* at = out;
    char* const end = out + size;
    *at++ = '{';
    *at++ = ':';
    if (f.leftAlign) *at++ = '<';
    if (f.plusSign) *at++ = '+';
    else if (f.spaceSign) *at++ = ' ';
    if (f.alternate) *at++ = '#';
    if (withWidth && f.zeroPad && !f.leftAlign) *at++ = '0';
    if (withWidth && f.width > 0) at = appendDecimal(at, end, f.width);
    if (f.precision >= 0) {
        *at++ = '.';
        at = appendDecimal(at, end, f.precision);
    }
    *at++ = f.conversion;
    *at++ = '}';
    return {out, size_t(at - out)};
}

// Formats into `sink`; false when the brace formatter refuses the value.
bool formatInto(FormatSink& sink, double value, const NumberFormat& f, bool withWidth) {
    char brace[48];
    FormatArg arg;
    arg.kind = FormatArgKind::Double;
    arg.doubleValue = value;
    return vformatTo(sink, braceFormat(brace, sizeof brace, f, withWidth), &arg, 1) == FormatError::None;
}

// Copies `length` bytes of `text` to the sink's output at `count`, within `size`.
void put(char* buffer, size_t size, size_t& count, const char* text, size_t length) {
    if (count < size) std::memcpy(buffer + count, text, std::min(length, size - count));
    count += length;
}

void fill(char* buffer, size_t size, size_t& count, char c, size_t n) {
    if (count < size) std::memset(buffer + count, c, std::min(n, size - count));
    count += n;
}

// The fraction digits of a double in hexadecimal: its 52 bits. At this
// precision the text is exact; printf writes any further digits as zeros.
constexpr int kHexFractionDigits = 13;

// printf writes "0x" in front of the hexadecimal digits, which the brace
// form leaves out; zero padding goes after it. The body is converted at no
// more than the exact precision, the rest of its zeros put in before the
// exponent, so that a precision of any size fits the stack.
size_t writeHex(char* buffer, size_t size, double value, const NumberFormat& f) {
    NumberFormat exact = f;
    const bool finite = std::isfinite(value);
    const size_t moreZeros = finite && f.precision > kHexFractionDigits ? size_t(f.precision - kHexFractionDigits) : 0;
    if (moreZeros) exact.precision = kHexFractionDigits;
    char body[64];
    FormatSink sink(body, sizeof body);
    if (!formatInto(sink, value, exact, false) || sink.count() > sizeof body) return size_t(-1);
    const size_t length = sink.count();
    const size_t signLength = (body[0] == '-' || body[0] == '+' || body[0] == ' ') ? 1 : 0;
    const auto isExponent = [](char c) { return c == 'p' || c == 'P'; };
    const size_t exponentAt = size_t(std::find_if(body, body + length, isExponent) - body);
    const size_t prefixLength = finite ? 2 : 0;
    const size_t total = length + moreZeros + prefixLength;
    const size_t padding = f.width > 0 && size_t(f.width) > total ? size_t(f.width) - total : 0;
    const bool upper = f.conversion == 'A';
    size_t count = 0;
    if (padding && !f.leftAlign && !(f.zeroPad && finite)) fill(buffer, size, count, ' ', padding);
    put(buffer, size, count, body, signLength);
    if (finite) put(buffer, size, count, upper ? "0X" : "0x", 2);
    if (padding && !f.leftAlign && f.zeroPad && finite) fill(buffer, size, count, '0', padding);
    put(buffer, size, count, body + signLength, exponentAt - signLength);
    fill(buffer, size, count, '0', moreZeros);
    put(buffer, size, count, body + exponentAt, length - exponentAt);
    if (padding && f.leftAlign) fill(buffer, size, count, ' ', padding);
    return count;
}

// The common forms (no '#', a precision a stack buffer holds) straight from
// to_chars, which writes as printf does in the C locale; the rest goes
// through the brace formatter. Returns size_t(-1) when it does not apply.
constexpr int kDirectPrecision = 400;

size_t writeDirect(char* buffer, size_t size, double value, const NumberFormat& f) {
    const char c = f.conversion;
    const bool upper = c == 'F' || c == 'E' || c == 'G';
    // 309 integer digits, the point and the decimals, or an exponent.
    char body[kDirectPrecision + 328];
    size_t length = 0;
    const bool finite = std::isfinite(value);
    if (!finite) {
        std::memcpy(body, std::isinf(value) ? (upper ? "INF" : "inf") : (upper ? "NAN" : "nan"), 3);
        length = 3;
    } else {
        const std::chars_format format = c == 'f' || c == 'F'   ? std::chars_format::fixed
                                         : c == 'e' || c == 'E' ? std::chars_format::scientific
                                                                : std::chars_format::general;
        const std::to_chars_result r =
            std::to_chars(body, body + sizeof body, std::fabs(value), format, f.precision < 0 ? 6 : f.precision);
        if (r.ec != std::errc()) return size_t(-1);
        length = size_t(r.ptr - body);
        if (upper)
            for (size_t i = 0; i < length; ++i)
                if (body[i] == 'e') body[i] = 'E';
    }
    const char sign = std::signbit(value) ? '-' : f.plusSign ? '+' : f.spaceSign ? ' ' : 0;
    const size_t total = length + (sign ? 1 : 0);
    const size_t padding = f.width > 0 && size_t(f.width) > total ? size_t(f.width) - total : 0;
    size_t count = 0;
    if (padding && !f.leftAlign && !(f.zeroPad && finite)) fill(buffer, size, count, ' ', padding);
    if (sign) put(buffer, size, count, &sign, 1);
    if (padding && !f.leftAlign && f.zeroPad && finite) fill(buffer, size, count, '0', padding);
    put(buffer, size, count, body, length);
    if (padding && f.leftAlign) fill(buffer, size, count, ' ', padding);
    return count;
}

template <class Float>
size_t shortest(char* buffer, size_t size, Float value) {
    const std::to_chars_result result = std::to_chars(buffer, buffer + size, value);
    return result.ec == std::errc() ? size_t(result.ptr - buffer) : 0;
}

} // namespace

size_t readNumber(std::string_view text, double& out) { return readAny(text, out); }
size_t readNumber(std::string_view text, float& out) { return readAny(text, out); }
bool parseNumber(std::string_view text, double& out) { return parseAny(text, out); }
bool parseNumber(std::string_view text, float& out) { return parseAny(text, out); }
double textToDouble(const char* text, char** end) { return textToAny<double>(text, end); }
float textToFloat(const char* text, char** end) { return textToAny<float>(text, end); }

int writeNumber(char* buffer, size_t size, double value, const NumberFormat& format) {
    if (!isFloatConversion(format.conversion)) return -1;
    size_t length = 0;
    if (format.conversion == 'a' || format.conversion == 'A') {
        length = writeHex(buffer, size, value, format);
    } else if (!format.alternate && format.precision <= kDirectPrecision) {
        length = writeDirect(buffer, size, value, format);
    } else {
        FormatSink sink(buffer, size);
        length = formatInto(sink, value, format, true) ? sink.count() : size_t(-1);
    }
    if (length > size_t(std::numeric_limits<int>::max())) return -1;
    if (size > 0) buffer[std::min(length, size - 1)] = '\0';
    return int(length);
}

int writeNumber(char* buffer, size_t size, double value, char conversion, int precision) {
    NumberFormat format;
    format.conversion = conversion;
    format.precision = precision;
    return writeNumber(buffer, size, value, format);
}

size_t writeShortest(char* buffer, size_t size, double value) { return shortest(buffer, size, value); }
size_t writeShortest(char* buffer, size_t size, float value) { return shortest(buffer, size, value); }

} // namespace qk
