#include "file_browser/file_clipboard.h"

#include "qk/string/utf8.h"
#include "zr/file/desktop_integration.h"

#include <algorithm>

namespace zr {

FileClipboard& FileClipboard::instance() {
    static FileClipboard clipboard;
    return clipboard;
}

namespace {

bool isUtf8(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end)
        if (qk::utf8::decode(p, end) == qk::utf8::kInvalid) return false;
    return true;
}

} // namespace

std::string fileUriList(std::span<const qk::ImmutableString> paths) {
    std::string list;
    for (const qk::ImmutableString& path : paths) {
        list += fileUriOf(path.view());
        list += "\r\n";
    }
    return list;
}

std::string filePathLines(std::span<const qk::ImmutableString> paths) {
    // A name holding a line break would read back as two paths, and one
    // that is no UTF-8 would hand invalid text on: then the whole list goes
    // as file URIs, where such bytes are escaped.
    const bool needsUris = std::any_of(paths.begin(), paths.end(), [](const qk::ImmutableString& path) {
        return path.view().find_first_of("\r\n") != std::string_view::npos || !isUtf8(path.view());
    });
    if (needsUris) return fileUriList(paths);
    std::string text;
    for (const qk::ImmutableString& path : paths) {
        text += path.view();
        text += '\n';
    }
    return text;
}

} // namespace zr
