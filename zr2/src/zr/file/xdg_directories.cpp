/*
 * Works out per-user folders from environment variables and, for named user folders, from the
 * user-dirs.dirs file in the config folder. Nothing is cached, so each call reads the environment
 * again. A lookup that finds neither a usable variable nor a HOME gives a default-constructed
 * path.
 */
#include "zr/file/xdg_directories.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace zr {

namespace {

FilePath home() {
    char const* value = std::getenv("HOME");
    return value && value[0] ? FilePath(value) : FilePath();
}

// Relative values are invalid in the XDG rules and are ignored.
FilePath absoluteFromEnvironment(char const* name, std::string_view fallbackUnderHome) {
    char const* value = std::getenv(name);
    if (value && value[0] == '/') return FilePath(value);
    FilePath base = home();
    if (base.empty()) return FilePath();
    base.append(fallbackUnderHome);
    return base;
}

// Reads one line of user-dirs.dirs: XDG_KEY_DIR="$HOME/Name" or "/abs/path".
bool parseUserDirLine(std::string const& line, std::string const& wantedKey, FilePath const& homeDir,
                      FilePath& out) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return false;
    if (line.compare(start, wantedKey.size(), wantedKey) != 0) return false;
    size_t pos = start + wantedKey.size();
    // The '=' must follow at once, so the key matches whole: XDG_MUSIC_DIR does not accept a line
    // for XDG_MUSIC_DIRS.
    if (pos >= line.size() || line[pos] != '=') return false;
    size_t open = line.find('"', pos);
    size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos) return false;
    std::string value = line.substr(open + 1, close - open - 1);
    // "$HOME" counts only as a whole component: "$HOMEX/y" is no path under it.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0) {
        // XDG_CONFIG_HOME can be set while HOME is not, so the file may be read without a home to
        // substitute.
        if (homeDir.empty()) return false;
        out = homeDir;
        // "$HOME/" is 6 characters: "$HOME/Music" appends "Music", while a bare "$HOME/" means the
        // home folder itself.
        if (value.size() > 6) out.append(std::string_view(value).substr(6));
        return true;
    }
    if (value.empty() || value[0] != '/') return false;
    out = FilePath(value);
    return true;
}

} // namespace

FilePath xdgDataHome() {
    return absoluteFromEnvironment("XDG_DATA_HOME", ".local/share");
}

FilePath xdgConfigHome() {
    return absoluteFromEnvironment("XDG_CONFIG_HOME", ".config");
}

FilePath xdgStateHome() {
    return absoluteFromEnvironment("XDG_STATE_HOME", ".local/state");
}

FilePath xdgUserDirectory(std::string_view key, std::string_view fallbackName) {
    FilePath homeDir = home();
    FilePath config = xdgConfigHome();
    if (!config.empty()) {
        config.append("user-dirs.dirs");
        std::ifstream file(config.c_str());
        std::string const wantedKey = "XDG_" + std::string(key) + "_DIR";
        std::string line;
        FilePath found;
        // The first line that parses wins and a malformed one is passed over. A missing file fails
        // the first getline, which leads to the fallback below.
        while (std::getline(file, line))
            if (parseUserDirLine(line, wantedKey, homeDir, found)) return found;
    }
    if (homeDir.empty()) return FilePath();
    homeDir.append(fallbackName);
    return homeDir;
}

} // namespace zr
