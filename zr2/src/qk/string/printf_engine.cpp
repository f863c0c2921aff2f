#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <printf.h>

#include "qk/string/format.h"
#include "qk/string/number_text.h"

// qk's printf family: the C library's vsnprintf for everything but the
// floating-point conversions, which go through writeNumber so that a host's
// decimal comma never reaches a text. Each other conversion is handed to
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

int readDigits(const char*& p) {
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        if (value < 100000000) value = value * 10 + (*p - '0');
        ++p;
    }
    return value;
}

// Parses one conversion after its '%'; '*' values come from the arguments.
// Returns false on a specification printf would not take.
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
        ++p;
        const int width = va_arg(args, int);
        if (width < 0) c.number.leftAlign = true;
        c.number.width = width < 0 ? (width == INT32_MIN ? INT32_MAX : -width) : width;
    } else {
        c.number.width = readDigits(p);
    }
    if (*p == '.') {
        ++p;
        if (*p == '*') {
            ++p;
            const int precision = va_arg(args, int);
            c.number.precision = precision < 0 ? -1 : precision;
        } else {
            c.number.precision = readDigits(p);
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
    return true;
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
    if (parse_printf_format(spec, 2, types) != 1) return -1;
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

int convert(Output& out, const Conversion& c, va_list& args) {
    switch (c.type) {
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
        NumberFormat format = c.number;
        format.conversion = c.type;
        // long double values are written at double precision.
        const double value = c.length == Length::LongDouble ? double(va_arg(args, long double)) : va_arg(args, double);
        return writeNumberTo(out, format, value);
    }
    default: break;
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
