/*
 * Writes brace-formatted text into a sink. vformatTo gathers the argument kinds and gives
 * parseFormat a Formatter, whose onText takes literal text and whose onField takes one replacement
 * field. A field first gets its nested width and precision, then goes by argument kind to the
 * integer, float, char, bool or text routine, which works out the padding and writes to the shared
 * sink. The sink keeps counting beyond its capacity, so one and the same run can measure or write.
 * A run that ends in an error may already have written part of the text.
 */
#include "qk/string/format_engine.h"

#include <charconv>
#include <cstdio>
#include <cmath>
#include <limits>

namespace qk {

// Writes n copies of a fill character that may be several bytes long. Copies that do not fit are
// still counted: with 3 bytes of room, n = 5 and a one-byte unit, 3 are stored and count_ grows by
// 5.
void FormatSink::fill(const char* unit, size_t unitLength, size_t n) {
    size_t stored = 0;
    if (unitLength == 1) {
        // count_ may already be past capacity_, and the subtraction would then wrap around.
        if (count_ < capacity_) {
            const size_t room = capacity_ - count_;
            stored = n < room ? n : room;
            memset(out_ + count_, unit[0], stored);
        }
        count_ += n;
        return;
    }
    while (stored < n && count_ < capacity_) {
        write(unit, unitLength);
        ++stored;
    }
    // write counts its own units, so only those never passed to it are added. With 7 free bytes, a
    // 3-byte unit and n = 5, three units go through write and 2 * 3 = 6 bytes are added here, 15
    // in all.
    count_ += (n - stored) * unitLength;
}

namespace {

using format_detail::kMaxSpecNumber;

// Display width of a code point, as the standard format specification
// estimates it: 2 for the wide East Asian and emoji blocks, 1 otherwise.
size_t codePointWidth(uint32_t cp) {
    // Both ends belong to their range. A range that starts below 0x1100 would also need the
    // shortcut after the table changed.
    static constexpr struct {
        uint32_t first, last;
    } kWide[] = {{0x1100, 0x115F},   {0x2329, 0x232A},   {0x2E80, 0x303E},   {0x3040, 0xA4CF},
                 {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
                 {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF},
                 {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD}};
    if (cp < 0x1100) return 1;
    for (const auto& range : kWide)
        if (cp >= range.first && cp <= range.last) return 2;
    return 1;
}

// Decodes one UTF-8 sequence at text[pos]; returns its length, or 0 for a
// byte that does not start a valid sequence (overlong forms, surrogates and
// values above U+10FFFF included).
size_t decodeUtf8(const char* text, size_t length, size_t pos, uint32_t& cp) {
    // pos must be below length, since the lead byte is read without a check.
    const auto* s = reinterpret_cast<const unsigned char*>(text) + pos;
    const size_t left = length - pos;
    const unsigned char lead = s[0];
    if (lead < 0x80) {
        cp = lead;
        return 1;
    }
    size_t need;
    // The smallest value that really needs this many bytes; a lower result is an overlong form,
    // such as C0 80 for 0.
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        need = 2;
        cp = lead & 0x1F;
        minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        need = 3;
        cp = lead & 0x0F;
        minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        need = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        // Continuation bytes (0x80 to 0xBF) and bytes from 0xF8 up cannot start a sequence.
        return 0;
    }
    if (left < need) return 0;
    // Each following byte must have the form 10xxxxxx and adds six bits: E2 82 AC goes from 0x2
    // over 0x82 to 0x20AC. The length test above keeps s[i] inside the text.
    for (size_t i = 1; i < need; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return need;
}

// Walks the units of a text as they will be written, each with its display
// width: code points for plain text, and for the debug form the quoted text
// with escapes, one byte at a time inside an escape. The visitor returns
// false to stop.
template <class Visitor>
void forEachUnit(const char* text, size_t length, bool debug, char quote, Visitor&& visit) {
    if (!debug) {
        size_t pos = 0;
        while (pos < length) {
            uint32_t cp = 0;
            size_t n = decodeUtf8(text, length, pos, cp);
            // An invalid byte is passed on unchanged as a unit of width 1, so no input is lost and
            // decoding resumes at the next byte.
            if (n == 0) {
                if (!visit(text + pos, 1, 1)) return;
                ++pos;
                continue;
            }
            if (!visit(text + pos, n, codePointWidth(cp))) return;
            pos += n;
        }
        return;
    }
    // Escapes and quotes count one column per character. The visitor may stop inside an escape, so
    // a precision can cut one short.
    auto visitAscii = [&](const char* s, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (!visit(s + i, 1, 1)) return false;
        return true;
    };
    if (!visitAscii(&quote, 1)) return;
    size_t pos = 0;
    while (pos < length) {
        uint32_t cp = 0;
        size_t n = decodeUtf8(text, length, pos, cp);
        char escape[16];
        int escapeLength = 0;
        if (n == 0) {
            escapeLength = snprintf(escape, sizeof escape, "\\x{%x}", static_cast<unsigned char>(text[pos]));
            // decodeUtf8 returned 0, and adding that to pos would keep the loop on this byte
            // forever.
            n = 1;
        } else if (cp == '\t') {
            escapeLength = snprintf(escape, sizeof escape, "\\t");
        } else if (cp == '\n') {
            escapeLength = snprintf(escape, sizeof escape, "\\n");
        } else if (cp == '\r') {
            escapeLength = snprintf(escape, sizeof escape, "\\r");
        } else if (cp == '\\' || cp == static_cast<uint32_t>(quote)) {
            // Only the quote in use is escaped: a double quote inside a single-quoted char stays
            // as it is.
            escape[0] = '\\';
            escape[1] = static_cast<char>(cp);
            escapeLength = 2;
        } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
            escapeLength = snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(cp));
        }
        if (escapeLength > 0) {
            if (!visitAscii(escape, static_cast<size_t>(escapeLength))) return;
        } else if (!visit(text + pos, n, codePointWidth(cp))) {
            return;
        }
        pos += n;
    }
    // Reached only if no visit stopped the walk, so a text cut by a precision has no closing
    // quote.
    visitAscii(&quote, 1);
}

// Receives the pieces of a format as they are parsed and writes each to the sink at once. It owns
// neither the sink nor the arguments, so both must outlive it. Argument indexes are used unchecked
// and must be below the argument count.
class Formatter {
public:
    Formatter(FormatSink& sink, const FormatArg* args) : sink_(sink), args_(args) {}

