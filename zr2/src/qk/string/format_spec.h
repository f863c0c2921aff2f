#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The brace format syntax: replacement fields "{index:spec}", "{{" and "}}"
// for literal braces, and the standard format specification
// [[fill]align][sign][#][0][width][.precision][L][type]. Everything here is
// constexpr so that the same parser checks format strings against their
// argument types at compile time and drives the formatter at run time.

namespace qk {

// What an argument is, as far as the format specification cares.
enum class FormatArgKind : uint8_t { None, Bool, Char, Int, UInt, LongLong, ULongLong, Float, Double, String };

enum class FormatError : uint8_t {
    None,
    UnmatchedBrace,      // a lone "}" or a field without its closing "}"
    BadArgIndex,         // malformed index, or no argument with that index
    MixedIndexing,       // automatic and manual numbering in one format
    BadSpec,             // the format specification breaks the grammar
    SpecNotForType,      // a valid specification that the argument's type refuses
    BadDynamicArg,       // a width or precision argument that is not an integer
    ValueOutOfRange,     // run time: a negative or huge width, a "c" value outside char
};

enum class FormatAlign : uint8_t { Default, Left, Right, Center };
enum class FormatSign : uint8_t { Default, Minus, Plus, Space };

struct FormatSpec {
    static constexpr uint32_t kNoValue = 0xFFFFFFFFu;

    char fill[4] = {' ', 0, 0, 0}; // one UTF-8 code point
    uint8_t fillLength = 1;
    FormatAlign align = FormatAlign::Default;
    FormatSign sign = FormatSign::Default;
    bool alternate = false;
    bool zeroPad = false;
    bool localeSpecific = false;
    char type = 0; // 0 when no presentation type is given
    // Literal values, or kNoValue; widthArg / precisionArg name the argument
    // that holds the value when it is given as a nested field.
    uint32_t width = 0;
    uint32_t precision = kNoValue;
    uint32_t widthArg = kNoValue;
    uint32_t precisionArg = kNoValue;
};

namespace format_detail {

// Width and precision literals above this are refused: no text is that wide,
// and it keeps the arithmetic of padding far from overflow.
inline constexpr uint32_t kMaxSpecNumber = 0x7FFFFFFF;

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

constexpr bool isIntegerKind(FormatArgKind k) {
    return k == FormatArgKind::Int || k == FormatArgKind::UInt || k == FormatArgKind::LongLong ||
           k == FormatArgKind::ULongLong;
}

constexpr bool isFloatKind(FormatArgKind k) { return k == FormatArgKind::Float || k == FormatArgKind::Double; }

constexpr bool isIntegerPresentation(char t) {
    return t == 'b' || t == 'B' || t == 'd' || t == 'o' || t == 'x' || t == 'X';
}

constexpr bool isFloatPresentation(char t) {
    return t == 0 || t == 'a' || t == 'A' || t == 'e' || t == 'E' || t == 'f' || t == 'F' || t == 'g' || t == 'G';
}

constexpr bool isPresentationType(char t) {
    switch (t) {
    case 'a': case 'A': case 'b': case 'B': case 'c': case 'd': case 'e': case 'E': case 'f': case 'F':
    case 'g': case 'G': case 'o': case 's': case 'x': case 'X': case '?': return true;
    default: return false;
    }
}

constexpr uint32_t utf8LeadLength(unsigned char c) {
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 0;
}

constexpr FormatAlign alignOf(char c) {
    switch (c) {
    case '<': return FormatAlign::Left;
    case '>': return FormatAlign::Right;
    case '^': return FormatAlign::Center;
    default: return FormatAlign::Default;
    }
}

// Reads a decimal number at pos; false when it exceeds kMaxSpecNumber.
constexpr bool parseNumber(std::string_view text, size_t& pos, uint32_t& out) {
    uint64_t value = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
        if (value > kMaxSpecNumber) return false;
        ++pos;
    }
    out = static_cast<uint32_t>(value);
    return true;
}

// Hands out argument indexes and refuses mixing automatic with manual
// numbering.
class ArgNumbering {
public:
    constexpr ArgNumbering(size_t count) : count_(count) {}

    constexpr FormatError next(uint32_t& index) {
        if (mode_ == Mode::Manual) return FormatError::MixedIndexing;
        mode_ = Mode::Automatic;
        if (nextIndex_ >= count_) return FormatError::BadArgIndex;
        index = nextIndex_++;
        return FormatError::None;
    }

