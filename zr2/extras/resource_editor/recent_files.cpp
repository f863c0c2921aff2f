/*
 * Keeps the recent files in memory, most recent first, and carries them to and from numbered keys
 * of one ini section. Reading goes through append, which keeps the stored order, while opening a
 * file goes through add, which moves it to the front. Both sides build their keys with
 * recentFileKey, so they agree on the format.
 */
#include "resource_editor/recent_files.h"

#include "resource_editor/inicpp.h"
#include "zr/file/xdg_directories.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace zr::re {

namespace {

constexpr std::string_view kSection = "recent";

// Creates the folder and the missing folders above it.
bool makeFolders(std::string_view folder) {
    if (folder.empty()) return true;
    struct stat info;
    const std::string path(folder);
    if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const size_t slash = folder.rfind('/');
    // Parents come first, as mkdir makes only the last folder. The slash at index 0 ends the
    // recursion: "/a" goes straight to mkdir.
    if (slash != std::string_view::npos && slash > 0 && !makeFolders(folder.substr(0, slash))) return false;
    // EEXIST counts as success, since something else may create the folder after the stat above.
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace

void RecentFiles::add(const FilePath& path) {
    auto it = std::find(entries.begin(), entries.end(), path);
    // In an empty list begin equals end, so the second test is what lets the first path in.
    if (it == entries.begin() && it != entries.end()) return;
    if (it != entries.end()) entries.erase(it);
    entries.insert(entries.begin(), path);
    // One entry goes in per call, so dropping one is enough to keep the limit.
    if (int(entries.size()) > kMaxEntries) entries.pop_back();
}

void RecentFiles::append(const FilePath& path) {
    if (int(entries.size()) >= kMaxEntries) return;
    if (std::find(entries.begin(), entries.end(), path) != entries.end()) return;
    entries.push_back(path);
}

std::string recentFileKey(int n) {
    char key[16];
    std::snprintf(key, sizeof key, "file%02d", n);
    return key;
}

FilePath getEditorIniPath() {
    FilePath folder = xdgConfigHome();
    if (folder.empty()) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            ZRSystem::getLogger().log(LogLevel::Warning,
                                      qk::ImmutableString("Neither XDG_CONFIG_HOME nor HOME is set: the resource "
                                                          "editor does not keep its recent files."));
        }
        return FilePath();
    }
    folder.append("Orvane");
    folder.append("zrresourceeditor.ini");
    return folder;
}

void readRecentFiles(const FilePath& iniPath, RecentFiles& out) {
    // Clearing comes before any early return, so old entries never survive a failed read.
    out.clear();
    if (iniPath.empty()) return;
    inicpp::IniManager ini{std::string(iniPath.view())};
    const inicpp::section* recent = ini.data().find(kSection);
    if (recent == nullptr) return;
    for (int n = 1; n <= RecentFiles::kMaxEntries; ++n) {
        const inicpp::ValueNode* node = recent->find(recentFileKey(n));
        if (node != nullptr && !node->value.empty()) out.append(FilePath(node->value));
    }
}

bool writeRecentFiles(const FilePath& iniPath, const RecentFiles& files) {
    if (iniPath.empty() || !makeFolders(iniPath.getDirectory())) return false;
    inicpp::IniManager ini{std::string(iniPath.view())};
    bool ok = true;
    int n = 1;
    for (const FilePath& path : files.getEntries()) {
        inicpp::section recent = ini[kSection];
        inicpp::ValueProxy value = recent[recentFileKey(n++)];
        const std::string text(path.stringWithPreferredSeparator().view());
        // The set stands before "&& ok" so that the remaining entries are still written after one
        // has failed.
        if (value.str() != text) ok = value.set(text) && ok;
    }
    return ok;
}

} // namespace zr::re