    void onText(const char* data, size_t length) { sink_.write(data, length); }

    FormatError onField(uint32_t argIndex, const FormatSpec& parsed) {
        // Without nested fields the parsed spec is used as it stands and need not be copied.
        if (parsed.widthArg == FormatSpec::kNoValue && parsed.precisionArg == FormatSpec::kNoValue)
            return formatArg(args_[argIndex], parsed);
        FormatSpec spec = parsed;
        if (!resolveDynamic(spec.widthArg, spec.width) || !resolveDynamic(spec.precisionArg, spec.precision))
            return FormatError::ValueOutOfRange;
        return formatArg(args_[argIndex], spec);
    }

private:
    FormatError formatArg(const FormatArg& arg, const FormatSpec& spec) {
        switch (arg.kind) {
        case FormatArgKind::Int:
        case FormatArgKind::LongLong: return formatSigned(spec, arg.signedValue);
        case FormatArgKind::UInt:
        case FormatArgKind::ULongLong: return formatUnsigned(spec, arg.unsignedValue, false);
        case FormatArgKind::Char: return formatChar(spec, arg.charValue);
        case FormatArgKind::Bool: return formatBool(spec, arg.boolValue);
        case FormatArgKind::Float: return formatFloat(spec, arg.floatValue);
        case FormatArgKind::Double: return formatFloat(spec, arg.doubleValue);
        case FormatArgKind::String: return formatText(spec, arg.text.data, arg.text.length, '"');
        case FormatArgKind::None: break;
        }
        return FormatError::SpecNotForType;
    }

    // The value of a nested width or precision field; it must be an
    // integer between 0 and the literal limit.
    bool resolveDynamic(uint32_t argIndex, uint32_t& out) const {
        if (argIndex == FormatSpec::kNoValue) return true;
        const FormatArg& arg = args_[argIndex];
        // A kind other than the two signed ones is read through unsignedValue, so only integer
        // arguments may be named as a width or precision.
        const bool isSigned = arg.kind == FormatArgKind::Int || arg.kind == FormatArgKind::LongLong;
        if (isSigned ? (arg.signedValue < 0 || arg.signedValue > kMaxSpecNumber) : arg.unsignedValue > kMaxSpecNumber)
            return false;
        // Relies on unsignedValue holding the same bits as signedValue for signed kinds; with
        // negatives refused above, both read as the same number.
        out = static_cast<uint32_t>(arg.unsignedValue);
        return true;
    }

