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
    const size_t last = out.find_last_not_of(' ');
    if (last == std::string::npos) return {};
    out.resize(last + 1);
    // Leading dots and blanks both go, also where taking one uncovers the
    // other (".. x" of "../x" would otherwise keep its blank).
    const size_t first = out.find_first_not_of(". ");
    return first == std::string::npos ? std::string() : out.substr(first);
}

} // namespace zra
