/*
 * Finds names that are the same apart from case or Unicode form, by comparing pairs, by searching
 * a folder, or through a set of normalised keys for repeated lookups.
 */
#include "zra/presets/same_name.h"

#include "qk/string/name_key.h"
#include "zr/file/directory_iterator.h"

namespace zra {

namespace {

std::string_view leafOf(std::string_view name) {
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

} // namespace

bool isSameNamedEntry(std::string_view path, std::string_view other) {
    // Without a slash, npos + 1 wraps to 0 and the whole path is the name. For "/b/Pad" it is 3.
    const size_t nameAt = path.rfind('/') + 1;
    // The folder part must match byte for byte; only the name itself is compared loosely. A
    // further slash means an entry of a subfolder.
    if (other.size() <= nameAt || other.compare(0, nameAt, path.substr(0, nameAt)) != 0 ||
        other.find('/', nameAt) != std::string_view::npos)
        return false;
    return qk::unicode::sameName(other.substr(nameAt), path.substr(nameAt));
}

std::string sameNamedEntryIn(const std::string& dir, std::string_view name) {
    std::string found;
    for (zr::DirectoryIterator it{zr::FilePath(dir)}; it; ++it) {
        const std::string_view entry = it->getFileNameView();
        // An exact match wins even after a variant was found, so the search goes on past the first
        // variant.
        if (entry == name) return std::string(entry);
        if (found.empty() && qk::unicode::sameName(entry, name)) found = entry;
    }
    return found;
}

FolderNames::FolderNames(const std::string& dir, Entries entries) {
    for (zr::DirectoryIterator it{zr::FilePath(dir)}; it; ++it)
        if (entries == Entries::All || it.getFileType() == zr::FileInfo::Directory) add(it->getFileNameView());
}

bool FolderNames::holds(std::string_view name) const {
    return keys_.contains(qk::unicode::nameKey(leafOf(name)));
}

void FolderNames::add(std::string_view name) {
    // Keeps the key, not the spelling, so adding "Pad" after "pad" changes nothing.
    keys_.insert(qk::unicode::nameKey(leafOf(name)));
}

} // namespace zra
