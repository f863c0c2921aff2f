/*
 * Fills the bank's user preset list from disk. scanUserPresets empties it, walks the sub-folders
 * through scanFolder and adds the top folder's own files last. Each folder passes through
 * listFolder, which appends paths, and addFiles, which sorts that stretch and derives a name and a
 * group per path. userPaths, userNames and userGroups run in parallel, so an index means the same
 * preset in all three.
 */
#include "zr/file/directory_iterator.h"
#include "zr/file/file_info.h"
#include "zr/file/file_path.h"
#include "zra/core/data_folders.h"
#include "zra/core/patch_file.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/presets/preset_bank.h"

#include <algorithm>
#include <string>

namespace zra {

namespace {

std::string_view fileNameOf(std::string_view path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

std::vector<qk::ImmutableString> PresetBank::subdirsOf(std::string_view path) {
    std::vector<qk::ImmutableString> files, subs;
    listFolder(path, {}, files, &subs);
    return subs;
}

void PresetBank::listFolder(std::string_view path, std::string_view extension, std::vector<qk::ImmutableString>& files,
                            std::vector<qk::ImmutableString>* subs) {
    auto byBytes = [](const qk::ImmutableString& a, const qk::ImmutableString& b) { return a.view() < b.view(); };
    // The caller's earlier entries keep their places; only the part appended here is sorted.
    const size_t first = files.size();
    for (zr::DirectoryIterator it{zr::FilePath(path)}; it; ++it) {
        const std::string_view name = fileNameOf(it->view());
        // The suffix is compared byte for byte, so a different letter case does not match.
        const bool patch = !extension.empty() && name.size() >= extension.size() &&
                           name.substr(name.size() - extension.size()) == extension;
        const bool folder = subs != nullptr && !name.empty() && name.front() != '.';
        if (!patch && !folder) continue;
        // One type query answers both; a folder, a pipe or a device under a
        // patch's name is no patch.
        const uint32_t type = it.getFileType();
        if (patch && type == zr::FileInfo::File) files.emplace_back(it->view());
        if (folder && type == zr::FileInfo::Directory) subs->emplace_back(it->view());
    }
    // A directory is read in no dependable order. Sorting by bytes makes the result repeatable and
    // settles ties in the later stable sort.
    std::sort(files.begin() + std::ptrdiff_t(first), files.end(), byBytes);
    if (subs != nullptr) std::sort(subs->begin(), subs->end(), byBytes);
}

void PresetBank::splitUserName(std::string_view stem, std::string_view label, qk::ImmutableString& group,
                               qk::ImmutableString& name) {
    constexpr std::string_view kSep = " - ";
    // Two separators are needed to name a group: "Ann - Bass - Deep - Low" gives group "Ann/Bass"
    // and name "Deep - Low". With fewer, the whole stem is the name and the folder's label the
    // group. The search starts at 1 so that a separator at the very front cannot produce an empty
    // first part.
    const size_t first = stem.find(kSep, 1);
    const size_t second = first == std::string_view::npos ? first : stem.find(kSep, first + kSep.size());
    if (second == std::string_view::npos) {
        group = qk::ImmutableString(label);
        name = qk::ImmutableString(stem);
        return;
    }
    std::string g(stem.substr(0, first));
    g += '/';
    g += stem.substr(first + kSep.size(), second - first - kSep.size());
    group = qk::ImmutableString(std::string_view(g));
    name = qk::ImmutableString(stem.substr(second + kSep.size()));
}

void sortUserFolder(std::vector<qk::ImmutableString>& paths, size_t first,
                    const std::function<int(std::string_view)>& order, qk::unicode::FoldedCache& keys) {
    if (first >= paths.size()) return;
    struct Entry {
        int rank;
        std::string key;  // the file name's natural order
        qk::ImmutableString path;
    };
    // Rank and key are worked out once per file here, not again at each comparison.
    std::vector<Entry> entries;
    entries.reserve(paths.size() - first);
    for (size_t i = first; i < paths.size(); ++i)
        entries.push_back({order ? order(paths[i].view()) : 0, keys.naturalKey(fileNameOf(paths[i].view())), paths[i]});
    // Rank decides first and the natural key second. Files equal in both keep the order they came
    // in, which is why the sort has to be stable.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        return a.key < b.key;
    });
    for (size_t i = 0; i < entries.size(); ++i) paths[first + i] = entries[i].path;
}

// Expects userNames and userGroups to hold exactly `first` entries on entry, since it appends one
// to each per path from there on. Sorting comes before naming, or names would sit beside the wrong
// paths.
void PresetBank::addFiles(std::string_view label, size_t first) {
    sortUserFolder(userPaths, first, order, nameKeys);
    const size_t extLength = std::string_view(extension).size();
    for (size_t i = first; i < userPaths.size(); ++i) {
        std::string_view stem = fileNameOf(userPaths[i].view());
        // "Pad.preset" with the 7-byte extension leaves "Pad"; a name shorter than the extension
        // is kept whole.
        stem = stem.substr(0, stem.size() >= extLength ? stem.size() - extLength : stem.size());
        qk::ImmutableString group, name;
        splitUserName(stem, label, group, name);
        userNames.push_back(name);
        userGroups.push_back(group);
    }
}

void PresetBank::scanFolder(std::string_view path, const std::string& label, int level) {
    // One listing gives both the presets and the folders below.
    std::vector<qk::ImmutableString> subs;
    const size_t first = userPaths.size();
    // A null list stops the descent. The top folder's children are level 1, so a folderDepth of 1
    // reads them but nothing below, and 2 goes one level further.
    listFolder(path, extension, userPaths, level < folderDepth ? &subs : nullptr);
    // Must run before the sub-folders are scanned: it takes everything from `first` to the end of
    // userPaths, which would otherwise include their files under this label.
    addFiles(label, first);
    for (const qk::ImmutableString& sub : subs)
        scanFolder(sub.view(), label + "/" + std::string(fileNameOf(sub.view())), level + 1);
}

void PresetBank::scanUserPresets() {
    // Cleared before the instance is checked, so without an instance or descriptor the user list
    // ends up empty, not stale.
    userPaths.clear();
    userNames.clear();
    userGroups.clear();
    if (instance == nullptr || instance->descriptor == nullptr) return;
    const qk::ImmutableString dir = pluginPresetDir(dataFolderName(*instance->descriptor));
    // The folder's own presets come after those of its banks.
    std::vector<qk::ImmutableString> files, subs;
    listFolder(dir.view(), extension, files, folderDepth > 0 ? &subs : nullptr);
    for (const qk::ImmutableString& sub : subs) scanFolder(sub.view(), std::string(fileNameOf(sub.view())), 1);
    const size_t first = userPaths.size();
    userPaths.insert(userPaths.end(), files.begin(), files.end());
    addFiles("User", first);
}

} // namespace zra
