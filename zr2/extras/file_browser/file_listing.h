#pragma once

#include "file_browser/item_node_file_browser.h"

#include <string_view>

namespace zr {

class DirectoryIterator;

// One trailing "/" off, except for a lone "/".
inline std::string_view withoutTrailingSlash(std::string_view s) {
    return s.size() > 1 && s.back() == '/' ? s.substr(0, s.size() - 1) : s;
}

// What a folder listing keeps of one entry.
struct ListedEntry {
    qk::ImmutableString name;
    qk::ImmutableString displayName;
    FileInfo info;
};

// Reads the iterator's current entry; false when the listing rule drops it
// ("." and "..", missing entries, hidden ones unless shown, kinds that are
// not shown).
bool readListedEntry(const DirectoryIterator& it, const FileVisibility& visibility, ListedEntry& out);

// A new node for an entry of `folder` (path with trailing "/"); folders get
// a trailing "/" and an all-ones size.
ItemNodeFileBrowser* makeListedNode(const ListedEntry& entry, const FilePath& entryPath);

// The kind and hidden parts of the rule, for nodes made elsewhere.
bool passesVisibilityRule(const FileInfo& info, const FileVisibility& visibility, bool isRoot);

} // namespace zr
