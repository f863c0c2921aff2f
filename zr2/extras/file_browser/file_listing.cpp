/*
 * Turns a directory iterator's current entry into a tree node in two steps. readListedEntry fills
 * a ListedEntry and says whether it is listed, ending with passesVisibilityRule; makeListedNode
 * then builds the node from that entry and its path.
 */
#include "file_browser/file_listing.h"

#include "zr/file/directory_iterator.h"

#include <limits>

namespace zr {

namespace {

bool isDriveRootText(std::string_view s) {
    return s.size() == 3 && s[1] == ':' && s[2] == '/';
}

} // namespace

bool passesVisibilityRule(const FileInfo& info, const FileVisibility& visibility, bool isRoot) {
    if (info.type == FileInfo::Directory) {
        if (!visibility.showDirectories) return false;
    } else if (info.type != FileInfo::File || !visibility.showFiles) {
        return false;
    }
    // Types other than file and directory have already been refused; a root is listed even when it
    // is hidden.
    return !info.isHidden || visibility.showHidden || isRoot;
}

// On false, out may be partly filled: a "." entry sets the names but leaves info as it was.
bool readListedEntry(const DirectoryIterator& it, const FileVisibility& visibility, ListedEntry& out) {
    const FilePath& path = *it;
    const bool isRoot = path.isRoot();
    out.displayName = {};
    it.getDisplayName(out.displayName);
    if (isRoot) {
        const std::string_view dir = path.getDirectory();
        out.name = qk::ImmutableString(dir);
        // A drive root without a display name shows without its slash: "C:/" becomes "C:".
        if (out.displayName.empty() && isDriveRootText(dir))
            out.displayName = qk::ImmutableString(dir.substr(0, 2));
    } else {
        // With the trailing slash left on, a folder's file name part would be empty.
        FilePath bare(path);
        bare.removeTrailingSlash();
        out.name = qk::ImmutableString(bare.getFileNameView());
    }
    if (out.name.view() == "." || out.name.view() == "..") return false;
    out.info = it.getFileInfo();
    if (!out.info.exists()) return false;
    if (out.info.skipInBrowser && !isRoot) return false;
    return passesVisibilityRule(out.info, visibility, isRoot);
}

// The node comes from a plain new, and the caller must take ownership.
ItemNodeFileBrowser* makeListedNode(const ListedEntry& entry, const FilePath& entryPath) {
    auto* node = new ItemNodeFileBrowser();
    node->name = entry.name;
    node->displayName = entry.displayName;
    node->path = entryPath;
    node->info = entry.info;
    if (node->isDir()) {
        node->path.addTrailingSlash();
        node->info.size = std::numeric_limits<uint64_t>::max();
        node->state = ItemNodeFileBrowser::kNotLoaded;
    } else {
        // A file has no children to load, so it starts out as loaded.
        node->state = ItemNodeFileBrowser::kLoadedEmpty;
    }
    return node;
}

} // namespace zr
