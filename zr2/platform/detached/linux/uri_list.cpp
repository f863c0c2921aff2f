#include "detached/linux/uri_list.h"

#include <algorithm>

namespace detached {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// False for a malformed escape or one that decodes to a zero byte.
bool percentDecode(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\0')
            return false;
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return false;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// The path part of a local file URI, or an empty view.
std::string_view localPath(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme)
        return {};
    std::string_view rest = uri.substr(scheme.size());
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return {};
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost")
        return {};
    return rest.substr(slash);
}

} // namespace

bool pathOfFileUri(std::string_view uri, std::string& path) {
    const std::string_view local = localPath(uri);
    return !local.empty() && percentDecode(local, path);
}

std::vector<std::string> parseUriList(std::string_view text) {
    std::vector<std::string> paths;
    std::string decoded;
    while (!text.empty()) {
        // The list came whole, so its last line is one too, ended or not.
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (pathOfFileUri(line, decoded))
            paths.push_back(decoded);
    }
    return paths;
}

} // namespace detached
