#include "zr/devtools/testing/gui_driver.h"

#include "qk/string/format.h"
#include "qk/string/utf8.h"
#include "qk/util/thread.h"
#include "zr/devtools/testing/gui_driver_file_ops.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The driver's side of the file hand-over. Files come from and go to shared
// folders such as /tmp, so none is followed through a link: the command file
// is read only when it is this user's own regular file that nobody else can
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
    return GUIDriver::equalsIgnoreCase(word, "CLOSE") || GUIDriver::equalsIgnoreCase(word, "QUIT") ||
           GUIDriver::equalsIgnoreCase(word, "REQUEST_QUIT");
}

// The line that starts at `at`; `at` moves past its end ("\n", "\r" or
// "\r\n" as one).
std::string_view takeLine(std::string_view text, size_t& at) {
    size_t end = at;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    const std::string_view line = text.substr(at, end - at);
    at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    return line;
}

// True for a directive or comment line; "#req N" sets the request number.
bool directive(std::string_view line, int64_t& requestId) {
    if (line.front() != '#') return false;
    std::string_view rest = line;
    if (GUIDriver::equalsIgnoreCase(GUIDriver::nextToken(rest), "#req"))
        requestId = GUIDriver::parseInt(GUIDriver::nextToken(rest));
    return true;
}

struct FileOutline {
    // The request number in force at the first command.
    int64_t headRequest = -1;
    size_t commands = 0;
};

FileOutline outline(std::string_view text) {
    FileOutline out;
    int64_t request = -1;
    for (size_t at = 0; at < text.size();) {
        const std::string_view line = takeLine(text, at);
        // A line of blanks runs nothing.
        if (line.empty() || directive(line, request) || line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        if (out.commands++ == 0) out.headRequest = request;
    }
    if (out.commands == 0) out.headRequest = request;
    return out;
}

} // namespace

bool GUIDriver::pollCommandFile(std::vector<char>& out, size_t& length, std::string& refusal) {
    length = 0;
    refusal.clear();
    const int fd = ::open(cmdPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) lastIgnored.clear();
        else noteIgnoredFile(std::string("cannot open it: ") + std::strerror(errno));
        return false;
    }
    struct stat st;
    std::string ignored;
    if (::fstat(fd, &st) != 0) ignored = std::string("cannot read its status: ") + std::strerror(errno);
    else if (!S_ISREG(st.st_mode)) ignored = "not a regular file";
    else if (st.st_uid != ::geteuid()) ignored = "it belongs to user " + std::to_string(st.st_uid);
    if (!ignored.empty() || st.st_size == 0) {
        // An empty file is still being written: looked at again next frame.
        ::close(fd);
        if (!ignored.empty()) noteIgnoredFile(ignored);
        return false;
    }
    char text[160];
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        qk::snPrintf(text, sizeof(text), "ERROR command file is writable by group or others (mode %04o); not run",
                     unsigned(st.st_mode & 07777));
        refusal = text;
    } else if (st.st_size > kMaxCommandFileSize) {
        qk::snPrintf(text, sizeof(text), "ERROR command file too large: %lld bytes (at most %lld)",
                     static_cast<long long>(st.st_size), static_cast<long long>(kMaxCommandFileSize));
        refusal = text;
    }
    // A refused file is read only as far as its request number, and removed
    // (it is this user's own) so that the next one can come.
    const size_t wanted = refusal.empty() ? size_t(st.st_size) : std::min(size_t(st.st_size), kRefusedHeadBytes);
    out.resize(wanted + 1);
    while (length < wanted) {
        const ssize_t n = ::read(fd, out.data() + length, wanted - length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        length += size_t(n);
    }
    ::close(fd);
    if (length == 0 && refusal.empty()) return false;
    ::unlink(cmdPath.c_str());
    lastIgnored.clear();
    return refusal.empty();
}

