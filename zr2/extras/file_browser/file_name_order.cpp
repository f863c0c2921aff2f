#include "file_browser/file_name_order.h"

namespace zr {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

unsigned char foldCase(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

size_t skipZeros(std::string_view s, size_t i) {
    while (i < s.size() && s[i] == '0')
        ++i;
    return i;
}

size_t digitRunEnd(std::string_view s, size_t i) {
    while (i < s.size() && isDigit(s[i]))
        ++i;
    return i;
}

// Compares the digit runs at i and j and moves both past them.
int compareNumbers(std::string_view a, size_t& i, std::string_view b, size_t& j) {
    const size_t za = skipZeros(a, i), zb = skipZeros(b, j);
    const size_t ea = digitRunEnd(a, za), eb = digitRunEnd(b, zb);
    if (ea - za != eb - zb) return ea - za < eb - zb ? -1 : 1;
    for (size_t k = 0; k < ea - za; ++k)
        if (a[za + k] != b[zb + k]) return a[za + k] < b[zb + k] ? -1 : 1;
    if (za - i != zb - j) return za - i < zb - j ? -1 : 1;
    i = ea;
    j = eb;
    return 0;
}

} // namespace

int compareFileNamesNatural(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int r = compareNumbers(a, i, b, j)) return r;
            continue;
        }
        const unsigned char ca = foldCase(a[i]), cb = foldCase(b[j]);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i >= a.size() ? -1 : 1;
    // Equal to the eye ("README" and "readme"): the bytes decide, so that two
    // names on disk never stand for one row.
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

std::string_view fileNameExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

} // namespace zr