    struct Padding {
        size_t before = 0;
        size_t after = 0;
    };

    // Counts fill characters, not bytes. Content that is as wide as the requested width, or wider,
    // gets no padding and is not cut.
    static Padding paddingFor(const FormatSpec& spec, size_t contentWidth, FormatAlign defaultAlign) {
        Padding padding;
        if (spec.width <= contentWidth) return padding;
        const size_t total = spec.width - contentWidth;
        const FormatAlign align = spec.align == FormatAlign::Default ? defaultAlign : spec.align;
        if (align == FormatAlign::Left) padding.after = total;
        else if (align == FormatAlign::Right) padding.before = total;
        else {
            // When centring, the odd character goes after the content: width 8 around 5 columns
            // gives 1 before and 2 after.
            padding.before = total / 2;
            padding.after = total - padding.before;
        }
        return padding;
    }

    void pad(const FormatSpec& spec, size_t n) {
        if (n != 0) sink_.fill(spec.fill, spec.fillLength, n);
    }

    // Writes a number made of a sign-and-prefix part and a body; zero
    // padding goes between the two when no alignment was asked for.
    void writeNumber(const FormatSpec& spec, std::string_view prefix, std::string_view body, size_t innerZeros = 0,
                     bool allowZeroPad = true) {
        // Numbers, "inf" and "nan" are ASCII, so their byte count is also their display width.
        const size_t width = prefix.size() + body.size() + innerZeros;
        // An explicit alignment switches zero padding off: -42 at width 6 becomes -00042 with
        // "06", but is followed by three fill characters with "<06".
        if (spec.zeroPad && allowZeroPad && spec.align == FormatAlign::Default) {
            sink_.write(prefix.data(), prefix.size());
            if (spec.width > width) sink_.fill("0", 1, spec.width - width);
            writeBody(body, innerZeros);
            return;
        }
        const Padding padding = paddingFor(spec, width, FormatAlign::Right);
        pad(spec, padding.before);
        sink_.write(prefix.data(), prefix.size());
        writeBody(body, innerZeros);
        pad(spec, padding.after);
    }

    // A float body may carry zeros that were not produced by the conversion;
    // they go in front of the exponent.
    void writeBody(std::string_view body, size_t innerZeros) {
        if (innerZeros == 0) {
            sink_.write(body.data(), body.size());
            return;
        }
        // In decimal text the zeros belong to the digits, not to the exponent: 1.5e+10 with two
        // inner zeros becomes 1.500e+10. Without an exponent they go at the end.
        size_t exponentAt = body.find_first_of("eEpP");
        if (exponentAt == std::string_view::npos) exponentAt = body.size();
        sink_.write(body.data(), exponentAt);
        sink_.fill("0", 1, innerZeros);
        sink_.write(body.data() + exponentAt, body.size() - exponentAt);
    }

    // Returns 0 for "no sign"; callers test for it before putting the character into the prefix.
    static char signChar(const FormatSpec& spec, bool negative) {
        if (negative) return '-';
        if (spec.sign == FormatSign::Plus) return '+';
        if (spec.sign == FormatSign::Space) return ' ';
        return 0;
    }

    FormatError formatSigned(const FormatSpec& spec, int64_t value) {
        // The range of a signed char on every architecture (plain char is
        // unsigned on arm64): the same argument gives the same text anywhere.
        if (spec.type == 'c') {
            if (value < std::numeric_limits<signed char>::min() || value > std::numeric_limits<signed char>::max())
                return FormatError::ValueOutOfRange;
            return formatChar(spec, static_cast<char>(value));
        }
        // Negating in unsigned arithmetic keeps the most negative value exact.
        const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        // From here on the sign is only a prefix, so -255 in hexadecimal is written as -ff and not
        // as a two's complement pattern.
        return formatUnsigned(spec, magnitude, value < 0);
    }

