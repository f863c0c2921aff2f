#include "zr/file/rename_records.h"

#include "zr/file/move_note.h"
#include "zr/file/xdg_directories.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zr {

namespace {

// Why a folder on the way cannot hold records; null where it can.
const char* unfitness(int fd, bool last) {
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) return "no folder";
    if (info.st_uid != ::geteuid()) return "another user's folder";
    if (last && (info.st_mode & 077) != 0) return "a folder others may enter";
    return nullptr;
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
// Where the records folder is reached from, and the folders below it.
struct RecordsWay {
    std::string base;
    std::vector<std::string> parts;
    bool makeBase = false;

    std::string path() const {
        std::string out = base;
        for (const std::string& part : parts) out += "/" + part;
        return out;
    }
};

// `parts` below `base`, one folder at a time and never through a link,
// each made where missing; every one this user's own, the last private.
// Where one is not, `why` says so, the folder named.
FolderHandle reachBelow(const RecordsWay& way, bool make, std::string* why) {
    FolderHandle at = openMaking(way.base, make && way.makeBase);
    std::string path = way.base;
    const auto fail = [&](const std::string& words) {
        if (why != nullptr) *why = path + ": " + words;
        return FolderHandle();
    };
    if (!at.isOpen()) return fail(std::strerror(errno));
    for (size_t i = 0; i < way.parts.size(); ++i) {
        const std::string& part = way.parts[i];
        path += "/" + part;
        FolderHandle next = at.openChild(part);
        if (!next.isOpen() && make && errno == ENOENT && (at.makeChild(part) || errno == EEXIST))
            next = at.openChild(part);
        if (!next.isOpen()) return fail(std::strerror(errno));
        if (const char* unfit = unfitness(next.fd(), i + 1 == way.parts.size())) {
            FolderHandle refused = fail(unfit);
            errno = EPERM;
            return refused;
        }
        at = std::move(next);
    }
    return at;
}

bool stateWay(RecordsWay& out) {
    const FilePath state = xdgStateHome();
    if (state.empty()) return false;
    out = RecordsWay{std::string(state.view()), {"zr", "renames"}, true};
    return true;
}

RecordsWay runtimeWay() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return RecordsWay{runtime, {"zr-renames"}};
    // Made as the runtime folder's stand-in: private, or not used at all.
    return RecordsWay{"/tmp", {"zr-runtime-" + std::to_string(::geteuid()), "zr-renames"}};
}

FolderHandle stateRecords(bool make) {
    RecordsWay way;
    if (!stateWay(way)) {
        errno = ENOENT;
        return FolderHandle();
    }
    return reachBelow(way, make, nullptr);
}

FolderHandle runtimeRecords(bool make) {
    return reachBelow(runtimeWay(), make, nullptr);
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

std::vector<RecordFolderChoice> recordFoldersForWriting() {
    std::vector<RecordFolderChoice> out;
    RecordsWay state;
    std::vector<RecordsWay> ways;
    if (stateWay(state)) ways.push_back(std::move(state));
    ways.push_back(runtimeWay());
    for (const RecordsWay& way : ways) {
        RecordFolderChoice choice{way.path(), {}, {}};
        choice.folder = reachBelow(way, true, &choice.why);
        out.push_back(std::move(choice));
    }
    return out;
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
            if (parseHex(rest, numbers.first) && parseHex(rest, numbers.second) &&
                !forgetRecordOfGoneFolder(folder.fd(), name))
                out.push_back(numbers);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

} // namespace zr
