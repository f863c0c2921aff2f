#include "zr/file/set_aside.h"

#include "zr/file/directory_iterator.h"
#include "zr/file/file.h"
#include "zr/file/file_info.h"
#include "zr/file/file_path.h"
#include "zr/file/regular_file_read.h"
#include "zr/file/virtual_file_system.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

namespace zr {

namespace {

// Names another program takes while this one looks (a second copy setting
// the same file aside): past that many, something else is amiss.
constexpr int kRaceAttempts = 64;
constexpr size_t kCompareChunk = 64 * 1024;
// Larger files (none of this program's) are kept anew each time: reading
// two of them through to tell would stall the start that meets one.
constexpr uint64_t kLargestCompared = kMaxWholeFileBytes;

std::string nameWithNumber(const std::string& base, int n) {
    return n == 1 ? base : base + std::to_string(n);
}

// The number of a set-aside name of `leaf` ("x.bad" 1, "x.bad7" 7), or 0
// for any other name.
int numberOf(std::string_view name, std::string_view leaf) {
    if (!name.starts_with(leaf)) return 0;
    name.remove_prefix(leaf.size());
    if (name.empty()) return 1;
    if (name.size() > 9 || name.front() == '0') return 0;
    int n = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), n);
    return error == std::errc() && end == name.data() + name.size() && n >= 2 ? n : 0;
}

// The set-aside names of `base` in its folder now, by number.
std::map<int, std::string> takenNames(const std::string& base) {
    const FilePath at(base);
    const std::string_view leaf = at.getFileNameView();
    const std::string_view parent = at.getParent();
    const std::string folder = parent.empty() ? std::string(".") : std::string(parent);
    std::map<int, std::string> taken;
    for (DirectoryIterator it{FilePath(folder)}; it; ++it)
        if (const int n = numberOf(it->getFileNameView(), leaf); n > 0)
            taken.emplace(n, nameWithNumber(base, n));
    return taken;
}

bool sameBytes(const std::string& a, const std::string& b) {
    File x, y;
    if (!x.openRead(FilePath(a)) || !y.openRead(FilePath(b))) return false;
    const uint64_t size = x.size();
    if (y.size() != size) return false;
    std::vector<char> one(kCompareChunk), other(kCompareChunk);
    for (uint64_t done = 0; done < size;) {
        const size_t want = size_t(std::min<uint64_t>(one.size(), size - done));
        if (x.read(one.data(), 1, want) != want || y.read(other.data(), 1, want) != want ||
            !std::equal(one.begin(), one.begin() + ptrdiff_t(want), other.begin()))
            return false;
        done += want;
    }
    return true;
}

// A regular file of that size under the name itself, not through a link.
bool isFileOfSize(const VirtualFileSystem& vfs, const std::string& path, uint64_t size) {
    EntryStatus status;
    return vfs.getEntryStatus(path, false, status) && status.kind == EntryStatus::File && status.size == size;
}

// The earlier copy among `taken` that holds the bytes `made` holds; empty
// where none does.
std::string earlierCopyOf(const VirtualFileSystem& vfs, const std::string& made,
                          const std::map<int, std::string>& taken) {
    EntryStatus status;
    if (!vfs.getEntryStatus(made, false, status) || status.kind != EntryStatus::File ||
        status.size > kLargestCompared)
        return {};
    for (const auto& [n, name] : taken)
        if (isFileOfSize(vfs, name, status.size) && sameBytes(name, made)) return name;
    return {};
}

} // namespace

bool setFileAside(std::string_view path, std::string_view suffix, std::string* aside, bool* before) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    const std::string base = std::string(path) + std::string(suffix);
    const std::map<int, std::string> taken = takenNames(base);
    std::string made;
    // Past the names the folder listed, each number is tried in turn: the
    // rename refuses a taken name at the moment it runs, and only a name
    // that is taken is worth trying past.
    for (int n = 1, raced = 0;; ++n) {
        if (taken.contains(n)) continue;
        const std::string candidate = nameWithNumber(base, n);
        if (vfs.rename(path, candidate, false)) {
            made = candidate;
            break;
        }
        EntryStatus status;
        if (!vfs.getEntryStatus(candidate, false, status) || ++raced == kRaceAttempts) return false;
    }
    // Compared once moved, when no other program writes under the name:
    // the file in place may have been replaced meanwhile.
    const std::string earlier = earlierCopyOf(vfs, made, taken);
    const bool kept = !earlier.empty() && vfs.deleteFile(made);
    if (aside != nullptr) *aside = kept ? earlier : made;
    if (before != nullptr) *before = kept;
    return true;
}

} // namespace zr
