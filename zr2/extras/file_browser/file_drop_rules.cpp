/*
 * Decides which drops on a folder go ahead and words the refusals. dropWouldTransfer judges a
 * whole drop by comparing paths, while droppedEntryRefusal asks the file system about a single
 * entry. sortDroppedEntries runs that check over a list, and describeRefusedDrop turns its outcome
 * into one line for the user.
 */
#include "file_browser/file_drop_rules.h"

#include "file_browser/file_tree_ops.h"
#include "zr/file/file_path.h"

#include <sys/stat.h>

namespace zr {

namespace {

// Paths are compared as text below, so "/a/b/" and "/a/b" must first become the same.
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
        if (path.view() == target.view()) return false;
        // Moving "/a/x" to "/a" leaves changes false; with "/b/y" in the same drop it becomes
        // true, and the drop counts as a transfer.
        if (!move || bare(path.getParent()).view() != target.view()) changes = true;
    }
    // Also through links: "link/sub" lies inside the folder behind "link".
    return changes && !anyFolderHoldsPath(paths, target);
}

std::string droppedEntryRefusal(std::string_view path) {
    const std::string native(path);
    struct stat entry {};
    // lstat does not follow a link, so a dangling one still exists here and gets its own message
    // below.
    if (::lstat(native.c_str(), &entry) != 0) return "is gone";
    // A link counts as what it leads to.
    const bool link = S_ISLNK(entry.st_mode);
    // On success stat overwrites entry with the link's target, which is why link is worked out
    // before this call.
    if (link && ::stat(native.c_str(), &entry) != 0) return "is a link to nothing";
    if (S_ISREG(entry.st_mode) || S_ISDIR(entry.st_mode)) return {};
    const char* what = S_ISFIFO(entry.st_mode)                            ? "a named pipe"
                       : S_ISCHR(entry.st_mode) || S_ISBLK(entry.st_mode) ? "a device"
                       : S_ISSOCK(entry.st_mode)                          ? "a socket"
                                                                          : "no file";
    return std::string(link ? "is a link to " : "is ") + what;
}

DroppedEntries sortDroppedEntries(std::span<const qk::ImmutableString> paths) {
    DroppedEntries entries;
    for (const qk::ImmutableString& path : paths) {
        std::string refusal = droppedEntryRefusal(path.view());
        if (refusal.empty())
            entries.taken.push_back(path);
        else
            entries.refused.push_back({std::string(path.view()), std::move(refusal)});
    }
    return entries;
}

std::string describeRefusedDrop(const DroppedEntries& entries) {
    const std::vector<RefusedEntry>& refused = entries.refused;
    if (refused.empty()) return {};
    // The wording depends on whether anything was taken: a lone missing "/a/x" reads "Nothing was
    // copied: 'x' is gone."
    const std::string start = entries.taken.empty() ? "Nothing was copied: " : "Not copied: ";
    // Several are counted: the note is one line, and names make it wider
    // than the window.
    if (refused.size() > 1) return start + std::to_string(refused.size()) + " entries hold nothing to copy.";
    return start + "'" + std::string(FilePath(refused[0].path).getFileNameView()) + "' " + refused[0].refusal + ".";
}

} // namespace zr