    FormatError formatUnsigned(const FormatSpec& spec, uint64_t magnitude, bool negative) {
        if (spec.type == 'c') {
            // The same upper limit, 127, as for signed arguments, so a value is accepted or
            // refused whatever its integer type.
            if (magnitude > static_cast<uint64_t>(std::numeric_limits<signed char>::max()))
                return FormatError::ValueOutOfRange;
            return formatChar(spec, static_cast<char>(magnitude));
        }
        // 64 binary digits are the longest case. Digits are stored from the end backwards, as the
        // lowest one comes first.
        char digits[64];
        char* end = digits + sizeof digits;
        char* begin = end;
        unsigned bitsPerDigit = 0; // 0 for decimal
        const char* prefixText = "";
        switch (spec.type) {
        case 'b': bitsPerDigit = 1, prefixText = "0b"; break;
        case 'B': bitsPerDigit = 1, prefixText = "0B"; break;
        // Octal zero already begins with 0, so it gets no prefix: the alternate form writes 0 as
        // "0" and 8 as "010".
        case 'o': bitsPerDigit = 3, prefixText = magnitude != 0 ? "0" : ""; break;
        case 'x': bitsPerDigit = 4, prefixText = "0x"; break;
        case 'X': bitsPerDigit = 4, prefixText = "0X"; break;
        default: break;
        }
        if (bitsPerDigit == 0) {
            begin = writeDecimal(end, magnitude);
        } else {
            // Power-of-two bases: shifts instead of divisions.
            const char* digitSet = spec.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
            const uint64_t mask = (uint64_t(1) << bitsPerDigit) - 1;
            // Testing at the end gives zero its one digit. For 'x' the mask is 15, so 255 yields f
            // twice before the value reaches 0.
            do {
                *--begin = digitSet[magnitude & mask];
                magnitude >>= bitsPerDigit;
            } while (magnitude != 0);
        }
        // Holds at most three characters: a sign and a two-character base prefix.
        char prefix[4];
        size_t prefixLength = 0;
        if (char sign = signChar(spec, negative)) prefix[prefixLength++] = sign;
        if (spec.alternate)
            for (const char* p = prefixText; *p; ++p) prefix[prefixLength++] = *p;
        writeNumber(spec, {prefix, prefixLength}, {begin, static_cast<size_t>(end - begin)});
        return FormatError::None;
    }

    // Writes backwards from end and returns the position of the first digit; up to 20 bytes before
    // end must be free. Each division yields two digits: 12345 stores 45, then 23, then the single
    // 1.
    static char* writeDecimal(char* end, uint64_t value) {
        static constexpr char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                         "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                         "8081828384858687888990919293949596979899";
        while (value >= 100) {
            const auto pair = static_cast<size_t>(value % 100) * 2;
            value /= 100;
            *--end = kPairs[pair + 1];
            *--end = kPairs[pair];
        }
        if (value >= 10) {
            const auto pair = static_cast<size_t>(value) * 2;
            *--end = kPairs[pair + 1];
            *--end = kPairs[pair];
        } else {
            *--end = static_cast<char>('0' + value);
        }
        return end;
    }

    FormatError formatChar(const FormatSpec& spec, char value) {
        // Going through unsigned char gives byte 0xE9 the number 233 whether plain char is signed
        // or not.
        if (format_detail::isIntegerPresentation(spec.type))
            return formatUnsigned(spec, static_cast<unsigned char>(value), false);
        // The char is treated as a one-byte text, so a byte from 0x80 up counts as invalid UTF-8:
        // plain output passes it through, the debug form writes it as \x{...}.
        return formatText(spec, &value, 1, '\'');
    }

    FormatError formatBool(const FormatSpec& spec, bool value) {
        if (format_detail::isIntegerPresentation(spec.type)) return formatUnsigned(spec, value ? 1 : 0, false);
        if (spec.type == 'c') return formatChar(spec, value ? '\1' : '\0');
        return value ? formatText(spec, "true", 4, '"') : formatText(spec, "false", 5, '"');
    }

