#pragma once

#include "qk/string/immutable_string.h"
#include "qk/string/string_buffer.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace qk {

// Growable text for building strings piece by piece; freeze() hands the
// block to an ImmutableString without copying. Owns at most one
// StringBuffer and never shares it. Member names follow std::string (byte
// positions, npos); the UTF-8, case and trim helpers match ImmutableString's.
//
// Growth: every lengthening operation grows to max(needed, capacity * 1.5),
// at least 16; constructors, assignments and reserve() size exactly. The
// block header's capacity field always equals the length, which is what an
// ImmutableString reads after freeze().
//
// Threads: one thread at a time.
class MutableString {
public:
    static constexpr size_t npos = static_cast<size_t>(-1);
    using iterator = char*;
    using const_iterator = char const*;

    MutableString() noexcept = default;
    explicit MutableString(size_t n); // n NUL bytes
    MutableString(size_t n, char ch);
    MutableString(std::string_view text);
    MutableString(ImmutableString const& text);
    MutableString(char const* text);
    MutableString(char const* text, size_t n);
    MutableString(std::initializer_list<char> chars);
    MutableString(MutableString const& other);
    MutableString(MutableString&& other) noexcept;
    ~MutableString();

    MutableString& operator=(MutableString const& other);
    MutableString& operator=(MutableString&& other) noexcept;
    MutableString& operator=(std::string_view text) { return assign(text); }
    MutableString& operator=(ImmutableString const& text) { return assign(text.view()); }
    MutableString& operator=(char const* text) { return assign(text); }
    MutableString& operator=(std::initializer_list<char> chars) { return assign(chars); }
    MutableString& operator=(char ch);

    MutableString& assign(std::string_view text);
    MutableString& assign(ImmutableString const& text) { return assign(text.view()); }
    MutableString& assign(char const* text);
    MutableString& assign(char const* text, size_t n);
    MutableString& assign(std::initializer_list<char> chars);
    MutableString& assign(size_t n, char ch);

    // Frees the block; the string is left empty without a buffer.
    void release();

