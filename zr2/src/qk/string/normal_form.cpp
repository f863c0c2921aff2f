#include "qk/string/normal_form.h"

#include "qk/string/text_ops.h"
#include "qk/string/utf8.h"

#include <cstdlib>
#include <utf8proc.h>

namespace qk::unicode {

namespace {

// Maps each valid stretch of the text through utf8proc and copies invalid
// bytes through unchanged; utf8proc itself refuses a whole text for one bad
// byte.
std::string mapText(std::string_view text, utf8proc_option_t options) {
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
        if (p > validStart) {
            utf8proc_uint8_t* mapped = nullptr;
            utf8proc_ssize_t length =
                utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(validStart), p - validStart, &mapped,
                             static_cast<utf8proc_option_t>(options | UTF8PROC_STABLE));
            if (length >= 0)
                out.append(reinterpret_cast<const char*>(mapped), static_cast<size_t>(length));
            else
                out.append(validStart, static_cast<size_t>(p - validStart));
            std::free(mapped);
        }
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
    // Folding can leave text that composes differently (a folded capital
    // with a mark), so compose once more after it.
    return mapText(mapText(text, static_cast<utf8proc_option_t>(UTF8PROC_COMPOSE | UTF8PROC_CASEFOLD)),
                   UTF8PROC_COMPOSE);
}

std::string foldForSort(std::string_view text) {
    if (isAscii(text))
        return foldForCompare(text);
    return mapText(text, static_cast<utf8proc_option_t>(UTF8PROC_DECOMPOSE | UTF8PROC_CASEFOLD | UTF8PROC_STRIPMARK));
}

int compareFolded(std::string_view a, std::string_view b) {
    int bare = textops::compareBytes(foldForSort(a), foldForSort(b));
    if (bare != 0)
        return bare;
    int folded = textops::compareBytes(foldForCompare(a), foldForCompare(b));
    return folded != 0 ? folded : textops::compareBytes(a, b);
}

} // namespace qk::unicode