    FormatError formatText(const FormatSpec& spec, const char* text, size_t length, char quote) {
        const bool debug = spec.type == '?';
        if (!debug && spec.width == 0 && spec.precision == FormatSpec::kNoValue) {
            // Nothing to measure: the common "{}" of a text.
            sink_.write(text, length);
            return FormatError::None;
        }
        const size_t limit = spec.precision == FormatSpec::kNoValue ? SIZE_MAX : spec.precision;
        size_t width = 0;
        size_t keptBytes = 0; // only meaningful for plain text
        // The first walk measures how much fits within the precision, in display columns and whole
        // characters. With precision 3, two characters of width 2 leave only the first, as 2 + 2
        // exceeds 3; the result is then 2 columns wide.
        forEachUnit(text, length, debug, quote, [&](const char* unit, size_t unitLength, size_t unitWidth) {
            if (width + unitWidth > limit) return false;
            width += unitWidth;
            keptBytes = static_cast<size_t>(unit + unitLength - text);
            return true;
        });
        // Text is left-aligned by default, whereas writeNumber defaults to the right. The width
        // must be known first because padding may go in front.
        const Padding padding = paddingFor(spec, width, FormatAlign::Left);
        pad(spec, padding.before);
        if (!debug) {
            sink_.write(text, keptBytes);
        } else {
            size_t written = 0;
            // The second walk visits the same units in the same order and stops at the measured
            // width, so it cuts exactly where the first one did.
            forEachUnit(text, length, true, quote, [&](const char* unit, size_t unitLength, size_t unitWidth) {
                if (written + unitWidth > width) return false;
                written += unitWidth;
                sink_.write(unit, unitLength);
                return true;
            });
        }
        pad(spec, padding.after);
        return FormatError::None;
    }

    template <class Float>
    FormatError formatFloat(const FormatSpec& spec, Float value) {
        // The sign bit, unlike a comparison with 0, also finds the minus of -0.0, which is written
        // as -0.
        const bool negative = std::signbit(value);
        const bool upper = spec.type == 'A' || spec.type == 'E' || spec.type == 'F' || spec.type == 'G';
        const char prefix[1] = {signChar(spec, negative)};
        const size_t prefixLength = prefix[0] ? 1 : 0;
        if (!std::isfinite(value)) {
            const char* text = std::isinf(value) ? (upper ? "INF" : "inf") : (upper ? "NAN" : "nan");
            // The final false rules out zero padding: infinity at width 6 with "06" gets three
            // fill characters in front, not zeros.
            writeNumber(spec, {prefix, prefixLength}, {text, 3}, 0, false);
            return FormatError::None;
        }
        char buffer[kFloatBufferSize];
        const FloatText text = convertFloat(spec, std::fabs(value), buffer);
        if (text.end == nullptr) return FormatError::ValueOutOfRange;
        char* end = text.end;
        size_t extraZeros = text.extraZeros;
        // to_chars writes hexadecimal digits and exponent letters in lower case, so the capital
        // forms are made afterwards.
        if (upper)
            for (char* p = buffer; p != end; ++p)
                if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
        if (spec.alternate) end = applyAlternateForm(buffer, end, text.general, text.precision, extraZeros);
        writeNumber(spec, {prefix, prefixLength}, {buffer, static_cast<size_t>(end - buffer)}, extraZeros);
        return FormatError::None;
    }

    // Fixed, scientific and general texts of any double fit: 309 integer
    // digits, the point, kMaxExactDigits decimals, an exponent, and one byte
    // for the point the alternate form may insert.
    static constexpr size_t kFloatBufferSize = 1536;

    struct FloatText {
        char* end = nullptr;   // none when the conversion failed
        bool general = false;  // general notation, which drops trailing zeros
        uint32_t precision = 6;
        size_t extraZeros = 0; // zeros past the digits a double holds exactly
    };

