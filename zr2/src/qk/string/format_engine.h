#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "qk/string/format_spec.h"

namespace qk {

class ImmutableString;

// One argument of a brace format, with its type erased to the kinds the
// format specification distinguishes. Text arguments are views: the caller's
// text must outlive the formatting call.
struct FormatArg {
    FormatArgKind kind = FormatArgKind::None;
    union {
        int64_t signedValue;
        uint64_t unsignedValue;
        double doubleValue;
        float floatValue;
        char charValue;
        bool boolValue;
        struct {
            const char* data;
            size_t length;
        } text;
    };

    constexpr FormatArg() : unsignedValue(0) {}
};

// Receives formatted bytes: stores the first `capacity` of them and counts
// all, so one pass can both measure and write. A sink of capacity 0 only
// measures.
class FormatSink {
public:
    FormatSink(char* out, size_t capacity) : out_(out), capacity_(capacity) {}

    void write(const char* data, size_t length) {
        if (count_ < capacity_) {
            const size_t room = capacity_ - count_;
            memcpy(out_ + count_, data, length < room ? length : room);
        }
        count_ += length;
    }

    void put(char c) {
        if (count_ < capacity_) out_[count_] = c;
        ++count_;
    }

    // Writes n copies of a unit of unitLength bytes; only the stored part
    // costs time, so huge widths measure in constant time.
    void fill(const char* unit, size_t unitLength, size_t n);

    size_t count() const { return count_; }

private:
    char* out_;
    size_t capacity_;
    size_t count_ = 0;
};

// The most arguments one format call takes.
inline constexpr size_t kMaxFormatArgs = 32;

// Formats with a brace format into the sink. Returns the first error; the
// sink then holds whatever was produced before it.
FormatError vformatTo(FormatSink& sink, std::string_view format, const FormatArg* args, size_t count);

namespace format_detail {

template <class T>
constexpr FormatArgKind argKindOf() {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, bool>) return FormatArgKind::Bool;
    else if constexpr (std::is_same_v<U, char>) return FormatArgKind::Char;
    else if constexpr (std::is_same_v<U, float>) return FormatArgKind::Float;
    else if constexpr (std::is_same_v<U, double>) return FormatArgKind::Double;
    else if constexpr (std::is_integral_v<U> && std::is_signed_v<U>)
        return sizeof(U) <= sizeof(int) ? FormatArgKind::Int : FormatArgKind::LongLong;
    else if constexpr (std::is_integral_v<U>)
        return sizeof(U) <= sizeof(unsigned) ? FormatArgKind::UInt : FormatArgKind::ULongLong;
    else if constexpr (std::is_convertible_v<const U&, std::string_view> || std::is_array_v<U>)
        return FormatArgKind::String;
    else
        return FormatArgKind::None;
}

} // namespace format_detail

template <class T>
FormatArg makeFormatArg(const T& value) {
    using U = std::remove_cvref_t<T>;
    constexpr FormatArgKind kind = format_detail::argKindOf<U>();
    static_assert(kind != FormatArgKind::None, "this type cannot be formatted");
    FormatArg arg;
    arg.kind = kind;
    if constexpr (kind == FormatArgKind::Bool) arg.boolValue = value;
    else if constexpr (kind == FormatArgKind::Char) arg.charValue = value;
    else if constexpr (kind == FormatArgKind::Float) arg.floatValue = value;
    else if constexpr (kind == FormatArgKind::Double) arg.doubleValue = value;
    else if constexpr (kind == FormatArgKind::Int || kind == FormatArgKind::LongLong) arg.signedValue = value;
    else if constexpr (kind == FormatArgKind::UInt || kind == FormatArgKind::ULongLong) arg.unsignedValue = value;
    else if constexpr (std::is_pointer_v<U>) {
        arg.text.data = value ? value : "";
        arg.text.length = value ? strlen(value) : 0;
    } else if constexpr (std::is_array_v<U>) {
        // Fixed character arrays end at their first NUL or their size.
        arg.text.data = value;
        arg.text.length = strnlen(value, std::extent_v<U>);
    } else {
        const std::string_view view = value;
        arg.text.data = view.data();
        arg.text.length = view.size();
    }
    return arg;
}

} // namespace qk
