#include "zr/file/rename_records.h"

#include "zr/file/xdg_directories.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zr {

namespace {

bool isPrivateFolder(int fd) {
    struct stat info;
    return ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

// The folder at `path`, its missing folders made 0700 on the way.
FolderHandle openMaking(const std::string& path, bool make) {
    FolderHandle folder = FolderHandle::open(path);
    if (folder.isOpen() || !make || errno != ENOENT) return folder;
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return FolderHandle();
        if (slash == std::string::npos) break;
    }
    return FolderHandle::open(path);
}

// `parts` below `base`, one folder at a time and never through a link,
// each made where missing; every one this user's own, the last private.
FolderHandle reachBelow(FolderHandle base, const std::vector<std::string>& parts, bool make) {
    FolderHandle at = std::move(base);
    for (size_t i = 0; i < parts.size(); ++i) {
        if (!at.isOpen()) return at;
        const std::string& part = parts[i];
        FolderHandle next = at.openChild(part);
        if (!next.isOpen() && make && errno == ENOENT && (at.makeChild(part) || errno == EEXIST))
            next = at.openChild(part);
        const bool last = i + 1 == parts.size();
        if (next.isOpen() && (last ? !isPrivateFolder(next.fd()) : !isOwnEntry(next.fd()))) {
            errno = EPERM;
            return FolderHandle();
        }
        at = std::move(next);
    }
    return at;
}

FolderHandle stateRecords(bool make) {
    const FilePath state = xdgStateHome();
    if (state.empty()) {
        errno = ENOENT;
        return FolderHandle();
    }
    return reachBelow(openMaking(std::string(state.view()), make), {"zr", "renames"}, make);
}

FolderHandle runtimeRecords(bool make) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return reachBelow(FolderHandle::open(runtime), {"zr-renames"}, make);
    // Made as the runtime folder's stand-in: private, or not used at all.
    return reachBelow(FolderHandle::open("/tmp"), {"zr-runtime-" + std::to_string(::geteuid()), "zr-renames"}, make);
}

bool parseHex(std::string_view& text, uint64_t& out) {
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    if (error != std::errc() || stop == text.data() || stop == text.data() + text.size() || *stop != '-') return false;
    text.remove_prefix(size_t(stop - text.data()) + 1);
    return true;
}

} // namespace

FolderHandle recordFolderForWriting() {
    FolderHandle state = stateRecords(true);
    return state.isOpen() ? std::move(state) : runtimeRecords(true);
}

std::vector<FolderHandle> recordFolders() {
    std::vector<FolderHandle> out;
    if (FolderHandle state = stateRecords(false); state.isOpen()) out.push_back(std::move(state));
    if (FolderHandle runtime = runtimeRecords(false); runtime.isOpen()) out.push_back(std::move(runtime));
    return out;
}

std::string recordNamePrefix(uint64_t device, uint64_t inode) {
    char text[40];
    const auto end = std::to_chars(text, text + sizeof text, device, 16).ptr;
    *end = '-';
    const auto last = std::to_chars(end + 1, text + sizeof text, inode, 16).ptr;
    return std::string(text, last) + "-";
}

std::vector<FolderNumbers> recordedFolders() {
    std::vector<FolderNumbers> out;
    for (const FolderHandle& folder : recordFolders()) {
        std::vector<std::string> names;
        if (!folder.list(names)) continue;
        for (const std::string& name : names) {
            std::string_view rest = name;
            FolderNumbers numbers;
            if (parseHex(rest, numbers.first) && parseHex(rest, numbers.second)) out.push_back(numbers);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace zr
