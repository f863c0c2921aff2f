#include "qk/string/normal_form.h"

#include "qk/string/text_ops.h"
#include "qk/string/utf8.h"

#include <algorithm>
#include <vector>
#include <utf8proc.h>

namespace qk::unicode {

namespace {

// A step between decomposing a text and composing it again, on its code
// points in canonical order; answers their new count.
using Filter = utf8proc_ssize_t (*)(utf8proc_int32_t* codePoints, utf8proc_ssize_t count);

// What utf8proc_map does, into a buffer of our own: utf8proc_map walks the
// text twice and allocates twice, several times the work of a short name.
// The text as it is when utf8proc refuses it.
void appendMapped(std::string& out, std::string_view text, utf8proc_option_t options, Filter filter) {
    constexpr utf8proc_ssize_t kOnStack = 256;
    utf8proc_int32_t onStack[kOnStack];
    std::vector<utf8proc_int32_t> onHeap;
    utf8proc_int32_t* buffer = onStack;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto length = static_cast<utf8proc_ssize_t>(text.size());
    utf8proc_ssize_t count = utf8proc_decompose(bytes, length, buffer, kOnStack, options);
    if (count > kOnStack) {
        onHeap.resize(static_cast<size_t>(count));
        buffer = onHeap.data();
        count = utf8proc_decompose(bytes, length, buffer, count, options);
    }
    if (count >= 0 && filter != nullptr)
        count = filter(buffer, count);
    if (count >= 0)
        count = utf8proc_normalize_utf32(buffer, count, options);
    if (count < 0) {
        out.append(text);
        return;
    }
    for (utf8proc_ssize_t i = 0; i < count; ++i) {
        utf8proc_uint8_t encoded[4];
        const utf8proc_ssize_t n = utf8proc_encode_char(buffer[i], encoded);
        out.append(reinterpret_cast<const char*>(encoded), static_cast<size_t>(n));
    }
}

// Maps each valid stretch of the text through utf8proc and copies invalid
// bytes through unchanged; utf8proc itself refuses a whole text for one bad
// byte.
std::string mapText(std::string_view text, utf8proc_option_t options, Filter filter = nullptr) {
    std::string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* validStart = p;
        while (p < end) {
            const char* at = p;
            unsigned int cp = utf8::decode(p, end);
            if (cp == utf8::kInvalid && p == at)
                break;
        }
        if (p > validStart)
            appendMapped(out, std::string_view(validStart, static_cast<size_t>(p - validStart)),
                         static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE), filter);
        if (p < end)
            out.push_back(*p++);
    }
    return out;
}

void foldAscii(std::string& text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
}

