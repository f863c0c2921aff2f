#include "file_browser/file_clipboard.h"

namespace zr {

FileClipboard& FileClipboard::instance() {
    static FileClipboard clipboard;
    return clipboard;
}

std::string filePathLines(std::span<const qk::ImmutableString> paths) {
    std::string text;
    for (const qk::ImmutableString& path : paths) {
        text += path.view();
        text += '\n';
    }
    return text;
}

} // namespace zr