    // The digits of a non-negative finite value by the presentation type.
    template <class Float>
    static FloatText convertFloat(const FormatSpec& spec, Float magnitude, char* buffer) {
        FloatText text;
        const bool hasPrecision = spec.precision != FormatSpec::kNoValue;
        // Beyond this many digits every double's exact expansion has only
        // zeros left; they are written without asking the conversion.
        constexpr uint32_t kMaxExactDigits = 1100;
        text.precision = hasPrecision ? spec.precision : 6;
        // For 'f' with precision 1500 the conversion is asked for 1100 decimals and the other 400
        // become extraZeros. The cap is also what keeps the text within kFloatBufferSize.
        const int converted = static_cast<int>(text.precision < kMaxExactDigits ? text.precision : kMaxExactDigits);
        text.extraZeros = text.precision - static_cast<uint32_t>(converted);
        char* const last = buffer + kFloatBufferSize - 1;
        std::to_chars_result result{};
        switch (spec.type) {
        case 'a':
        case 'A':
            // The default precision of 6 does not apply to hexadecimal; without a precision
            // to_chars writes the value exactly, with as few digits as it needs.
            result = hasPrecision ? std::to_chars(buffer, last, magnitude, std::chars_format::hex, converted)
                                  : std::to_chars(buffer, last, magnitude, std::chars_format::hex);
            break;
        case 'e':
        case 'E': result = std::to_chars(buffer, last, magnitude, std::chars_format::scientific, converted); break;
        case 'f':
        case 'F': result = std::to_chars(buffer, last, magnitude, std::chars_format::fixed, converted); break;
        case 'g':
        case 'G':
            text.general = true;
            result = std::to_chars(buffer, last, magnitude, std::chars_format::general, converted);
            break;
        default:
            // Without a type letter, a precision selects general notation. With neither, the
            // shortest text that reads back as the same Float is written, so the type must not be
            // widened: 0.1f gives 0.1, not the longer digits of its value as a double.
            text.general = hasPrecision;
            result = hasPrecision ? std::to_chars(buffer, last, magnitude, std::chars_format::general, converted)
                                  : std::to_chars(buffer, last, magnitude);
            break;
        }
        // General notation drops trailing zeros and a text without a precision lacks none, so the
        // count from above is void. applyAlternateForm may set a new one.
        if (text.general || !hasPrecision) text.extraZeros = 0;
        // On failure end stays null, which formatFloat reports as ValueOutOfRange.
        if (result.ec == std::errc()) text.end = result.ptr;
        return text;
    }

    // The alternate form always shows a decimal point, and general notation
    // keeps its trailing zeros up to the precision.
    static char* applyAlternateForm(char* begin, char* end, bool general, uint32_t precision, size_t& extraZeros) {
        char* exponent = begin;
        while (exponent != end && *exponent != 'e' && *exponent != 'E' && *exponent != 'p' && *exponent != 'P')
            ++exponent;
        const size_t exponentLength = static_cast<size_t>(end - exponent);
        bool hasPoint = false;
        for (char* p = begin; p != exponent; ++p) hasPoint |= *p == '.';
        if (!hasPoint) {
            // Moves the exponent, if there is one, a byte to the right to make room for the point:
            // 1e+10 becomes 1.e+10. One byte after end must be free.
            memmove(exponent + 1, exponent, exponentLength);
            *exponent++ = '.';
            ++end;
        }
        // Significant digits are counted from the first non-zero one. 0.0015 has 2, so precision 6
        // asks for 4 more zeros and the result is 0.00150000.
        if (general) {
            size_t digits = 0;
            size_t significant = 0;
            bool seenNonZero = false;
            for (char* p = begin; p != exponent; ++p) {
                if (*p < '0' || *p > '9') continue;
                ++digits;
                seenNonZero |= *p != '0';
                if (seenNonZero) ++significant;
            }
            // For the value zero every digit counts: "0." has one, so precision 6 adds five and
            // gives 0.00000.
            if (!seenNonZero) significant = digits;
            // General notation treats precision 0 as 1.
            const size_t wanted = precision == 0 ? 1 : precision;
            if (wanted > significant) extraZeros = wanted - significant;
        }
        return end;
    }

    FormatSink& sink_;
    const FormatArg* args_;
};

} // namespace

// Runs one formatting pass over the whole format. args must hold count entries, and they are read
// again while fields are written, so they must stay unchanged until the return.
FormatError vformatTo(FormatSink& sink, std::string_view format, const FormatArg* args, size_t count) {
    FormatArgKind kinds[kMaxFormatArgs];
    // Must come before the copy loop, as kinds has room for kMaxFormatArgs entries only.
    if (count > kMaxFormatArgs) return FormatError::BadArgIndex;
    for (size_t i = 0; i < count; ++i) kinds[i] = args[i].kind;
    Formatter formatter(sink, args);
    return parseFormat(format, kinds, count, formatter);
}

} // namespace qk