void GUIDriver::noteIgnoredFile(const std::string& reason) {
    // The same file is polled every frame: say it once for each file.
    std::string key = reason;
    struct stat st;
    if (::lstat(cmdPath.c_str(), &st) == 0) {
        // Appended piece by piece: gcc's -O3 misreads a chain of operator+
        // that starts with a literal as an overlapping copy.
        key += ' ';
        key += std::to_string(st.st_ino);
        key += '/';
        key += std::to_string(st.st_ctim.tv_sec);
        key += '.';
        key += std::to_string(st.st_ctim.tv_nsec);
    }
    if (key == lastIgnored) return;
    lastIgnored = key;
    warn("GUI driver: command file %s ignored: %s", cmdPath.c_str(), reason.c_str());
}

void GUIDriver::warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    qk::ImmutableString text;
    qk::vsPrintf(text, format, args);
    va_end(args);
    ZRSystem::getLogger().log(LogLevel::Warning, text);
}

void GUIDriver::processCommandFile() {
    std::vector<char> bytes;
    size_t length = 0;
    std::string refusal;
    bool taken;
    {
        ExcludedCost cost;
        taken = pollCommandFile(bytes, length, refusal);
    }
    if (!taken && refusal.empty()) return;
    const std::string_view text(bytes.data(), length);
    const FileOutline shape = outline(text);
    if (taken && shape.commands > size_t(kMaxCommandsPerFile)) {
        char answer[96];
        qk::snPrintf(answer, sizeof(answer), "ERROR command file holds %zu commands (at most %d); not run",
                     shape.commands, kMaxCommandsPerFile);
        refusal = answer;
    }
    if (!refusal.empty()) {
        warn("GUI driver: %s: %s", cmdPath.c_str(), refusal.c_str());
        requestId = shape.headRequest;
        writeResponse(refusal);
        return;
    }
    requestId = -1;
    for (size_t at = 0; at < text.size();) {
        const std::string_view line = takeLine(text, at);
        if (line.empty() || directive(line, requestId)) continue;
        executeCommand(line);
        if (endsTheFile(line) || screenshotPending || waitFrames > 0) break;
    }
}

bool GUIDriver::writeFileAtomically(const std::string& path, std::string_view head, const char* data,
                                    size_t length, const char* what, gui_driver::OpenWatch* watch) {
    std::string aside, error;
    if (gui_driver::writeBeside(path, head, std::string_view(data, length), aside, error)) {
        if (watch != nullptr) watch->watch(aside);
        if (gui_driver::putInPlace(aside, path, error)) return true;
        if (watch != nullptr) watch->clear();
    }
    warn("GUI driver: %s not written: %s", what, error.c_str());
    return false;
}

void GUIDriver::writeResponseBytes(const char* data, size_t length, int64_t requestNumber) {
    storeAnswer(data, length, requestNumber, false);
}

void GUIDriver::storeAnswer(const char* data, size_t length, int64_t requestNumber, bool endsRun) {
    ExcludedCost cost;
    ++responseCount;
    char head[40] = "";
    if (requestNumber >= 0) qk::snPrintf(head, sizeof(head), "#req %lld\n", static_cast<long long>(requestNumber));
    // A newer answer replaces the one that was watched.
    endAnswer.clear();
    const bool goesWithFolder = !privateFolder.empty() && gui_driver::folderOf(respPath) == privateFolder;
    writeFileAtomically(respPath, head, data, length, "answer",
                        endsRun && goesWithFolder ? &endAnswer : nullptr);
}

void GUIDriver::writeResponse(std::string_view text) {
    writeAnswer(text, false);
}

void GUIDriver::writeAnswer(std::string_view text, bool endsRun) {
    // Answers formatted into fixed buffers may end in a character cut short.
    std::string line(text.substr(0, size_t(qk::utf8::wholeLength(text.data(), int(text.size())))));
    line += '\n';
    storeAnswer(line.data(), line.size(), requestId, endsRun);
}

void GUIDriver::writeRegistryEntry(const char* id) {
    if (!registryFolderUsable(kRegistryDir)) {
        warn("GUI driver: no registry entry: %s is not a folder of this user's own", kRegistryDir);
        return;
    }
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
    if (writeFileAtomically(path, {}, text.data(), text.size(), "registry entry")) registryPath = path;
}

void GUIDriver::removeRegistryEntry() {
    if (registryPath.empty()) return;
    ::unlink(registryPath.c_str());
    registryPath.clear();
}

} // namespace zr
