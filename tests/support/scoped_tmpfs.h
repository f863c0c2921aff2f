#pragma once

#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zr::test {

// A tmpfs of its own at `where` (the folder is made when missing): another
// volume than the folder that holds it, so a rename into it fails as
// between disks, and it may be small or made read-only. Unmounted and its
// folder removed when the object goes. Mounting needs root; without it
// mounted() is false and the test skips.
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(std::string where, const std::string& size = "1m") : path_(std::move(where)) {
        ::mkdir(path_.c_str(), 0755);
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", kFlags, ("mode=0755,size=" + size).c_str()) == 0;
    }
    ~ScopedTmpfs() {
        // Detached also while a watcher or a listing still holds it.
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        ::rmdir(path_.c_str());
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // From now on every change is refused, as on a read-only disk.
    bool makeReadOnly() {
        return mounted_ &&
               ::mount(nullptr, path_.c_str(), nullptr, kFlags | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

private:
    static constexpr unsigned long kFlags = MS_NOSUID | MS_NODEV;

    std::string path_;
    bool mounted_ = false;
};

} // namespace zr::test
