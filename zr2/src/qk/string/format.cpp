/*
 * Turns printf formats, numbers, brace formats and lists of pieces into ImmutableString values.
 * Each path first learns the length, by formatting into a stack array or adding up sizes, then
 * creates one StringBuffer of that length, fills it, ends it with a NUL and hands it over with
 * adopt. Empty results are default strings without a buffer.
 */
#include "qk/string/format.h"

#include <charconv>
#include <cstdio>

#include "qk/string/string_buffer.h"

namespace qk {

namespace {

// A string holding a fresh, exactly sized buffer of length characters
// copied from text.
ImmutableString adoptCopy(const char* text, size_t length) {
    if (length == 0) return ImmutableString();
    StringBuffer* buffer = StringBuffer::create(length);
    memcpy(buffer->chars(), text, length);
    buffer->chars()[length] = '\0';
    return ImmutableString::adopt(buffer, buffer->chars(), length);
}

template <class Unsigned>
ImmutableString decimalText(Unsigned magnitude, bool negative) {
    // A 64-bit magnitude has at most 20 digits, so the 23 bytes after the sign slot suffice and
    // to_chars cannot fail.
    char digits[24];
    digits[0] = '-';
    // The '-' is in place either way and is skipped for other values: -42 starts at digits, 42 at
    // digits + 1.
    char* const begin = negative ? digits : digits + 1;
    const auto result = std::to_chars(digits + 1, digits + sizeof digits, magnitude);
    return adoptCopy(begin, static_cast<size_t>(result.ptr - begin));
}

template <class Signed>
ImmutableString signedText(Signed value) {
    using Unsigned = std::make_unsigned_t<Signed>;
    // Negated in unsigned arithmetic so that the most negative value has a
    // magnitude too.
    const Unsigned magnitude = value < 0 ? Unsigned(0) - static_cast<Unsigned>(value) : static_cast<Unsigned>(value);
    return decimalText(magnitude, value < 0);
}

template <class Float>
ImmutableString generalText(Float value) {
    // Six significant digits with sign, point and exponent, such as -1.23457e+06, stay far below
    // 64 characters.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    return adoptCopy(text, static_cast<size_t>(result.ptr - text));
}

} // namespace

bool vsPrintf(ImmutableString& out, char const* format, va_list args) {
    char stackText[256];
    va_list measureArgs;
    // Each pass reads its own copy, because a va_list that has been walked cannot be read again.
    va_copy(measureArgs, args);
    const int length = vsnPrintf(stackText, sizeof stackText, format, measureArgs);
    va_end(measureArgs);
    if (length <= 0) {
        out = ImmutableString();
        return length == 0;
    }
    const size_t size = static_cast<size_t>(length);
    StringBuffer* buffer = StringBuffer::create(size);
    // A text of 255 characters still fits with its NUL; from 256 on the stack holds a cut text, so
    // it is formatted again.
    if (size < sizeof stackText) {
        memcpy(buffer->chars(), stackText, size);
    } else {
        va_list writeArgs;
        va_copy(writeArgs, args);
        const int written = vsnPrintf(buffer->chars(), size + 1, format, writeArgs);
        va_end(writeArgs);
        // A second pass that disagrees with the first would leave bytes of
        // the buffer unwritten; treat it as the failure it is.
        if (written != length) {
            StringBuffer::destroy(buffer);
            out = ImmutableString();
            return false;
        }
    }
    buffer->chars()[size] = '\0';
    // The arguments may point into out's old text: it is released only now.
    out = ImmutableString::adopt(buffer, buffer->chars(), size);
    return true;
}

bool sPrintf(ImmutableString& out, char const* format, ...) {
    va_list args;
    va_start(args, format);
    const bool ok = vsPrintf(out, format, args);
    va_end(args);
    return ok;
}

ImmutableString sPrintf(char const* format, ...) {
    ImmutableString out;
    va_list args;
    va_start(args, format);
    // The result can be ignored, since a failure leaves out empty.
    vsPrintf(out, format, args);
    va_end(args);
    return out;
}

int sPrintf(CharBufTarget target, char const* format, ...) {
    va_list args;
    va_start(args, format);
    const int result = vsnPrintf(target.buffer, target.capacity, format, args);
    va_end(args);
    if (result < 0) return result;
    if (target.written) {
        // A 10-character text in a buffer of capacity 8 returns 10 but reports 7 written. Capacity
        // 0 is handled apart, as 0 - 1 would wrap to a huge number.
        const uint64_t full = static_cast<uint64_t>(result);
        *target.written = target.capacity == 0 ? 0 : (full < target.capacity - 1 ? full : target.capacity - 1);
    }
    return result;
}

ImmutableString toString(int value) { return signedText(value); }
ImmutableString toString(unsigned int value) { return decimalText(value, false); }
ImmutableString toString(long long value) { return signedText(value); }
ImmutableString toString(unsigned long long value) { return decimalText(value, false); }
ImmutableString toString(float value) { return generalText(value); }
ImmutableString toString(double value) { return generalText(value); }

// Short results are formatted once into the stack and copied; only longer
// ones take a second pass into their own buffer.
ImmutableString vformatImmutable(std::string_view format, const FormatArg* args, size_t count) {
    char stackText[256];
    FormatSink first(stackText, sizeof stackText);
    if (vformatTo(first, format, args, count) != FormatError::None || first.count() == 0) return ImmutableString();
    const size_t size = first.count();
    // Unlike in vsPrintf, a text of exactly 256 bytes is still whole here, because the sink is not
    // asked to store a NUL.
    if (size <= sizeof stackText) return adoptCopy(stackText, size);
    StringBuffer* buffer = StringBuffer::create(size);
    FormatSink sink(buffer->chars(), size);
    // Same format and arguments as the pass that just succeeded, so the result is not checked
    // again.
    vformatTo(sink, format, args, count);
    buffer->chars()[size] = '\0';
    return ImmutableString::adopt(buffer, buffer->chars(), size);
}

ImmutableString concatViews(const std::string_view* pieces, size_t count) {
    size_t total = 0;
    for (size_t i = 0; i < count; ++i) total += pieces[i].size();
    if (total == 0) return ImmutableString();
    StringBuffer* buffer = StringBuffer::create(total);
    char* out = buffer->chars();
    for (size_t i = 0; i < count; ++i) {
        // An empty view may carry a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (pieces[i].empty()) continue;
        memcpy(out, pieces[i].data(), pieces[i].size());
        out += pieces[i].size();
    }
    *out = '\0';
    return ImmutableString::adopt(buffer, buffer->chars(), total);
}

} // namespace qk
