#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "qk/string/format_engine.h"
#include "qk/string/format_spec.h"
#include "qk/string/immutable_string.h"

// Turning values into text: printf-style formatting that writes numbers as
// the C locale does whatever the process's locale (see number_text.h),
// type-safe brace formatting checked at compile time, plain joining and
// number conversion. Every function that returns a string allocates at most
// once, exactly sized. All are reentrant.

namespace qk {

// A caller's fixed buffer, usually a local array on the stack.
struct CharBufTarget {
    uint64_t capacity = 0;      // bytes, terminator included
    uint64_t* written = nullptr; // optional: receives the characters really stored
    char* buffer = nullptr;
};

// printf-style into a string. On success returns true and sets `out`; on a
// formatting error returns false and clears `out`. Short results
// (below 256 bytes) need a single formatting pass.
bool vsPrintf(ImmutableString& out, char const* format, va_list args) __attribute__((format(printf, 2, 0)));
bool sPrintf(ImmutableString& out, char const* format, ...) __attribute__((format(printf, 2, 3)));
// A new string; the empty string on a formatting error.
ImmutableString sPrintf(char const* format, ...) __attribute__((format(printf, 1, 2)));
// vsnPrintf into the caller's buffer: returns its result, which exceeds
// `written` when the text was truncated; `written` stays untouched on error.
int sPrintf(CharBufTarget target, char const* format, ...) __attribute__((format(printf, 2, 3)));
// The C library's snprintf and vsnprintf, except that floating-point
// conversions (f F e E g G a A) write as in the C locale, whatever the
// process's locale, and long double values at double precision. Refused
// (-1): %n, 'L' on any other conversion, and arguments taken by their place
// ("%2$s").
int snPrintf(char* buffer, size_t size, char const* format, ...) __attribute__((format(printf, 3, 4)));
int vsnPrintf(char* buffer, size_t size, char const* format, va_list args) __attribute__((format(printf, 3, 0)));

// Decimal text: a leading '-' for negative values, no sign or padding
// otherwise.
ImmutableString toString(int value);
ImmutableString toString(unsigned int value);
ImmutableString toString(long long value);
ImmutableString toString(unsigned long long value);
// printf's %g in the C locale: 6 significant digits, no trailing zeros,
// "inf", "-inf" and "nan" for the special values.
ImmutableString toString(float value);
ImmutableString toString(double value);

namespace format_detail {
// Deliberately not constexpr: reaching it while checking a format at
// compile time makes the compilation fail at the offending call.
inline void formatStringDoesNotMatchArguments() {}
} // namespace format_detail

// A brace format string checked against the argument types when the call is
// compiled.
template <class... Args>
class FormatString {
public:
    template <class S>
        requires std::is_convertible_v<const S&, std::string_view>
    consteval FormatString(const S& text) : text_(text) {
        constexpr FormatArgKind kinds[sizeof...(Args) + 1] = {format_detail::argKindOf<Args>()...,
                                                              FormatArgKind::None};
        if (checkFormat(text_, kinds, sizeof...(Args)) != FormatError::None)
            format_detail::formatStringDoesNotMatchArguments();
    }

    std::string_view view() const { return text_; }

private:
    std::string_view text_;
};

// The run-time half of formatImmutable: measures, allocates once, formats.
// The empty string (no buffer) when the text is empty or a value is refused
// (a negative width argument, a "c" value outside char).
ImmutableString vformatImmutable(std::string_view format, const FormatArg* args, size_t count);

template <class... Args>
ImmutableString formatImmutable(FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
    static_assert(sizeof...(Args) <= kMaxFormatArgs, "too many arguments for one format");
    const FormatArg array[sizeof...(Args) + 1] = {makeFormatArg(args)..., FormatArg()};
    return vformatImmutable(format.view(), array, sizeof...(Args));
}

namespace format_detail {
template <size_t N>
std::string_view concatPiece(const char (&text)[N]) {
    return {text, strnlen(text, N)};
}
inline std::string_view concatPiece(std::string_view text) { return text; }
inline std::string_view concatPiece(const ImmutableString& text) { return text.view(); }
} // namespace format_detail

ImmutableString concatViews(const std::string_view* pieces, size_t count);

// Joins C-string arrays (up to their NUL), views and strings in order.
template <class... Parts>
ImmutableString strConcat(const Parts&... parts) {
    const std::string_view pieces[sizeof...(Parts) + 1] = {format_detail::concatPiece(parts)..., {}};
    return concatViews(pieces, sizeof...(Parts));
}

} // namespace qk
