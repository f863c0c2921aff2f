#pragma once

#include "support/scratch_mount.h"
#include "support/user_process.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zr::test {

// A small disk of its own with a folder that the musician and the other
// user share as a group (mode 2775, no sticky bit: either may rename or
// remove what the other put there), and the musician's private home
// (0700) holding "notes.txt" (0600). Needs root; ok() is false without.
class SharedFolders {
public:
    SharedFolders() : disk_("16m") {
        if (!disk_.ok() || !canBecomeOtherUsers()) return;
        ok_ = makeFolder(shared(), 02775, 0, kSharedGroup) &&
              makeFolder(home(), 0700, kMusician, kMusician) &&
              putFile(notes(), "the musician's own notes\n", 0600, kMusician, kMusician);
    }

    bool ok() const { return ok_; }
    std::string shared() const { return disk_ / "shared"; }
    std::string home() const { return disk_ / "home"; }
    std::string notes() const { return home() + "/notes.txt"; }
    const std::string& root() const { return disk_.path(); }

    static bool makeFolder(const std::string& path, mode_t mode, uid_t uid, gid_t gid) {
        return ::mkdir(path.c_str(), 0700) == 0 && ::chown(path.c_str(), uid, gid) == 0 &&
               ::chmod(path.c_str(), mode) == 0;
    }
    static bool putFile(const std::string& path, const std::string& bytes, mode_t mode, uid_t uid,
                        gid_t gid) {
        {
            std::ofstream out(path, std::ios::binary);
            out << bytes;
            if (!out) return false;
        }
        return ::chown(path.c_str(), uid, gid) == 0 && ::chmod(path.c_str(), mode) == 0;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Everything below a folder, links as links: each entry's owner, bits
    // and bytes (a folder's as "/", a link's as "-> target"), to tell
    // whether anything in it changed.
    static std::map<std::string, std::string> treeOf(const std::string& top) {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(top)) {
            struct stat info {};
            ::lstat(entry.path().c_str(), &info);
            std::string what = std::to_string(info.st_uid) + " " + std::to_string(info.st_mode) + " ";
            if (S_ISLNK(info.st_mode)) what += "-> " + fs::read_symlink(entry.path()).string();
            else if (S_ISDIR(info.st_mode)) what += "/";
            else what += read(entry.path());
            out[entry.path().string()] = what;
        }
        return out;
    }

private:
    ScratchMount disk_;
    bool ok_ = false;
};

} // namespace zr::test
