#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mount.h>

namespace zr::test {

// A small tmpfs of the test's own, mounted on a fresh folder under /tmp and
// taken down with the object: a disk that really fills up, or (after
// makeReadOnly) one the kernel refuses every write to. Mounting needs root;
// ok() is false where it is missing, and the test should skip.
class ScratchMount {
public:
    explicit ScratchMount(const std::string& size = "64k") {
        std::string pattern = "/tmp/zr-mount-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) return;
        path_ = pattern;
        ownFolder_ = true;
        mount(size);
    }
    // Mounted on a folder of the test's own (which is left in place).
    ScratchMount(const std::string& at, const std::string& size) : path_(at) { mount(size); }
    ~ScratchMount() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ignored;
        if (ownFolder_) std::filesystem::remove(path_, ignored);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool ok() const { return mounted_; }
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    bool makeReadOnly() { return remount(MS_RDONLY); }
    bool makeWritable() { return remount(0); }

private:
    void mount(const std::string& size) {
        const std::string options = "size=" + size + ",mode=0755";
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    bool remount(unsigned long flags) {
        return mounted_ && ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | flags, nullptr) == 0;
    }

    std::string path_;
    bool ownFolder_ = false;
    bool mounted_ = false;
};

} // namespace zr::test
