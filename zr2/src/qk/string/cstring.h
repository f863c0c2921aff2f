#pragma once

#include <cstddef>
#include <string_view>

// C-string and view helpers. Lengths and positions count bytes; lower-casing
// folds ASCII letters only (the byte mapping of the default C locale), which
// is how the system compares keywords.

namespace qk {

// Exactly the C library's functions of the same names; arguments must not be
// null.
int strCmp(char const* a, char const* b);
int strnCmp(char const* a, char const* b, size_t n);
char* strnCopy(char* dst, char const* src, size_t n);
char const* strChr(char const* text, int ch);
char const* strRchr(char const* text, int ch);
size_t strLen(char const* text);
size_t strnLen(char const* text, size_t maxLength);
char const* strStr(char const* haystack, char const* needle);

// Bounded search: the needle must fit wholly inside haystack[0, n). The
// haystack's bytes are compared as raw memory, NULs included, so all n of
// them must be readable. Empty needle: returns the haystack. n == npos falls
// back to strStr on a NUL-terminated haystack.
char const* strnStr(char const* haystack, char const* needle, size_t n);

// strStr ignoring the case of ASCII letters. Null haystack: null. Null or
// empty needle: the haystack itself.
char const* striStr(char const* haystack, char const* needle);

bool strEquals(char const* a, char const* b);
bool strEquals(std::string_view a, std::string_view b);
// Two null C strings are equal; null never equals a non-null string.
bool strEqualsIgnoreCase(char const* a, char const* b);
bool strEqualsIgnoreCase(std::string_view a, std::string_view b);
bool strEndsWith(std::string_view text, char const* suffix);
bool strEndsWith(std::string_view text, std::string_view suffix);
bool strEndsWithIgnoreCase(std::string_view text, std::string_view suffix);

// Removes spaces (byte 32 only; tabs and line breaks stay) from both ends.
std::string_view strTrimSpaces(std::string_view text);

} // namespace qk