    // Accessors. The writable forms give a string without a buffer a block of
    // capacity 1 holding the NUL, so the pointer is always writable; the const
    // forms read a static empty string instead. No bounds checks.
    char* data();
    char const* data() const { return buffer_ ? buffer_->chars() : kEmpty; }
    char const* c_str() const { return data(); }
    char& at(size_t i) { return data()[i]; }
    char at(size_t i) const { return data()[i]; }
    char& operator[](size_t i) { return data()[i]; }
    char operator[](size_t i) const { return data()[i]; }
    char& front() { return data()[0]; }
    char front() const { return data()[0]; }
    char& back() { return data()[length_ - 1]; }
    char back() const { return data()[length_ - 1]; }
    iterator begin() { return data(); }
    iterator end() { return data() + length_; }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + length_; }
    size_t size() const { return length_; }
    size_t length() const { return length_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return length_ == 0; }
    std::string_view view() const { return {data(), length_}; }
    operator std::string_view() const { return view(); }
    // None when the string has no block.
    StringBuffer const* buffer() const { return buffer_; }

    size_t copy(char* dst, size_t n, size_t pos = 0) const;
    void swap(MutableString& other) noexcept;

    // Swaps in a fresh block (room for `capacity`, header length `length`,
    // NUL at that length). The old block is not freed and no text is
    // copied: both are the caller's job.
    void allocate(size_t capacity, size_t length);
    void reserve(size_t n);
    void growTo(size_t n);
    void shrink_to_fit();
    void clear();
    void resize(size_t n, char ch = '\0');

    MutableString& append(std::string_view text);
    MutableString& append(char const* text);
    MutableString& append(char const* text, size_t n);
    MutableString& append(ImmutableString const& text) { return append(text.view()); }
    MutableString& append(ImmutableString const& text, size_t pos, size_t n);
    MutableString& append(std::initializer_list<char> chars);
    MutableString& append(size_t n, char ch);
    MutableString& operator+=(std::string_view text) { return append(text); }
    MutableString& operator+=(char const* text) { return append(text); }
    MutableString& operator+=(ImmutableString const& text) { return append(text.view()); }
    MutableString& operator+=(char ch) {
        push_back(ch);
        return *this;
    }
    void push_back(char ch);
    void pop_back();

    // Positions must not exceed size(); the text inserted may lie inside this
    // string's own text.
    MutableString& insert(size_t pos, std::string_view text);
    MutableString& insert(size_t pos, ImmutableString const& text) { return insert(pos, text.view()); }
    MutableString& insert(size_t pos, std::initializer_list<char> chars);
    MutableString& insert(size_t pos, char const* text);
    MutableString& insert(size_t pos, char const* text, size_t n);
    MutableString& insert(size_t pos, size_t n, char ch);
    iterator insert(iterator where, char ch);
    iterator insert(iterator where, size_t n, char ch);
    iterator insert(iterator where, std::initializer_list<char> chars);

    MutableString& erase(size_t pos = 0, size_t n = npos);
    iterator erase(iterator where);
    iterator erase(iterator first, iterator last);

    MutableString& replace(size_t pos, size_t n, std::string_view text);
    MutableString& replace(size_t pos, size_t n, char const* text, size_t count);
    MutableString& replace(size_t pos, size_t n, char const* text);
    MutableString& replace(size_t pos, size_t n, size_t count, char ch);
    MutableString& replace(iterator first, iterator last, std::string_view text);
    MutableString& replace(iterator first, iterator last, size_t count, char ch);

    // Hands the block to an ImmutableString without copying; this string is
    // left empty without a buffer.
    ImmutableString freeze();
    MutableString substr(size_t pos = 0, size_t n = npos) const;

    size_t find(std::string_view needle, size_t pos = 0) const { return view().find(needle, pos); }
    size_t find(char ch, size_t pos = 0) const { return view().find(ch, pos); }
    size_t rfind(std::string_view needle, size_t pos = npos) const { return view().rfind(needle, pos); }
    size_t rfind(char ch, size_t pos = npos) const { return view().rfind(ch, pos); }
    size_t find_first_of(std::string_view set, size_t pos = 0) const {
        return view().find_first_of(set, pos);
    }
    size_t find_first_not_of(std::string_view set, size_t pos = 0) const {
        return view().find_first_not_of(set, pos);
    }
    size_t find_last_of(std::string_view set, size_t pos = npos) const {
        return view().find_last_of(set, pos);
    }
    size_t find_last_not_of(std::string_view set, size_t pos = npos) const {
        return view().find_last_not_of(set, pos);
    }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }
    bool contains(std::string_view needle) const { return view().find(needle) != npos; }
    bool contains(char ch) const { return view().find(ch) != npos; }
    int compare(std::string_view other) const;

    size_t lengthUtf8() const;
    unsigned int atUtf8(size_t n) const;
    size_t findUtf8(unsigned int codePoint, size_t from = 0) const;
    size_t utf8ToByteIndex(size_t n) const;
    size_t byteToUtf8Index(size_t offset) const;
    MutableString substrUtf8(size_t start, size_t count = npos) const;

    MutableString& toLowerInPlace();
    MutableString& toUpperInPlace();
    MutableString& toTitleCaseInPlace();
    MutableString& toLowerUtf8InPlace();
    MutableString& toUpperUtf8InPlace();
    MutableString& toTitleCaseUtf8InPlace();
    MutableString& trimInPlace();
    MutableString& trimStartInPlace();
    MutableString& trimEndInPlace();

    // Hidden friends, as for ImmutableString; a null C string compares as
    // empty text.
    friend bool operator==(MutableString const& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(MutableString const& a, char const* b) {
        return a.view() == (b ? std::string_view(b) : std::string_view());
    }
    friend bool operator==(MutableString const& a, MutableString const& b) { return a.view() == b.view(); }

private:
    static constexpr char const* kEmpty = "";

    void setLength(size_t n);
    void growForExtra(size_t extra);
    void moveToBlock(size_t capacity);
    void removeBytes(size_t pos, size_t n);
    void insertBytes(size_t pos, char const* bytes, size_t n);
    void insertFill(size_t pos, size_t n, char ch);
    bool overlapsText(char const* p) const;

    StringBuffer* buffer_ = nullptr;
    uint64_t length_ = 0;
    uint64_t capacity_ = 0;
};

} // namespace qk
