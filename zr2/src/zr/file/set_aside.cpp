#include "zr/file/set_aside.h"

#include "zr/file/virtual_file_system.h"

namespace zr {

namespace {

constexpr int kLastNumber = 999;

} // namespace

bool setFileAside(std::string_view path, std::string_view suffix, std::string* aside) {
    VirtualFileSystem& vfs = VirtualFileSystem::instance();
    const std::string base = std::string(path) + std::string(suffix);
    for (int n = 1; n <= kLastNumber; ++n) {
        const std::string candidate = n == 1 ? base : base + std::to_string(n);
        // The rename refuses a taken name at the moment it runs; only a
        // name that is taken is worth trying past.
        if (vfs.rename(path, candidate, false)) {
            if (aside != nullptr) *aside = candidate;
            return true;
        }
        EntryStatus taken;
        if (!vfs.getEntryStatus(candidate, false, taken)) return false;
    }
    return false;
}

} // namespace zr
