/*
 * Splits the token list at spaces and looks for each token in the class text, stopping at the
 * first that stands there as a whole word. The zero-terminated form measures its text and calls
 * the counted one.
 */
#include "zr/controls/zr_svg_class_filter.h"

#include <cstring>
#include <string_view>

namespace zr {

namespace {

constexpr size_t kMaxTokenLength = 63;

bool hasWord(std::string_view text, std::string_view word) {
    // A rejected hit moves the search on by one byte: for "ab" in "xab ab" the hit at 1 fails on
    // the x before it and the one at 4 passes.
    for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
        const size_t after = at + word.size();
        if ((at == 0 || text[at - 1] == ' ') && (after == text.size() || text[after] == ' ')) return true;
    }
    return false;
}

} // namespace

bool svgClassRangeHasAnyToken(const char* text, size_t length, const char* tokens) {
    if (text == nullptr || length == 0 || tokens == nullptr) return false;
    const std::string_view classes(text, length);
    const std::string_view list(tokens);
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(' ', start);
        if (end == std::string_view::npos) end = list.size();
        const std::string_view token = list.substr(start, end - start);
        if (!token.empty() && token.size() <= kMaxTokenLength && hasWord(classes, token)) return true;
        start = end + 1;
    }
    return false;
}

bool svgShapeHasAnyClass(const char* classText, const char* tokens) {
    if (classText == nullptr) return false;
    return svgClassRangeHasAnyToken(classText, std::strlen(classText), tokens);
}

} // namespace zr
