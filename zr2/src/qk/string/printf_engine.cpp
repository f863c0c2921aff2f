#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <printf.h>

#include "qk/string/format.h"
#include "qk/string/number_text.h"

// qk's printf family: the floating-point conversions go through writeNumber
// so that a host's decimal comma never reaches a text; plain integers, texts
// and characters are written here, and each other conversion is handed to
// vsnprintf on its own, its argument taken here by its length modifier (or,
// for a conversion registered with glibc, by what glibc says it takes).

namespace qk {

namespace {

// The output: the first `size` bytes are stored, all are counted.
struct Output {
    char* buffer;
    size_t size;
    size_t count = 0;

    void write(const char* text, size_t length) {
        if (count < size) std::memcpy(buffer + count, text, std::min(length, size - count));
        count += length;
    }
    char* at() const { return count < size ? buffer + count : nullptr; }
    size_t room() const { return count < size ? size - count : 0; }
};

enum class Length : uint8_t { None, Char, Short, Long, LongLong, Max, Size, Diff, LongDouble };

struct Conversion {
    NumberFormat number; // flags, width and precision as parsed
    Length length = Length::None;
    char type = 0;
};

bool isFloatType(char type) {
    switch (type) {
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': return true;
    default: return false;
    }
}

// A width or precision; false past INT_MAX, which printf refuses too.
bool readDigits(const char*& p, int& value) {
    int64_t read = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        read = read * 10 + (*p - '0');
        if (read > INT32_MAX) return false;
    }
    value = int(read);
    return true;
}

// "%*1$d" takes its width by the argument's place; the arguments are taken
// here only in order, so such forms are refused, as "%2$d" is once its
// digits are read.
bool isPositional(const char* p) {
    while (*p >= '0' && *p <= '9') ++p;
    return *p == '$';
}

// Parses one conversion after its '%'; '*' values come from the arguments.
// Returns false on a specification printf would not take, or one written
// here otherwise than printf writes it.
bool parseConversion(const char*& p, va_list& args, Conversion& c) {
    for (;; ++p) {
        if (*p == '-') c.number.leftAlign = true;
        else if (*p == '+') c.number.plusSign = true;
        else if (*p == ' ') c.number.spaceSign = true;
        else if (*p == '#') c.number.alternate = true;
        else if (*p == '0') c.number.zeroPad = true;
        else if (*p == '\'') {} // grouping: the C locale has none
        else break;
    }
    if (*p == '*') {
        if (isPositional(++p)) return false;
        const int width = va_arg(args, int);
        // A width of INT_MIN has no positive counterpart.
        if (width == INT32_MIN) return false;
        if (width < 0) c.number.leftAlign = true;
        c.number.width = width < 0 ? -width : width;
    } else if (!readDigits(p, c.number.width) || *p == '$') {
        return false;
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            if (isPositional(++p)) return false;
            const int precision = va_arg(args, int);
            c.number.precision = precision < 0 ? -1 : precision;
        } else if (!readDigits(p, c.number.precision)) {
            return false;
        }
    }
    switch (*p) {
    case 'h': c.length = p[1] == 'h' ? (++p, Length::Char) : Length::Short; ++p; break;
    case 'l': c.length = p[1] == 'l' ? (++p, Length::LongLong) : Length::Long; ++p; break;
    case 'q': c.length = Length::LongLong; ++p; break;
    case 'j': c.length = Length::Max; ++p; break;
    case 'z': c.length = Length::Size; ++p; break;
    case 't': c.length = Length::Diff; ++p; break;
    case 'L': c.length = Length::LongDouble; ++p; break;
    default: break;
    }
    c.type = *p;
    if (c.type == 0) return false;
    ++p;
    // glibc reads an 'L' integer as a long long one; the C standard gives
    // 'L' to the floating-point conversions only, and so does this family.
    return c.length != Length::LongDouble || isFloatType(c.type);
}

// The conversion's specification with its '*' values written out.
void specText(const Conversion& c, char* out, size_t size) {
    const NumberFormat& n = c.number;
    const char* length = "";
    switch (c.length) {
    case Length::Char: length = "hh"; break;
    case Length::Short: length = "h"; break;
    case Length::Long: length = "l"; break;
    case Length::LongLong: length = "ll"; break;
    case Length::Max: length = "j"; break;
    case Length::Size: length = "z"; break;
    case Length::Diff: length = "t"; break;
    default: break;
    }
    char width[16] = "";
    if (n.width > 0) std::snprintf(width, sizeof width, "%d", n.width);
    char precision[16] = "";
    if (n.precision >= 0) std::snprintf(precision, sizeof precision, ".%d", n.precision);
    std::snprintf(out, size, "%%%s%s%s%s%s%s%s%s%c", n.leftAlign ? "-" : "", n.plusSign ? "+" : "",
                  n.spaceSign ? " " : "", n.alternate ? "#" : "", n.zeroPad ? "0" : "", width, precision, length,
                  c.type);
}

