// Feeds arbitrary path lists and names to the planning of pasted or dropped
// file transfers and to the unique-name search, checking that no plan ever
// reaches outside the target folder or puts a folder into itself.

#include "file_browser/file_transfer_plan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

// Three paths in four exist, picked by a hash of the text, so that clashes
// are common but a search for a free "copy N" name ends after a few tries,
// as on a real disk; the first byte of the name says file or folder, so
// that folder checks are reached.
uint32_t hashOf(std::string_view text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    return h;
}

bool taken(const zr::FilePath& path) {
    return (hashOf(path.view()) & 3) != 0;
}

zr::FileInfo lookup(const zr::FilePath& path) {
    zr::FileInfo info;
    if (!taken(path)) return info;
    const std::string_view name = path.getFileNameView();
    info.type = !name.empty() && (name[0] & 1) != 0 ? zr::FileInfo::Directory : zr::FileInfo::File;
    return info;
}

void checkDirectChild(const zr::FilePath& target, const zr::FilePath& path) {
    check(target.containsChild(path));
    const std::string_view name = path.getFileNameView();
    check(!name.empty() && name != "." && name != "..");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1) return 0;
    const bool move = (data[0] & 1) != 0, overwrite = (data[0] & 2) != 0;
    const std::string_view text(reinterpret_cast<char const*>(data + 1), size - 1);
    const zr::FilePath target("/home/user/target");
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        zr::TransferPlan plan;
        if (zr::planTransfer(target, line, move, overwrite, &lookup, plan)) {
            checkDirectChild(target, plan.destination);
            if (plan.info.type == zr::FileInfo::Directory) check(!plan.source.containsPath(target));
            // Only a move with overwrite may land on an existing entry.
            if (!(move && overwrite)) check(!taken(plan.destination));
        }
        const zr::FilePath unique = zr::uniqueChildPathIn(target, line, &taken);
        if (!unique.empty()) {
            checkDirectChild(target, unique);
            check(!taken(unique));
        }
        start = end + 1;
    }
    return 0;
}
