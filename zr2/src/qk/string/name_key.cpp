#include "qk/string/name_key.h"

#include "qk/string/normal_form.h"
#include "qk/string/utf8.h"

#include <utf8proc.h>

namespace qk::unicode {

namespace {

constexpr unsigned int kDottedCapitalI = 0x130;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

void appendCodePoint(std::string& out, unsigned int codePoint) {
    char encoded[4];
    out.append(encoded, size_t(utf8::encode(codePoint, encoded)));
}

// Each code point of an NFC text through simpleFold; false when none changed.
bool foldEach(std::string_view text, std::string& out) {
    out.reserve(text.size());
    bool changed = false;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const char* at = p;
        const unsigned int codePoint = utf8::decode(p, end);
        if (codePoint == utf8::kInvalid) {
            if (p == at) ++p;
            out.append(at, size_t(p - at));
            continue;
        }
        const unsigned int folded = simpleFold(codePoint);
        changed = changed || folded != codePoint;
        if (folded == codePoint) out.append(at, size_t(p - at));
        else appendCodePoint(out, folded);
    }
    return changed;
}

} // namespace

unsigned int simpleFold(unsigned int codePoint) {
    if (codePoint < 0x80) return (unsigned int)(unsigned char)lowerAscii(char(codePoint));
    if (codePoint > 0x10FFFF || utf8proc_get_property(utf8proc_int32_t(codePoint))->casefold_seqindex == UINT16_MAX)
        return codePoint;
    // utf8proc keeps the full folding. One code point there is also the
    // simple folding (Unicode's status C).
    utf8proc_int32_t full[4];
    utf8proc_int32_t boundary = 0;
    const utf8proc_ssize_t n =
        utf8proc_decompose_char(utf8proc_int32_t(codePoint), full, 4, UTF8PROC_CASEFOLD, &boundary);
    if (n == 1) return (unsigned int)full[0];
    // Several (status F): a capital folds simply to its small letter
    // (status S: "ẞ" to "ß", the Greek capitals with prosgegrammeni), a
    // small letter ("ß", "ﬁ") stays. "İ" has no simple folding: its small
    // letter "i" is a folding of Turkish only.
    if (codePoint == kDottedCapitalI) return codePoint;
    return (unsigned int)utf8proc_tolower(utf8proc_int32_t(codePoint));
}

std::string nameKey(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out) c = lowerAscii(c);
        return out;
    }
    const std::string composed = toNFC(text);
    std::string folded;
    if (!foldEach(composed, folded)) return composed;
    // A small letter may compose with a mark its capital could not
    // ("J" + caron stays two, "j" + caron is "ǰ").
    return toNFC(folded);
}

bool sameName(std::string_view a, std::string_view b) {
    if (!isAscii(a) || !isAscii(b)) return nameKey(a) == nameKey(b);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

} // namespace qk::unicode