template <class Value>
int forward(Output& out, const char* spec, Value value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(out.at(), out.room(), spec, value);
#pragma GCC diagnostic pop
    if (n >= 0) out.count += size_t(n);
    return n;
}

int forwardSigned(Output& out, const char* spec, Length length, va_list& args) {
    switch (length) {
    case Length::Long: return forward(out, spec, va_arg(args, long));
    case Length::LongLong: return forward(out, spec, va_arg(args, long long));
    case Length::Max: return forward(out, spec, va_arg(args, intmax_t));
    case Length::Size: return forward(out, spec, va_arg(args, ssize_t));
    case Length::Diff: return forward(out, spec, va_arg(args, ptrdiff_t));
    default: return forward(out, spec, va_arg(args, int));
    }
}

int forwardUnsigned(Output& out, const char* spec, Length length, va_list& args) {
    switch (length) {
    case Length::Long: return forward(out, spec, va_arg(args, unsigned long));
    case Length::LongLong: return forward(out, spec, va_arg(args, unsigned long long));
    case Length::Max: return forward(out, spec, va_arg(args, uintmax_t));
    case Length::Size: return forward(out, spec, va_arg(args, size_t));
    case Length::Diff: return forward(out, spec, va_arg(args, ptrdiff_t));
    default: return forward(out, spec, va_arg(args, unsigned));
    }
}

// A conversion registered with register_printf_specifier: glibc says what
// its one argument is.
int forwardRegistered(Output& out, const char* spec, va_list& args) {
    int types[2] = {};
    const size_t count = parse_printf_format(spec, 2, types);
    if (count == 0) {
        // %m and conversions like it take no argument.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
        const int n = std::snprintf(out.at(), out.room(), spec);
#pragma GCC diagnostic pop
        if (n >= 0) out.count += size_t(n);
        return n;
    }
    if (count != 1) return -1;
    if (types[0] & PA_FLAG_PTR) return forward(out, spec, va_arg(args, void*));
    switch (types[0] & ~PA_FLAG_MASK) {
    case PA_INT:
    case PA_CHAR:
        if (types[0] & (PA_FLAG_LONG_LONG)) return forward(out, spec, va_arg(args, long long));
        if (types[0] & PA_FLAG_LONG) return forward(out, spec, va_arg(args, long));
        return forward(out, spec, va_arg(args, int));
    case PA_STRING:
    case PA_WSTRING:
    case PA_POINTER: return forward(out, spec, va_arg(args, void*));
    default: return -1;
    }
}

int writeNumberTo(Output& out, const NumberFormat& format, double value) {
    const int n = writeNumber(out.at(), out.room(), value, format);
    if (n >= 0) out.count += size_t(n);
    return n;
}

// Only the stored part costs time, so that a huge width measures at once.
void pad(Output& out, char c, size_t n) {
    static constexpr size_t kChunk = 32;
    char chunk[kChunk];
    std::memset(chunk, c, std::min(n, kChunk));
    const size_t stored = std::min(n, out.room());
    for (size_t left = stored; left > 0; left -= std::min(left, kChunk)) out.write(chunk, std::min(left, kChunk));
    out.count += n - stored;
}

// Text padded to the width, as %s and %c write it.
void writePadded(Output& out, const NumberFormat& n, const char* text, size_t length) {
    const size_t padding = n.width > 0 && size_t(n.width) > length ? size_t(n.width) - length : 0;
    if (!n.leftAlign) pad(out, ' ', padding);
    out.write(text, length);
    if (n.leftAlign) pad(out, ' ', padding);
}

// %d, %u, %x and %X without '#': a sign, zeros up to the precision, the
// digits, padded as printf pads them.
void writeInteger(Output& out, const NumberFormat& n, uint64_t magnitude, bool negative, char type) {
    char digits[24];
    const int base = type == 'x' || type == 'X' ? 16 : 10;
    size_t length = 0;
    if (!(magnitude == 0 && n.precision == 0)) {
        length = size_t(std::to_chars(digits, digits + sizeof digits, magnitude, base).ptr - digits);
        if (type == 'X')
            for (size_t i = 0; i < length; ++i)
                if (digits[i] >= 'a') digits[i] = char(digits[i] - 'a' + 'A');
    }
    const bool isSigned = type == 'd' || type == 'i';
    const char sign = negative ? '-' : isSigned && n.plusSign ? '+' : isSigned && n.spaceSign ? ' ' : 0;
    const size_t zeros = n.precision > 0 && size_t(n.precision) > length ? size_t(n.precision) - length : 0;
    const size_t total = length + zeros + (sign ? 1 : 0);
    const size_t padding = n.width > 0 && size_t(n.width) > total ? size_t(n.width) - total : 0;
    const bool zeroPad = n.zeroPad && !n.leftAlign && n.precision < 0;
    if (!n.leftAlign && !zeroPad) pad(out, ' ', padding);
    if (sign) out.write(&sign, 1);
    if (zeroPad) pad(out, '0', padding);
    pad(out, '0', zeros);
    out.write(digits, length);
    if (n.leftAlign) pad(out, ' ', padding);
}

