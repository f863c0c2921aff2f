#include "file_browser/file_drop_rules.h"

#include "zr/file/file_path.h"

namespace zr {

namespace {

FilePath bare(std::string_view text) {
    FilePath path(text);
    path.removeTrailingSlash();
    return path;
}

} // namespace

bool dropWouldTransfer(std::string_view targetText, std::span<const qk::ImmutableString> paths, bool move) {
    const FilePath target = bare(targetText);
    bool changes = false;
    for (const qk::ImmutableString& text : paths) {
        const FilePath path = bare(text.view());
        if (path.empty()) continue;
        if (path.view() == target.view() || path.containsPath(target)) return false;
        if (!move || bare(path.getParent()).view() != target.view()) changes = true;
    }
    return changes;
}

} // namespace zr