    constexpr FormatError manual(uint32_t index) {
        if (mode_ == Mode::Automatic) return FormatError::MixedIndexing;
        mode_ = Mode::Manual;
        return index < count_ ? FormatError::None : FormatError::BadArgIndex;
    }

    // An argument id at pos ("" for automatic, digits for manual) up to the
    // character that ends it.
    constexpr FormatError parseId(std::string_view text, size_t& pos, uint32_t& index) {
        if (pos >= text.size()) return FormatError::UnmatchedBrace;
        if (!isDigit(text[pos])) return next(index);
        // "0" alone or digits without a leading zero.
        if (text[pos] == '0' && pos + 1 < text.size() && isDigit(text[pos + 1])) return FormatError::BadArgIndex;
        if (!parseNumber(text, pos, index)) return FormatError::BadArgIndex;
        return manual(index);
    }

private:
    enum class Mode : uint8_t { Unknown, Automatic, Manual };
    size_t count_;
    uint32_t nextIndex_ = 0;
    Mode mode_ = Mode::Unknown;
};

// A nested "{}" or "{n}" giving a width or a precision; its argument must be
// an integer.
constexpr FormatError parseDynamic(std::string_view text, size_t& pos, ArgNumbering& numbering,
                                   const FormatArgKind* kinds, uint32_t& argIndex) {
    ++pos; // the "{"
    FormatError error = numbering.parseId(text, pos, argIndex);
    if (error != FormatError::None) return error;
    if (pos >= text.size() || text[pos] != '}') return FormatError::BadSpec;
    ++pos;
    return isIntegerKind(kinds[argIndex]) ? FormatError::None : FormatError::BadDynamicArg;
}

constexpr void parseFillAndAlign(std::string_view text, size_t& pos, FormatSpec& spec) {
    uint32_t fillLength = utf8LeadLength(static_cast<unsigned char>(text[pos]));
    if (fillLength != 0 && pos + fillLength < text.size() && alignOf(text[pos + fillLength]) != FormatAlign::Default) {
        for (uint32_t i = 0; i < fillLength; ++i) spec.fill[i] = text[pos + i];
        spec.fillLength = static_cast<uint8_t>(fillLength);
        spec.align = alignOf(text[pos + fillLength]);
        pos += fillLength + 1;
        return;
    }
    if (alignOf(text[pos]) != FormatAlign::Default) {
        spec.align = alignOf(text[pos]);
        ++pos;
    }
}

// Parses the format specification after ":" up to (not including) the closing "}".
constexpr FormatError parseSpecText(std::string_view text, size_t& pos, ArgNumbering& numbering,
                                    const FormatArgKind* kinds, FormatSpec& spec) {
    if (pos >= text.size()) return FormatError::UnmatchedBrace;
    if (text[pos] == '}') return FormatError::None;
    parseFillAndAlign(text, pos, spec);
    if (spec.fillLength == 1 && (spec.fill[0] == '{' || spec.fill[0] == '}')) return FormatError::BadSpec;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-' || text[pos] == ' ')) {
        spec.sign = text[pos] == '+' ? FormatSign::Plus : text[pos] == '-' ? FormatSign::Minus : FormatSign::Space;
        ++pos;
    }
    if (pos < text.size() && text[pos] == '#') {
        spec.alternate = true;
        ++pos;
    }
    if (pos < text.size() && text[pos] == '0') {
        spec.zeroPad = true;
        ++pos;
    }
    if (pos < text.size() && isDigit(text[pos])) {
        if (!parseNumber(text, pos, spec.width)) return FormatError::BadSpec;
    } else if (pos < text.size() && text[pos] == '{') {
        FormatError error = parseDynamic(text, pos, numbering, kinds, spec.widthArg);
        if (error != FormatError::None) return error;
    }
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        if (pos < text.size() && isDigit(text[pos])) {
            if (!parseNumber(text, pos, spec.precision)) return FormatError::BadSpec;
        } else if (pos < text.size() && text[pos] == '{') {
            FormatError error = parseDynamic(text, pos, numbering, kinds, spec.precisionArg);
            if (error != FormatError::None) return error;
        } else {
            return FormatError::BadSpec;
        }
    }
    if (pos < text.size() && text[pos] == 'L') {
        spec.localeSpecific = true;
        ++pos;
    }
    if (pos < text.size() && text[pos] != '}') {
        if (!isPresentationType(text[pos])) return FormatError::BadSpec;
        spec.type = text[pos];
        ++pos;
    }
    if (pos >= text.size()) return FormatError::UnmatchedBrace;
    return text[pos] == '}' ? FormatError::None : FormatError::BadSpec;
}

