/*
 * Trims, compares and case-maps byte strings, and answers code-point questions about UTF-8 text.
 * The code-point functions walk from the first byte through stepUtf8, so their cost grows with the
 * distance walked and an invalid byte counts the same way in each of them. Case is mapped in
 * place, so a replacement must fill exactly the bytes it replaces. No state is kept between calls.
 */
#include "qk/string/text_ops.h"

#include "qk/string/utf8.h"

#include <cstring>

namespace qk::textops {

namespace {

// Decodes the code point at pos and returns where the next one begins,
// always past pos so that an invalid byte is skipped by itself.
size_t stepUtf8(std::string_view text, size_t pos, unsigned int* codePoint) {
    char const* p = text.data() + pos;
    *codePoint = utf8::decode(p, text.data() + text.size());
    size_t const next = static_cast<size_t>(p - text.data());
    // A failed decode leaves p where it was, so next equals pos; without the + 1 the loops built
    // on this would never end. The cut sequence E2 82 takes two steps of one byte each.
    return next > pos ? next : pos + 1;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}
char upperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// One byte below 0x80 under the case mode; updates the word-start flag.
char mapAsciiByte(char c, CaseMode mode, bool& wordStart) {
    if (mode == CaseMode::Lower) return lowerAscii(c);
    if (mode == CaseMode::Upper) return upperAscii(c);
    if (isTrimSpace(static_cast<unsigned char>(c))) {
        wordStart = true;
        return c;
    }
    // Digits and punctuation use up the word start as letters do, so title case turns "o'NEIL 3D"
    // into "O'neil 3d".
    char const mapped = wordStart ? upperAscii(c) : lowerAscii(c);
    wordStart = false;
    return mapped;
}

void transformAscii(char* text, size_t length, CaseMode mode) {
    bool wordStart = true;
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(text[i]) >= 0x80) {
            // A byte of a multi-byte character also uses up the word start, so an ASCII letter
            // right after it is lower-cased in title case.
            wordStart = false;
            continue;
        }
        text[i] = mapAsciiByte(text[i], mode, wordStart);
    }
}

void transformUtf8(char* text, size_t length, CaseMode mode) {
    std::string_view const view(text, length);
    bool wordStart = true;
    size_t pos = 0;
    while (pos < length) {
        unsigned int codePoint = 0;
        size_t const next = stepUtf8(view, pos, &codePoint);
        if (codePoint < 0x80) {
            // Also a NUL byte, which decodes as 0 and is left alone.
            text[pos] = mapAsciiByte(text[pos], mode, wordStart);
        } else {
            bool const toUpper = mode == CaseMode::Upper || (mode == CaseMode::Title && wordStart);
            unsigned int const mapped =
                toUpper ? utf8::mapUpperCase(codePoint) : utf8::mapLowerCase(codePoint);
            wordStart = false;
            char encoded[4];
            // A mapping of another length would overwrite the next character or leave stale bytes
            // behind, so it is dropped. An invalid byte arrives as kInvalid, which maps to itself,
            // and stays as it is.
            if (mapped != codePoint && static_cast<size_t>(utf8::encode(mapped, encoded)) == next - pos)
                std::memcpy(text + pos, encoded, next - pos);
        }
        pos = next;
    }
}

} // namespace

Bounds trimBounds(std::string_view text, bool atStart, bool atEnd) {
    size_t start = 0;
    size_t end = text.size();
    if (atStart)
        while (start < end && isTrimSpace(static_cast<unsigned char>(text[start])))
            ++start;
    // Stopping at start keeps the bounds from crossing: two spaces trimmed at both ends give {2,
    // 2}.
    if (atEnd)
        while (end > start && isTrimSpace(static_cast<unsigned char>(text[end - 1])))
            --end;
    return {start, end};
}

void transformCase(char* text, size_t length, bool utf8, CaseMode mode) {
    if (utf8)
        transformUtf8(text, length, mode);
    else
        transformAscii(text, length, mode);
}

int compareBytes(std::string_view a, std::string_view b) {
    size_t const common = a.size() < b.size() ? a.size() : b.size();
    // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
    int const bytes = common ? std::memcmp(a.data(), b.data(), common) : 0;
    if (bytes != 0) return bytes < 0 ? -1 : 1;
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

size_t lengthUtf8(std::string_view text) {
    size_t count = 0;
    unsigned int codePoint = 0;
    for (size_t pos = 0; pos < text.size() && text[pos] != '\0'; ++count)
        pos = stepUtf8(text, pos, &codePoint);
    return count;
}

unsigned int atUtf8(std::string_view text, size_t index) {
    size_t pos = 0;
    for (size_t i = 0; pos < text.size(); ++i) {
        unsigned int codePoint = 0;
        pos = stepUtf8(text, pos, &codePoint);
        if (i == index) return codePoint;
    }
    return utf8::kInvalid;
}

size_t findUtf8(std::string_view text, unsigned int codePoint, size_t from) {
    size_t pos = 0;
    for (size_t i = 0; pos < text.size(); ++i) {
        unsigned int found = 0;
        pos = stepUtf8(text, pos, &found);
        if (i >= from && found == codePoint) return i;
    }
    return npos;
}

size_t utf8ToByteIndex(std::string_view text, size_t index) {
    size_t pos = 0;
    for (size_t i = 0; pos < text.size(); ++i) {
        // Tested before stepping, so an index equal to the character count gives npos, not the
        // text size.
        if (i == index) return pos;
        unsigned int codePoint = 0;
        pos = stepUtf8(text, pos, &codePoint);
    }
    return npos;
}

size_t byteToUtf8Index(std::string_view text, size_t offset) {
    if (offset > text.size()) return npos;
    size_t count = 0;
    unsigned int codePoint = 0;
    // An offset inside a character counts that character as passed: in C3 A9 41, offsets 1 and 2
    // both give 1.
    for (size_t pos = 0; pos < offset; ++count)
        pos = stepUtf8(text, pos, &codePoint);
    return count;
}

std::string_view substrUtf8(std::string_view text, size_t start, size_t count) {
    if (count == 0) return {};
    size_t const first = utf8ToByteIndex(text, start);
    if (first == npos) return {};
    size_t last = first;
    unsigned int codePoint = 0;
    for (size_t taken = 0; taken < count && last < text.size(); ++taken)
        last = stepUtf8(text, last, &codePoint);
    return text.substr(first, last - first);
}

} // namespace qk::textops
