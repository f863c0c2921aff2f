#pragma once

#include "support/tied_child.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zr::test {

// The file systems a folder of a test may be put on, each with its own way
// of telling files apart: tmpfs; ext4; ext4 of 128-byte inodes (no birth
// times, a deleted file's number given to the next); an overlay with the
// folder's files in its lower layer (a rename copies a file up, keeping its
// number under a new birth time); FUSE (bindfs: no birth times, and no
// rename that promises not to replace).
enum class FileSystemKind { Tmpfs, Ext4, Ext4SmallInodes, Overlay, Fuse };

inline const char* nameOf(FileSystemKind kind) {
    switch (kind) {
    case FileSystemKind::Tmpfs: return "tmpfs";
    case FileSystemKind::Ext4: return "ext4";
    case FileSystemKind::Ext4SmallInodes: return "ext4_128_byte_inodes";
    case FileSystemKind::Overlay: return "overlay";
    case FileSystemKind::Fuse: return "bindfs";
    }
    return "?";
}

// As test names and failures show the kind.
inline void PrintTo(FileSystemKind kind, std::ostream* out) {
    *out << nameOf(kind);
}

// Puts the calling thread, and every process it starts from now on, into
// a mount namespace of its own (once a process): what the test mounts is
// seen by nobody else and goes when the process does. Needs root; false,
// with the reason, otherwise.
inline bool enterPrivateMountNamespace(std::string& why) {
    static int entered = -1;
    static std::string failure;
    if (entered < 0) {
        if (::geteuid() != 0) failure = "not root: no mount namespace of the test's own";
        else if (::unshare(CLONE_NEWNS) != 0) failure = std::string("unshare: ") + std::strerror(errno);
        else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            failure = std::string("private mounts: ") + std::strerror(errno);
        entered = failure.empty() ? 1 : 0;
    }
    why = failure;
    return entered == 1;
}

// A file system of the kind mounted on `at` (made when missing), its image,
// layers or backing folder under `scratch`; unmounted when the object goes.
// Call enterPrivateMountNamespace first. Needs root and the tools
// (mkfs.ext4 and mount for the images, bindfs); ok() is false where one is
// missing, with the reason in why(), and the test should skip. A FUSE
// mount is the test's alone unless `othersMayEnter` (for other users).
class ScratchFileSystem {
public:
    // `fuseOptions` go to bindfs as its -o options ("entry_timeout=0" makes
    // every lookup of a path ask bindfs).
    ScratchFileSystem(FileSystemKind kind, std::string at, std::string scratch, bool othersMayEnter = false,
                      std::string fuseOptions = {})
        : kind_(kind), at_(std::move(at)), scratch_(std::move(scratch)), othersMayEnter_(othersMayEnter),
          fuseOptions_(std::move(fuseOptions)) {
        std::error_code ignored;
        std::filesystem::create_directories(at_, ignored);
        std::filesystem::create_directories(scratch_, ignored);
        mounted_ = mount();
    }
    ~ScratchFileSystem() {
        unmount();
        if (layersMounted_) ::umount2(layers().c_str(), MNT_DETACH);
    }
    ScratchFileSystem(const ScratchFileSystem&) = delete;
    ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

    bool ok() const { return mounted_; }
    const std::string& why() const { return why_; }
    FileSystemKind kind() const { return kind_; }
    // FUSE's process (bindfs), which a test may stop (SIGSTOP) as a share
    // on a network that went quiet stops answering; -1 for the others.
    pid_t fuseProcess() const { return fuse_; }

