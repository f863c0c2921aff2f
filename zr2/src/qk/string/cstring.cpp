/*
 * Gives the program its C-string and view helpers: thin forwards to the C library, bounded and
 * case-blind searches, comparisons, suffix tests and space trimming. The case-blind functions
 * share one ASCII byte folding, so their answers do not change with the process's locale. View
 * overloads take the length from the view and treat NUL as an ordinary byte, while pointer
 * overloads stop at it. Nothing here allocates or keeps state; returned pointers and views point
 * into the caller's text.
 */
#include "qk/string/cstring.h"

#include <cstring>

namespace qk {

namespace {

constexpr size_t kNpos = static_cast<size_t>(-1);

// The default C locale's tolower without the locale lookup.
unsigned char lowerAscii(unsigned char byte) {
    // Adds 32 to the 26 capitals only: 'A' (65) becomes 'a' (97), while bytes from 128 up, such as
    // parts of UTF-8 sequences, pass unchanged.
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Both texts must have n readable bytes; the callers settle the lengths first.
bool bytesEqualIgnoreCase(char const* a, char const* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (lowerAscii(static_cast<unsigned char>(a[i])) != lowerAscii(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

int strCmp(char const* a, char const* b) {
    return std::strcmp(a, b);
}
int strnCmp(char const* a, char const* b, size_t n) {
    return std::strncmp(a, b, n);
}
char* strnCopy(char* dst, char const* src, size_t n) {
    return std::strncpy(dst, src, n);
}
char const* strChr(char const* text, int ch) {
    return std::strchr(text, ch);
}
char const* strRchr(char const* text, int ch) {
    return std::strrchr(text, ch);
}
size_t strLen(char const* text) {
    return std::strlen(text);
}
size_t strnLen(char const* text, size_t maxLength) {
    return ::strnlen(text, maxLength);
}
char const* strStr(char const* haystack, char const* needle) {
    return std::strstr(haystack, needle);
}

char const* strnStr(char const* haystack, char const* needle, size_t n) {
    // Without a bound the haystack is a C string: searching past its NUL
    // would read memory that is not its own.
    if (n == kNpos) return std::strstr(haystack, needle);
    // Counting the needle up to n + 1 bytes is enough to know it cannot fit.
    size_t const needleLength = ::strnlen(needle, n + 1);
    if (needleLength == 0) return haystack;
    if (needleLength > n) return nullptr;
    // The last start tried is n - needleLength: for n = 5 and a needle of 3 bytes the starts are
    // 0, 1 and 2.
    for (size_t start = 0; start + needleLength <= n; ++start)
        if (std::memcmp(haystack + start, needle, needleLength) == 0) return haystack + start;
    return nullptr;
}

char const* striStr(char const* haystack, char const* needle) {
    if (!haystack) return nullptr;
    if (!needle || *needle == '\0') return haystack;
    size_t const needleLength = std::strlen(needle);
    for (char const* p = haystack; *p != '\0'; ++p) {
        // The comparison stops at the haystack's NUL, which never equals a
        // needle byte, so it never reads past the haystack.
        size_t i = 0;
        while (i < needleLength && p[i] != '\0' &&
               lowerAscii(static_cast<unsigned char>(p[i])) ==
                   lowerAscii(static_cast<unsigned char>(needle[i])))
            ++i;
        if (i == needleLength) return p;
    }
    return nullptr;
}

bool strEquals(char const* a, char const* b) {
    return std::strcmp(a, b) == 0;
}

bool strEquals(std::string_view a, std::string_view b) {
    return a == b;
}

bool strEqualsIgnoreCase(char const* a, char const* b) {
    if (!a || !b) return !a && !b;
    for (;; ++a, ++b) {
        if (lowerAscii(static_cast<unsigned char>(*a)) != lowerAscii(static_cast<unsigned char>(*b)))
            return false;
        // The bytes are equal here, so a NUL in one string is a NUL in the other and both end
        // together.
        if (*a == '\0') return true;
    }
}

bool strEqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && bytesEqualIgnoreCase(a.data(), b.data(), a.size());
}

bool strEndsWith(std::string_view text, char const* suffix) {
    // A view cannot be built from a null pointer, so a null suffix matches nothing.
    if (!suffix) return false;
    return text.ends_with(std::string_view(suffix));
}

bool strEndsWith(std::string_view text, std::string_view suffix) {
    return text.ends_with(suffix);
}

bool strEndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    // Keeps the subtraction below from wrapping around to a pointer outside the text.
    if (suffix.size() > text.size()) return false;
    return bytesEqualIgnoreCase(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size());
}

std::string_view strTrimSpaces(std::string_view text) {
    size_t const first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    size_t const last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

} // namespace qk