int64_t signedArgument(Length length, va_list& args) {
    switch (length) {
    case Length::Char: return int64_t(static_cast<signed char>(va_arg(args, int)));
    case Length::Short: return int64_t(static_cast<short>(va_arg(args, int)));
    case Length::Long: return int64_t(va_arg(args, long));
    case Length::LongLong: return int64_t(va_arg(args, long long));
    case Length::Max: return int64_t(va_arg(args, intmax_t));
    case Length::Size: return int64_t(va_arg(args, ssize_t));
    case Length::Diff: return int64_t(va_arg(args, ptrdiff_t));
    default: return int64_t(va_arg(args, int));
    }
}

uint64_t unsignedArgument(Length length, va_list& args) {
    switch (length) {
    case Length::Char: return uint64_t(static_cast<unsigned char>(va_arg(args, unsigned)));
    case Length::Short: return uint64_t(static_cast<unsigned short>(va_arg(args, unsigned)));
    case Length::Long: return uint64_t(va_arg(args, unsigned long));
    case Length::LongLong: return uint64_t(va_arg(args, unsigned long long));
    case Length::Max: return uint64_t(va_arg(args, uintmax_t));
    case Length::Size: return uint64_t(va_arg(args, size_t));
    case Length::Diff: return uint64_t(va_arg(args, ptrdiff_t));
    default: return uint64_t(va_arg(args, unsigned));
    }
}

// The conversions written here without vsnprintf, whose setup costs more
// than the writing of a short piece: plain integers, narrow texts and
// characters. Returns false, having taken no argument, for any other.
bool convertDirect(Output& out, const Conversion& c, va_list& args) {
    const NumberFormat& n = c.number;
    if (n.alternate || c.length == Length::LongDouble) return false;
    switch (c.type) {
    case 'd':
    case 'i': {
        const int64_t v = signedArgument(c.length, args);
        writeInteger(out, n, v < 0 ? 0 - uint64_t(v) : uint64_t(v), v < 0, c.type);
        return true;
    }
    case 'u':
    case 'x':
    case 'X': writeInteger(out, n, unsignedArgument(c.length, args), false, c.type); return true;
    case 's': {
        if (c.length != Length::None || n.zeroPad) return false;
        va_list peek;
        va_copy(peek, args);
        const char* text = va_arg(peek, const char*);
        va_end(peek);
        if (text == nullptr) return false; // "(null)", as glibc writes it
        va_arg(args, const char*);
        writePadded(out, n, text, n.precision >= 0 ? strnlen(text, size_t(n.precision)) : std::strlen(text));
        return true;
    }
    case 'c': {
        if (c.length != Length::None || n.zeroPad) return false;
        const char ch = char(va_arg(args, int));
        writePadded(out, n, &ch, 1);
        return true;
    }
    default: return false;
    }
}

int convert(Output& out, const Conversion& c, va_list& args) {
    if (convertDirect(out, c, args)) return 0;
    if (isFloatType(c.type)) {
        NumberFormat format = c.number;
        format.conversion = c.type;
        // long double values are written at double precision.
        const double value = c.length == Length::LongDouble ? double(va_arg(args, long double)) : va_arg(args, double);
        return writeNumberTo(out, format, value);
    }
    char spec[64];
    specText(c, spec, sizeof spec);
    switch (c.type) {
    case 'd': case 'i': return forwardSigned(out, spec, c.length, args);
    case 'o': case 'u': case 'x': case 'X': return forwardUnsigned(out, spec, c.length, args);
    case 'c': return c.length == Length::Long ? forward(out, spec, va_arg(args, wint_t)) : forward(out, spec, va_arg(args, int));
    case 's':
        return c.length == Length::Long ? forward(out, spec, va_arg(args, const wchar_t*))
                                        : forward(out, spec, va_arg(args, const char*));
    case 'p': return forward(out, spec, va_arg(args, void*));
    case 'n': return -1;
    case '%': out.write("%", 1); return 0; // "%5%", as glibc reads it
    default: return forwardRegistered(out, spec, args);
    }
}

} // namespace

int vsnPrintf(char* buffer, size_t size, char const* format, va_list args) {
    Output out{buffer, size};
    va_list rest;
    va_copy(rest, args);
    int result = 0;
    for (const char* p = format; *p != 0 && result >= 0;) {
        const char* percent = std::strchr(p, '%');
        if (percent == nullptr) percent = p + std::strlen(p);
        out.write(p, size_t(percent - p));
        p = percent;
        if (*p == 0) break;
        ++p;
        if (*p == '%') {
            out.write("%", 1);
            ++p;
            continue;
        }
        Conversion c;
        if (!parseConversion(p, rest, c)) result = -1;
        else result = convert(out, c, rest);
    }
    va_end(rest);
    if (result < 0 || out.count > size_t(INT32_MAX)) return -1;
    if (size > 0) buffer[std::min(out.count, size - 1)] = '\0';
    return int(out.count);
}

int snPrintf(char* buffer, size_t size, char const* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = vsnPrintf(buffer, size, format, args);
    va_end(args);
    return result;
}

} // namespace qk
