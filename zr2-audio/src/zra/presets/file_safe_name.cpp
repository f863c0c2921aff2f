#include "zra/presets/file_safe_name.h"

namespace zra {

namespace {

bool isUnsafe(char c) {
    switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"':
    case '<': case '>': case '|': case '\t': case '\n': case '\r':
        return true;
    default:
        return false;
    }
}

} // namespace

std::string fileSafeName(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (isUnsafe(c)) c = ' ';
    const size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const size_t last = out.find_last_not_of(' ');
    out = out.substr(first, last - first + 1);
    const size_t firstNonDot = out.find_first_not_of('.');
    return firstNonDot == std::string::npos ? std::string() : out.substr(firstNonDot);
}

} // namespace zra
