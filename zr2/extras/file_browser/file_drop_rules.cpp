#include "file_browser/file_drop_rules.h"

#include "file_browser/file_tree_ops.h"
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
        // Also through links: "link/sub" lies inside the folder behind "link".
        if (path.view() == target.view() || folderHoldsPath(path, target)) return false;
        if (!move || bare(path.getParent()).view() != target.view()) changes = true;
    }
    return changes;
}

} // namespace zr