unsigned char lowerAscii(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

bool isBeyondAscii(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

size_t digitRunEnd(std::string_view text, size_t from) {
    while (from < text.size() && isDigit(text[from]))
        ++from;
    return from;
}

// Two digit runs by value, then by their padding.
int compareNumbers(std::string_view a, std::string_view b, ZeroPadding padding) {
    size_t za = 0;
    size_t zb = 0;
    while (za + 1 < a.size() && a[za] == '0')
        ++za;
    while (zb + 1 < b.size() && b[zb] == '0')
        ++zb;
    if (a.size() - za != b.size() - zb)
        return a.size() - za < b.size() - zb ? -1 : 1;
    if (const int digits = textops::compareBytes(a.substr(za), b.substr(zb)); digits != 0)
        return digits;
    if (a.size() == b.size())
        return 0;
    const bool aFirst = padding == ZeroPadding::LongerFirst ? a.size() > b.size() : a.size() < b.size();
    return aFirst ? -1 : 1;
}

// The combining marks that Latin and Greek letters carry as accents, and the
// letters (and signs) whose accents are set aside in the first step of the
// order. Marks of other scripts, such as Indic vowel signs, are letters in
// their own right and stay. Digits keep theirs: two digit runs must not join
// into one number where a mark between them goes.
bool isAccent(unsigned int codePoint) {
    return codePoint >= 0x300 && codePoint < 0x370;
}

bool dropsAccents(unsigned int codePoint) {
    if (codePoint >= '0' && codePoint <= '9')
        return false;
    return codePoint < 0x250 || (codePoint >= 0x370 && codePoint < 0x400) ||
           (codePoint >= 0x1E00 && codePoint < 0x2000);
}

// Leaves out the accents of Latin and Greek letters.
utf8proc_ssize_t dropAccents(utf8proc_int32_t* codePoints, utf8proc_ssize_t count) {
    unsigned int base = utf8::kInvalid;
    utf8proc_ssize_t kept = 0;
    for (utf8proc_ssize_t i = 0; i < count; ++i) {
        const auto codePoint = static_cast<unsigned int>(codePoints[i]);
        if (isAccent(codePoint) && dropsAccents(base))
            continue;
        // Marks of other kinds between a letter and its accent leave the
        // letter the one they belong to.
        if (utf8proc_get_property(codePoints[i])->combining_class == 0)
            base = codePoint;
        codePoints[kept++] = codePoints[i];
    }
    return kept;
}

// The folded text without the accents of its Latin and Greek letters.
std::string baseLetters(std::string_view folded) {
    return mapText(folded, UTF8PROC_COMPOSE, &dropAccents);
}

// Key bytes are never 0: a 0 parts the steps of a key, so that a text goes
// before the longer texts it begins. Bytes 0 and 1 of the text become
// two bytes each, in their order. ASCII capitals fold on the way, so that
// ASCII text needs no folded copy.
void appendKeyByte(std::string& key, char c) {
    const unsigned char u = lowerAscii(c);
    if (u < 2) {
        key += '\x01';
        key += static_cast<char>(u + 1);
        return;
    }
    key += static_cast<char>(u);
}

// A digit run becomes a mark that stands where any digit would against other
// bytes (no other byte lies between '0' and '9'), the count of its digits
// without leading zeros, those digits, and its whole length (inverted where
// more padding goes first).
void appendNumber(std::string& key, std::string_view run, ZeroPadding padding) {
    size_t significant = 0;
    while (significant + 1 < run.size() && run[significant] == '0')
        ++significant;
    key += '0';
    key += static_cast<char>(std::min<size_t>(run.size() - significant, 255));
    key.append(run.substr(significant));
    const size_t length = std::min<size_t>(run.size(), 254);
    key += static_cast<char>(padding == ZeroPadding::LongerFirst ? 255 - length : length + 1);
}

// Digit runs become numbers where a padding is given.
void appendStep(std::string& key, std::string_view text, const ZeroPadding* padding) {
    for (size_t i = 0; i < text.size();) {
        if (padding != nullptr && isDigit(text[i])) {
            const size_t end = digitRunEnd(text, i);
            appendNumber(key, text.substr(i, end - i), *padding);
            i = end;
            continue;
        }
        appendKeyByte(key, text[i++]);
    }
}

// The letters without accents, then the folded text. A text that folds to
// ASCII has no accents: its first step says it all, and its key is as short
// as a name. The order stays one, since the accents of another text with the
// same first step put it after this one.
std::string orderKey(std::string_view text, const ZeroPadding* padding) {
    std::string key;
    if (isAscii(text)) {
        key.reserve(text.size() + 4);
        appendStep(key, text, padding);
        return key;
    }
    const std::string folded = foldForCompare(text);
    if (isAscii(folded)) {
        appendStep(key, folded, padding);
        return key;
    }
    const std::string base = baseLetters(folded);
    key.reserve(base.size() + folded.size() + 8);
    appendStep(key, base, padding);
    key += '\0';
    appendStep(key, folded, nullptr);
    return key;
}

// The natural order as far as ASCII bytes decide it, which is the whole
// order of two ASCII texts; kUndecided once a byte beyond ASCII takes part.
constexpr int kUndecided = 2;

int compareAsciiNatural(std::string_view a, std::string_view b, ZeroPadding padding) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isBeyondAscii(a[i]) || isBeyondAscii(b[j]))
            return kUndecided;
        if (isDigit(a[i]) && isDigit(b[j])) {
            const size_t ei = digitRunEnd(a, i);
            const size_t ej = digitRunEnd(b, j);
            if (const int c = compareNumbers(a.substr(i, ei - i), b.substr(j, ej - j), padding); c != 0)
                return c;
            i = ei;
            j = ej;
            continue;
        }
        const unsigned char ca = lowerAscii(a[i]);
        const unsigned char cb = lowerAscii(b[j]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // What follows the end of the other may fold into accents of its letters.
    if ((i < a.size() && isBeyondAscii(a[i])) || (j < b.size() && isBeyondAscii(b[j])))
        return kUndecided;
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return textops::compareBytes(a, b);
}

} // namespace

bool isAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

std::string toNFC(std::string_view text) {
    if (isAscii(text))
        return std::string(text);
    return mapText(text, UTF8PROC_COMPOSE);
}

std::string toNFD(std::string_view text) {
    if (isAscii(text))
        return std::string(text);
    return mapText(text, UTF8PROC_DECOMPOSE);
}

std::string foldForCompare(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        foldAscii(out);
        return out;
    }
    // utf8proc folds the decomposed letters and composes after folding, so
    // one pass leaves NFC (a folded capital with a mark composes too).
    return mapText(text, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD));
}

void foldInPlace(std::string& text) {
    if (isAscii(text))
        foldAscii(text);
    else
        text = foldForCompare(text);
}

bool equalFolded(std::string_view a, std::string_view b) {
    if (!isAscii(a) || !isAscii(b))
        return foldForCompare(a) == foldForCompare(b);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

int compareFolded(std::string_view a, std::string_view b) {
    const int folded = textops::compareBytes(orderKey(a, nullptr), orderKey(b, nullptr));
    return folded != 0 ? folded : textops::compareBytes(a, b);
}

int compareFoldedNatural(std::string_view a, std::string_view b, ZeroPadding padding) {
    if (const int ascii = compareAsciiNatural(a, b, padding); ascii != kUndecided)
        return ascii;
    const int folded = textops::compareBytes(naturalFoldedKey(a, padding), naturalFoldedKey(b, padding));
    return folded != 0 ? folded : textops::compareBytes(a, b);
}

std::string naturalFoldedKey(std::string_view text, ZeroPadding padding) {
    return orderKey(text, &padding);
}

} // namespace qk::unicode