constexpr bool hasNumericFlags(const FormatSpec& spec) {
    return spec.sign != FormatSign::Default || spec.alternate || spec.zeroPad;
}

constexpr bool hasPrecision(const FormatSpec& spec) {
    return spec.precision != FormatSpec::kNoValue || spec.precisionArg != FormatSpec::kNoValue;
}

// Whether the argument's type accepts the format specification, by the rules of the
// standard format specification.
constexpr FormatError checkSpecForKind(const FormatSpec& spec, FormatArgKind kind) {
    const char t = spec.type;
    switch (kind) {
    case FormatArgKind::String:
        if (t != 0 && t != 's' && t != '?') return FormatError::SpecNotForType;
        if (hasNumericFlags(spec) || spec.localeSpecific) return FormatError::SpecNotForType;
        return FormatError::None;
    case FormatArgKind::Char:
    case FormatArgKind::Bool: {
        const bool textual =
            t == 0 || t == 'c' || (kind == FormatArgKind::Char ? t == '?' : t == 's');
        if (hasPrecision(spec)) return FormatError::SpecNotForType;
        if (textual) return hasNumericFlags(spec) ? FormatError::SpecNotForType : FormatError::None;
        return isIntegerPresentation(t) ? FormatError::None : FormatError::SpecNotForType;
    }
    case FormatArgKind::Int:
    case FormatArgKind::UInt:
    case FormatArgKind::LongLong:
    case FormatArgKind::ULongLong:
        if (hasPrecision(spec)) return FormatError::SpecNotForType;
        if (t == 'c') return hasNumericFlags(spec) ? FormatError::SpecNotForType : FormatError::None;
        return t == 0 || isIntegerPresentation(t) ? FormatError::None : FormatError::SpecNotForType;
    case FormatArgKind::Float:
    case FormatArgKind::Double:
        return isFloatPresentation(t) ? FormatError::None : FormatError::SpecNotForType;
    case FormatArgKind::None:
        break;
    }
    return FormatError::SpecNotForType;
}

} // namespace format_detail

// Walks a brace format, calling handler.onText(data, length) for literal
// text and handler.onField(argIndex, spec) for every replacement field, in
// order; stops at the first error, which it returns (a handler's error
// included). kinds holds the kind of each of the count arguments.
template <class Handler>
constexpr FormatError parseFormat(std::string_view text, const FormatArgKind* kinds, size_t count, Handler& handler) {
    using namespace format_detail;
    ArgNumbering numbering(count);
    size_t textStart = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c != '{' && c != '}') {
            ++pos;
            continue;
        }
        if (pos + 1 < text.size() && text[pos + 1] == c) {
            // "{{" or "}}": the text up to and including the first brace.
            handler.onText(text.data() + textStart, pos + 1 - textStart);
            pos += 2;
            textStart = pos;
            continue;
        }
        if (c == '}') return FormatError::UnmatchedBrace;
        if (pos > textStart) handler.onText(text.data() + textStart, pos - textStart);
        ++pos;

        uint32_t argIndex = 0;
        FormatError error = numbering.parseId(text, pos, argIndex);
        if (error != FormatError::None) return error;
        if (pos >= text.size()) return FormatError::UnmatchedBrace;
        FormatSpec spec;
        if (text[pos] == ':') {
            ++pos;
            error = parseSpecText(text, pos, numbering, kinds, spec);
            if (error != FormatError::None) return error;
        } else if (text[pos] != '}') {
            return FormatError::BadArgIndex;
        }
        ++pos; // the closing "}"
        error = checkSpecForKind(spec, kinds[argIndex]);
        if (error != FormatError::None) return error;
        error = handler.onField(argIndex, spec);
        if (error != FormatError::None) return error;
        textStart = pos;
    }
    if (pos > textStart) handler.onText(text.data() + textStart, pos - textStart);
    return FormatError::None;
}

// Checks a format against the kinds of its arguments without producing text.
constexpr FormatError checkFormat(std::string_view text, const FormatArgKind* kinds, size_t count) {
    struct Checker {
        constexpr void onText(const char*, size_t) {}
        constexpr FormatError onField(uint32_t, const FormatSpec&) { return FormatError::None; }
    } checker;
    return parseFormat(text, kinds, count, checker);
}

} // namespace qk
