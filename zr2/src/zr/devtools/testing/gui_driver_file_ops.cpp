/*
 * Builds files completely under a temporary name and then renames them over their target, and
 * makes private folders. The public functions that can fail return false and describe the failed
 * step, the path and the system's reason in error. The temporary file is unlinked by whichever
 * step fails, so callers have nothing to clean up.
 */
#include "zr/devtools/testing/gui_driver_file_ops.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace zr::gui_driver {

namespace {

// Loops because write may take only part: if 6 of 10 bytes go out, the next call starts at byte 6
// with 4 left. Empty input succeeds without a call.
bool writeAll(int fd, std::string_view bytes) {
    const char* data = bytes.data();
    size_t length = bytes.size();
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, yet the caller reports errno.
            if (n == 0) errno = EIO;
            return false;
        }
        data += n;
        length -= size_t(n);
    }
    return true;
}

std::string failure(const char* step, const std::string& path, int code) {
    return std::string(step) + " " + path + ": " + std::strerror(code);
}

// mkostemps and mkdtemp overwrite the X's in place, so they need a mutable copy including the
// terminating zero.
std::vector<char> writable(const std::string& text) {
    return std::vector<char>(text.c_str(), text.c_str() + text.size() + 1);
}

} // namespace

bool replaceFile(const std::string& path, std::string_view head, std::string_view data, std::string& error) {
    std::string aside;
    return writeBeside(path, head, data, aside, error) && putInPlace(aside, path, error);
}

bool writeBeside(const std::string& path, std::string_view head, std::string_view data, std::string& aside,
                 std::string& error) {
    // mkostemps creates the file exclusively (so never through a link) with
    // mode 0600 and a name nobody could have taken in advance.
    constexpr int kSuffix = 4;
    // kSuffix is the length of ".tmp", which follows the six X's. Staying in path's folder matters
    // since rename cannot cross file systems.
    std::vector<char> temp = writable(path + ".XXXXXX.tmp");
    const int fd = ::mkostemps(temp.data(), kSuffix, O_CLOEXEC);
    if (fd < 0) {
        error = failure("cannot create a file beside", path, errno);
        return false;
    }
    aside = temp.data();
    bool written = writeAll(fd, head) && writeAll(fd, data);
    // Saved now, as close may overwrite errno.
    int code = errno;
    // A failing close counts as a failed write, but an earlier write error keeps its own code.
    if (::close(fd) != 0 && written) {
        written = false;
        code = errno;
    }
    if (!written) {
        error = failure("cannot write", aside, code);
        ::unlink(aside.c_str());
        return false;
    }
    return true;
}

bool putInPlace(const std::string& aside, const std::string& path, std::string& error) {
    if (::rename(aside.c_str(), path.c_str()) == 0) return true;
    error = failure("cannot replace", path, errno);
    ::unlink(aside.c_str());
    return false;
}

bool makePrivateFolder(const std::string& prefix, std::string& folder, std::string& error) {
    std::vector<char> name = writable(prefix + "XXXXXX");
    if (::mkdtemp(name.data()) == nullptr) {
        error = failure("cannot create the folder", prefix + "XXXXXX", errno);
        return false;
    }
    folder = name.data();
    return true;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // "/tmp/a" gives "/tmp", and "/a" gives "/" rather than an empty string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace zr::gui_driver
