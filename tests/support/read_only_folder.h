#pragma once

#include "support/scoped_tmpfs.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zr::test {

// A folder whose entries this process can neither add, rename nor remove:
// as root, whom modes do not stop, a tmpfs of its own made read-only; else
// the folder with mode 0555. `fill` puts its files in first. It gets its
// mode back (or is unmounted) when the object goes. As root without a
// tmpfs, ok() is false and the test skips.
class ReadOnlyFolder {
public:
    ReadOnlyFolder(const std::string& path, const std::function<void()>& fill) : path_(path) {
        std::filesystem::create_directories(path_);
        if (::geteuid() == 0) {
            tmpfs_ = std::make_unique<ScopedTmpfs>(path_);
            if (!tmpfs_->mounted()) return;
            fill();
            ok_ = tmpfs_->makeReadOnly();
            return;
        }
        fill();
        ok_ = ::chmod(path_.c_str(), 0555) == 0;
    }
    ~ReadOnlyFolder() {
        if (!tmpfs_) ::chmod(path_.c_str(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool ok() const { return ok_; }

private:
    std::string path_;
    std::unique_ptr<ScopedTmpfs> tmpfs_;
    bool ok_ = false;
};

} // namespace zr::test
