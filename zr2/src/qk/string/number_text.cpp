#include "qk/string/number_text.h"

#include <charconv>
#include <cmath>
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

// A magnitude out of the type's range: from_chars leaves the value alone and
// says only that it was out of range. Whether the number is above or below 1
// tells overflow from underflow: the place of its first nonzero digit plus
// its exponent, in the base's own steps.
template <class Float>
Float outOfRange(const char* at, const char* end, std::chars_format format) {
    const bool hex = format == std::chars_format::hex;
    const int base = hex ? 16 : 10;
    long order = 0; // digits before the point, or minus the zeros after it
    bool seenPoint = false, seenDigit = false;
    for (; at != end && ((digitValue(*at) >= 0 && digitValue(*at) < base) || *at == '.'); ++at) {
        if (*at == '.') {
            seenPoint = true;
        } else if (seenDigit || *at != '0') {
            seenDigit = true;
            if (!seenPoint && order < 100000) ++order;
        } else if (seenPoint && order > -100000) {
            --order;
        }
    }
    long exponent = 0;
    if (at != end && (*at == (hex ? 'p' : 'e') || *at == (hex ? 'P' : 'E'))) {
        const bool negative = ++at != end && *at == '-';
        if (at != end && (*at == '-' || *at == '+')) ++at;
        for (; at != end && *at >= '0' && *at <= '9'; ++at)
            if (exponent < 100000) exponent = exponent * 10 + (*at - '0');
        if (negative) exponent = -exponent;
    }
    // A hexadecimal digit is four binary places; its exponent counts binary ones.
    const long above = hex ? order * 4 + exponent : order + exponent;
    return above > 0 ? std::numeric_limits<Float>::infinity() : Float(0);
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
    Float magnitude = 0;
    const std::from_chars_result result = std::from_chars(at, last, magnitude, format);
    if (result.ptr == at) return 0;
    if (result.ec == std::errc::result_out_of_range) magnitude = outOfRange<Float>(at, result.ptr, format);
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

// printf writes "0x" in front of the hexadecimal digits, which the brace
// form leaves out; zero padding goes after it.
size_t writeHex(char* buffer, size_t size, double value, const NumberFormat& f) {
    char body[64];
    FormatSink sink(body, sizeof body);
    if (!formatInto(sink, value, f, false) || sink.count() > sizeof body) return size_t(-1);
    const size_t length = sink.count();
    const bool finite = std::isfinite(value);
    const size_t signLength = (body[0] == '-' || body[0] == '+' || body[0] == ' ') ? 1 : 0;
    const size_t prefixLength = finite ? 2 : 0;
    const size_t total = length + prefixLength;
    const size_t padding = f.width > 0 && size_t(f.width) > total ? size_t(f.width) - total : 0;
    const bool upper = f.conversion == 'A';
    size_t count = 0;
    if (padding && !f.leftAlign && !(f.zeroPad && finite)) fill(buffer, size, count, ' ', padding);
    put(buffer, size, count, body, signLength);
    if (finite) put(buffer, size, count, upper ? "0X" : "0x", 2);
    if (padding && !f.leftAlign && f.zeroPad && finite) fill(buffer, size, count, '0', padding);
    put(buffer, size, count, body + signLength, length - signLength);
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
