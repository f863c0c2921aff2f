#pragma once

#include "qk/string/string_buffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qk {

// Our everyday string: bytes (normally UTF-8) behind a pointer and a length,
// cheap to copy. Text is either held in a reference-counted StringBuffer or,
// for static text, borrowed with no buffer. Copying bumps the count. A
// mutating call edits the buffer in place when the count is one and
// otherwise copies first. Trimming only moves the (data(), size()) window, so
// never assume a NUL follows size().
//
// Threads: each object is used by one thread; copies may be handed to others.
// Do not mutate a string in place while another thread might be copying it.
class ImmutableString {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    ImmutableString() noexcept;
    // The copying constructors; empty text allocates nothing, a null C
    // string gives the empty string.
    ImmutableString(std::string_view text);
    ImmutableString(char const* text);
    ImmutableString(char const* text, size_t length);
    explicit ImmutableString(std::string const& text);
    ImmutableString(ImmutableString const& other) noexcept;
    ImmutableString(ImmutableString&& other) noexcept;
    ImmutableString& operator=(ImmutableString const& other) noexcept;
    ImmutableString& operator=(ImmutableString&& other) noexcept;
    ~ImmutableString();

    // Borrows text that outlives every string made from it (literals, static
    // tables): nothing is allocated or counted. Use "text"_is for literals.
    static ImmutableString borrowStatic(std::string_view staticText) noexcept;

    // Text of a char[N] field: stops at the first NUL or after N bytes.
    template <size_t N> static ImmutableString copyFromArray(char const (&array)[N]) {
        size_t length = 0;
        while (length < N && array[length] != '\0')
            ++length;
        return ImmutableString(array, length);
    }

    // Takes over one count of a buffer whose text is (data, length); used by
    // MutableString::freeze and the formatters.
    static ImmutableString adopt(StringBuffer* buffer, char const* data, size_t length) noexcept;

    // Releases the current text and installs a new buffer for n characters
    // (NUL already written after them); returns the characters to fill in.
    char* allocate(size_t n);

    char const* data() const { return data_; }
    size_t size() const { return length_; }
    size_t length() const { return length_; }
    bool empty() const { return length_ == 0; }
    char const* begin() const { return data_; }
    char const* end() const { return data_ + length_; }
    char operator[](size_t i) const { return data_[i]; }
    std::string_view view() const { return {data_, length_}; }
    operator std::string_view() const { return view(); }
    // None for the empty and borrowed states.
    StringBuffer const* buffer() const { return buffer_; }
    std::string toString() const { return std::string(data_, length_); }

    // The sole owner keeps its buffer for later appends; otherwise the string
    // becomes the empty string.
    void clear();
    ImmutableString& assignFromView(std::string_view text);
    ImmutableString& appendView(std::string_view text);

    // Unsigned byte order over the common prefix, then the shorter first.
    int compare(std::string_view other) const;
    bool starts_with(std::string_view prefix) const;
    bool ends_with(std::string_view suffix) const;

    // Searches behave like std::string_view's over the text.
    size_t find(std::string_view needle, size_t pos = 0) const;
    size_t find(char ch, size_t pos = 0) const;
    size_t rfind(std::string_view needle, size_t pos = npos) const;
    size_t rfind(char ch, size_t pos = npos) const;
    size_t find_first_of(std::string_view set, size_t pos = 0) const;
    size_t find_first_not_of(std::string_view set, size_t pos = 0) const;
    size_t find_last_of(std::string_view set, size_t pos = npos) const;
    size_t find_last_not_of(std::string_view set, size_t pos = npos) const;
    bool contains(std::string_view needle) const;
    bool contains(char ch) const;

    // Transforms returning a new string; the receiver is unchanged.
    ImmutableString substrCopy(size_t pos, size_t n = npos) const;
    ImmutableString trim() const;      // shares the buffer
    ImmutableString trimStart() const; // shares the buffer
    ImmutableString trimEnd() const;   // shares the buffer
    ImmutableString trimCopy() const;
    ImmutableString trimStartCopy() const;
    ImmutableString trimEndCopy() const;
    ImmutableString toLower() const;
    ImmutableString toUpper() const;
    ImmutableString toTitleCase() const;
    ImmutableString toLowerUtf8() const;
    ImmutableString toUpperUtf8() const;
    ImmutableString toTitleCaseUtf8() const;
    ImmutableString substrUtf8(size_t start, size_t count = npos) const;

    // In-place transforms: written into the buffer by the sole owner, through
    // a new buffer otherwise. The in-place trims never write or allocate.
    ImmutableString& toLowerInPlace();
    ImmutableString& toUpperInPlace();
    ImmutableString& toTitleCaseInPlace();
    ImmutableString& toLowerUtf8InPlace();
    ImmutableString& toUpperUtf8InPlace();
    ImmutableString& toTitleCaseUtf8InPlace();
    ImmutableString& trimInPlace();
    ImmutableString& trimStartInPlace();
    ImmutableString& trimEndInPlace();

    // Code-point queries; positions count code points, an invalid byte is
    // one code point decoding as 0xFFFF.
    size_t lengthUtf8() const;
    unsigned int atUtf8(size_t n) const;
    size_t findUtf8(unsigned int codePoint, size_t from = 0) const;
    size_t utf8ToByteIndex(size_t n) const;
    size_t byteToUtf8Index(size_t offset) const;

    // The copy for every non-in-place case transform (ASCII or UTF-8 rules,
    // title case or plain lower/upper).
    static ImmutableString makeAsciiTransformed(std::string_view text, bool utf8, bool title, bool upper);

    // Hidden friends: found only when a string of this type takes part, so
    // the implicit conversions never make comparisons of plain views and
    // literals ambiguous. A null C string equals only the empty string.
    friend bool operator==(ImmutableString const& a, char const* b) {
        return b ? a.view() == std::string_view(b) : a.empty();
    }
    friend bool operator==(ImmutableString const& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(ImmutableString const& a, ImmutableString const& b) {
        return a.view() == b.view();
    }
    friend bool operator<(ImmutableString const& a, ImmutableString const& b) {
        return a.compare(b.view()) < 0;
    }

private:
    void reset() noexcept;
    void releaseBuffer() noexcept;
    bool ownsSolely() const { return buffer_ && buffer_->isSoleOwner(); }
    char* writableData() { return const_cast<char*>(data_); }
    ImmutableString narrowed(size_t start, size_t end) const;
    ImmutableString& transformInPlace(bool utf8, bool title, bool upper);

    StringBuffer* buffer_;
    char const* data_;
    uint64_t length_;
};

inline namespace literals {
// A borrowed string for a literal: no allocation, no counting.
inline ImmutableString operator""_is(char const* text, size_t length) {
    return ImmutableString::borrowStatic({text, length});
}
} // namespace literals

} // namespace qk
