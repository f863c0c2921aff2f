#include "zr/devtools/testing/gui_driver.h"

#include "qk/string/format.h"
#include "qk/util/thread.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The driver's side of the file hand-over. Files come from and go to shared
// folders such as /tmp, so none is followed through a link: the command file
// is read only when it is this user's own regular file that others cannot
// write, and answers are created fresh (mode 0600) beside their target and
// renamed onto it.

namespace zr {

namespace {

// Adds the CPU time of the scope to the frame's excluded cost.
class ExcludedCost {
public:
    ExcludedCost() : start(qk::threadCpuNs()) {}
    ~ExcludedCost() { ZRSystem::getIO().excludedFrameCostNs += qk::threadCpuNs() - start; }
    ExcludedCost(const ExcludedCost&) = delete;
    ExcludedCost& operator=(const ExcludedCost&) = delete;

private:
    int64_t start;
};

bool writeAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        length -= size_t(n);
    }
    return true;
}

// The registry folder exists as this user's own real folder that only the
// user may enter; one of the user's with a looser mode is tightened.
bool registryFolderUsable(const char* dir) {
    ::mkdir(dir, 0700);
    struct stat st;
    if (::lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    if ((st.st_mode & 0777) != 0700 && ::chmod(dir, 0700) != 0) return false;
    return true;
}

bool endsTheFile(std::string_view line) {
    std::string_view rest = line;
    const std::string_view word = GUIDriver::nextToken(rest);
    return GUIDriver::equalsIgnoreCase(word, "CLOSE") || GUIDriver::equalsIgnoreCase(word, "QUIT") || GUIDriver::equalsIgnoreCase(word, "REQUEST_QUIT");
}

} // namespace

bool GUIDriver::pollCommandFile(std::vector<char>& out, size_t& length) {
    length = 0;
    const int fd = ::open(cmdPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    const bool usable = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                        (st.st_mode & S_IWOTH) == 0 && st.st_size > 0 && st.st_size <= kMaxCommandFileSize;
    if (!usable) {
        ::close(fd);
        return false;
    }
    out.resize(size_t(st.st_size) + 1);
    while (length < size_t(st.st_size)) {
        const ssize_t n = ::read(fd, out.data() + length, size_t(st.st_size) - length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        length += size_t(n);
    }
    ::close(fd);
    if (length == 0) return false;
    ::unlink(cmdPath.c_str());
    return true;
}

void GUIDriver::processCommandFile() {
    std::vector<char> bytes;
    size_t length = 0;
    bool taken;
    {
        ExcludedCost cost;
        taken = pollCommandFile(bytes, length);
    }
    if (!taken) return;
    requestId = -1;
    const std::string_view text(bytes.data(), length);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        const std::string_view line = text.substr(at, end - at);
        // "\r\n" ends a line as one terminator.
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        if (line.empty()) continue;
        if (line.front() == '#') {
            std::string_view rest = line;
            if (GUIDriver::equalsIgnoreCase(nextToken(rest), "#req")) requestId = parseInt(nextToken(rest));
            continue;
        }
        executeCommand(line);
        if (endsTheFile(line) || screenshotPending || waitFrames > 0) break;
    }
}

bool GUIDriver::writeFileAtomically(const std::string& path, std::string_view head, const char* data, size_t length) {
    const std::string temp = path + ".tmp";
    ::unlink(temp.c_str());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const bool written = writeAll(fd, head.data(), head.size()) && writeAll(fd, data, length);
    ::close(fd);
    if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

void GUIDriver::writeResponseBytes(const char* data, size_t length, int64_t requestNumber) {
    ExcludedCost cost;
    ++responseCount;
    char head[40] = "";
    if (requestNumber >= 0) qk::snPrintf(head, sizeof(head), "#req %lld\n", static_cast<long long>(requestNumber));
    writeFileAtomically(respPath, head, data, length);
}

void GUIDriver::writeResponse(std::string_view text) {
    std::string line(text);
    line += '\n';
    writeResponseBytes(line.data(), line.size(), requestId);
}

void GUIDriver::writeRegistryEntry(const char* id) {
    if (!registryFolderUsable(kRegistryDir)) return;
    char path[256];
    qk::snPrintf(path, sizeof(path), "%s/%d.json", kRegistryDir, int(::getpid()));
    int argc = 0;
    char** argv = nullptr;
    ZRSystem::getCommandLine(argc, argv);
    const char* argv0 = argc > 0 && argv != nullptr && argv[0] != nullptr ? argv[0] : "";
    const char* title = argv0;
    for (const char* p = argv0; *p != 0; ++p)
        if (*p == '/' || *p == '\\') title = p + 1;
    char cwd[1024];
    if (::getcwd(cwd, sizeof(cwd)) == nullptr) cwd[0] = 0;

    char head[64];
    qk::snPrintf(head, sizeof(head), "{\"pid\":%d,\"started\":%lld,\"id\":", int(::getpid()),
                 static_cast<long long>(std::time(nullptr)));
    std::string text(head);
    jsonString(text, id);
    text += ",\"title\":";
    jsonString(text, title);
    text += ",\"argv0\":";
    jsonString(text, argv0);
    text += ",\"cwd\":";
    jsonString(text, cwd);
    text += ",\"cmd\":";
    jsonString(text, cmdPath);
    text += ",\"resp\":";
    jsonString(text, respPath);
    text += "}\n";
    if (writeFileAtomically(path, {}, text.data(), text.size())) registryPath = path;
}

void GUIDriver::removeRegistryEntry() {
    if (registryPath.empty()) return;
    ::unlink(registryPath.c_str());
    registryPath.clear();
}

} // namespace zr
