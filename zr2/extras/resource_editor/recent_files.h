#pragma once

#include "zr/file/file_path.h"

#include <string>
#include <vector>

namespace zr::re {

// The resource editor's recently used files, most recent first: at most
// ten, no path twice.
class RecentFiles {
public:
    static constexpr int kMaxEntries = 10;

    void add(const FilePath& path);
    // Appends as read from the settings file; entries past the limit or
    // already listed are dropped.
    void append(const FilePath& path);
    void clear() { entries.clear(); }
    const std::vector<FilePath>& getEntries() const { return entries; }
    int size() const { return int(entries.size()); }

private:
    std::vector<FilePath> entries;
};

// "file01" to "file10": the key of entry n, counted from 1.
std::string recentFileKey(int n);

// The editor's settings file, "zrresourceeditor.ini" in the program's
// settings folder ($XDG_CONFIG_HOME/Orvane, else ~/.config/Orvane). Empty,
// with a warning logged once, when neither variable says where that is.
FilePath getEditorIniPath();

// Reads the "recent" section; missing keys are skipped, so later entries
// move up. An empty path or an unreadable file gives no entries.
void readRecentFiles(const FilePath& iniPath, RecentFiles& out);
// Writes one key per entry (keys past the count stay as they are); only
// values that differ rewrite the file. The settings folder is created when
// missing. False when something could not be written.
bool writeRecentFiles(const FilePath& iniPath, const RecentFiles& files);

} // namespace zr::re