    // Of an overlay: mounts it anew with what it holds now as its lower
    // layer and nothing in the upper one, as an image or a live system's
    // files are before anything changed them. Nothing to do for the others.
    bool relayer() {
        if (kind_ != FileSystemKind::Overlay) return true;
        namespace fs = std::filesystem;
        std::error_code error;
        const std::string staging = layers() + "/staging";
        fs::remove_all(staging, error);
        fs::copy(at_, staging, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
        if (error) return fail("copying the overlay: " + error.message());
        unmount();
        fs::remove_all(layers() + "/lower", error);
        fs::rename(staging, layers() + "/lower", error);
        if (error) return fail("making the lower layer: " + error.message());
        mounted_ = mount();
        return mounted_;
    }

private:
    bool fail(const std::string& why) {
        why_ = why;
        return false;
    }
    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    bool mount() {
        switch (kind_) {
        case FileSystemKind::Tmpfs:
            if (::mount("tmpfs", at_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256m,mode=0755") == 0) return true;
            return fail(std::string("tmpfs: ") + std::strerror(errno));
        case FileSystemKind::Ext4:
        case FileSystemKind::Ext4SmallInodes: return mountImage();
        case FileSystemKind::Overlay: return mountOverlay();
        case FileSystemKind::Fuse: return mountFuse();
        }
        return false;
    }

    bool mountImage() {
        const std::string image = scratch_ + "/ext4.img";
        // Sparse: only what the file system writes takes room.
        const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool sized = fd >= 0 && ::ftruncate(fd, 256 << 20) == 0;
        if (fd >= 0) ::close(fd);
        if (!sized) return fail("the image: " + std::string(std::strerror(errno)));
        const std::string inodes = kind_ == FileSystemKind::Ext4SmallInodes ? " -I 128" : "";
        if (!run("mkfs.ext4 -q -F" + inodes + " '" + image + "'")) return fail("mkfs.ext4 failed or is missing");
        if (!run("mount -o loop '" + image + "' '" + at_ + "'")) return fail("could not mount a loop image");
        ::chmod(at_.c_str(), 0755);
        return true;
    }

    // The layers on a tmpfs of their own: the folder holding them may be
    // on an overlay itself (a container's), which cannot hold an upper layer.
    std::string layers() const { return scratch_ + "/layers"; }

    bool mountOverlay() {
        std::error_code ignored;
        if (!layersMounted_) {
            std::filesystem::create_directories(layers(), ignored);
            if (::mount("tmpfs", layers().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256m,mode=0755") != 0)
                return fail(std::string("tmpfs for the layers: ") + std::strerror(errno));
            layersMounted_ = true;
        }
        for (const char* layer : {"/lower", "/upper", "/work"}) {
            if (std::string(layer) != "/lower") std::filesystem::remove_all(layers() + layer, ignored);
            std::filesystem::create_directories(layers() + layer, ignored);
        }
        const std::string options =
            "lowerdir=" + layers() + "/lower,upperdir=" + layers() + "/upper,workdir=" + layers() + "/work";
        if (::mount("overlay", at_.c_str(), "overlay", 0, options.c_str()) == 0) return true;
        return fail(std::string("overlay: ") + std::strerror(errno));
    }

    bool mountFuse() {
        const std::string backing = scratch_ + "/backing";
        std::error_code ignored;
        std::filesystem::create_directories(backing, ignored);
        // Ends with the test, however it ends. The mount point may hold what
        // the test made before. Mounted by root, bindfs lets other users in
        // unless told not to.
        ChildSpec bindfs;
        bindfs.args = {"bindfs", "-f", "-o", fuseOptions_.empty() ? "nonempty" : "nonempty," + fuseOptions_};
        if (!othersMayEnter_) bindfs.args.push_back("--no-allow-other");
        bindfs.args.insert(bindfs.args.end(), {backing, at_});
        bindfs.env = environmentWith({});
        bindfs.out.fd = 1; // its word on a failed mount reaches the test's output
        bindfs.err.fd = 2;
        bindfs.deathSignal = SIGTERM;
        fuse_ = spawnTiedChild(bindfs);
        if (fuse_ < 0) return fail("fork: " + std::string(std::strerror(errno)));
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            struct statfs info {};
            if (::statfs(at_.c_str(), &info) == 0 && info.f_type == kFuseMagic) return true;
            if (::waitpid(fuse_, nullptr, WNOHANG) == fuse_) {
                fuse_ = -1;
                return fail("bindfs could not mount a FUSE folder");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return fail("bindfs did not mount in time");
    }

    void unmount() {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
        mounted_ = false;
        if (fuse_ <= 0) return;
        // bindfs ends once unmounted; it is made to where it does not.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (::waitpid(fuse_, nullptr, WNOHANG) != fuse_) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(fuse_, SIGKILL);
                ::waitpid(fuse_, nullptr, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        fuse_ = -1;
    }

    static constexpr long kFuseMagic = 0x65735546;

    FileSystemKind kind_;
    std::string at_;
    std::string scratch_;
    std::string why_;
    bool othersMayEnter_ = false;
    std::string fuseOptions_;
    bool mounted_ = false;
    bool layersMounted_ = false;
    pid_t fuse_ = -1;
};

} // namespace zr::test
