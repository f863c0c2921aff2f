#include "zra/presets/natural_less.h"

#include <algorithm>

namespace zra {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}

size_t digitRunEnd(std::string_view s, size_t from) {
    while (from < s.size() && isDigit(s[from]))
        ++from;
    return from;
}

// Compares two digit runs by value; equal values with more leading zeros
// order first. Returns <0, 0 or >0.
int compareDigitRuns(std::string_view a, std::string_view b) {
    size_t ia = 0;
    size_t ib = 0;
    while (ia + 1 < a.size() && a[ia] == '0')
        ++ia;
    while (ib + 1 < b.size() && b[ib] == '0')
        ++ib;
    const std::string_view sa = a.substr(ia);
    const std::string_view sb = b.substr(ib);
    if (sa.size() != sb.size()) return sa.size() < sb.size() ? -1 : 1;
    if (int c = sa.compare(sb); c != 0) return c;
    if (a.size() != b.size()) return a.size() > b.size() ? -1 : 1;
    return 0;
}

} // namespace

bool naturalLess(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            const size_t ei = digitRunEnd(a, i);
            const size_t ej = digitRunEnd(b, j);
            if (int c = compareDigitRuns(a.substr(i, ei - i), b.substr(j, ej - j)); c != 0) return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        const auto ca = static_cast<signed char>(foldAscii(a[i]));
        const auto cb = static_cast<signed char>(foldAscii(b[j]));
        if (ca != cb) return ca < cb;
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

std::string naturalKey(std::string_view name) {
    // Each byte as naturalLess compares it (signed, letters folded) moved to
    // unsigned order. A digit run becomes a mark that stands where any digit
    // would against other bytes (no other byte lies between '0' and '9'),
    // the count of its digits without leading zeros, those digits, and then
    // the inverse of its whole length, so that more padding goes first.
    auto byteOf = [](char c) { return char(static_cast<unsigned char>(foldAscii(c)) ^ 0x80u); };
    std::string key;
    key.reserve(name.size() + 8);
    size_t i = 0;
    while (i < name.size()) {
        if (!isDigit(name[i])) {
            key += byteOf(name[i++]);
            continue;
        }
        const size_t end = digitRunEnd(name, i);
        size_t significant = i;
        while (significant + 1 < end && name[significant] == '0') ++significant;
        key += byteOf('0');
        key += char(std::min<size_t>(end - significant, 255));
        key.append(name.substr(significant, end - significant));
        key += char(255 - std::min<size_t>(end - i, 255));
        i = end;
    }
    return key;
}

} // namespace zra
