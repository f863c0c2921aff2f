#include "file_browser/file_clipboard.h"

#include "zr/file/desktop_integration.h"

#include <algorithm>

namespace zr {

FileClipboard& FileClipboard::instance() {
    static FileClipboard clipboard;
    return clipboard;
}

std::string filePathLines(std::span<const qk::ImmutableString> paths) {
    // A name holding a line break would read back as two paths: then the
    // whole list goes as file URIs, where such bytes are escaped.
    const bool needsUris = std::any_of(paths.begin(), paths.end(), [](const qk::ImmutableString& path) {
        return path.view().find_first_of("\r\n") != std::string_view::npos;
    });
    std::string text;
    for (const qk::ImmutableString& path : paths) {
        if (needsUris) {
            text += fileUriOf(path.view());
            text += "\r\n";
        } else {
            text += path.view();
            text += '\n';
        }
    }
    return text;
}

} // namespace zr
