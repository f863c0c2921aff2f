/*
 * Gets a file's inode number and birth time from statx, and turns the pair into text and back.
 * Lookups by path and by folder share fileIdAt; the path form then also clears a birth time that
 * the file system does not keep steady.
 */
#include "zra/presets/file_id.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace zra {

namespace {

constexpr long kOverlayMagic = 0x794c7630;

// Up to 16 hex digits; false for anything else.
bool hexNumber(std::string_view text, uint64_t& out) {
    // 16 hex digits are exactly 64 bits, so the sum below cannot overflow.
    if (text.empty() || text.size() > 16) return false;
    uint64_t number = 0;
    for (char c : text) {
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        number = number * 16 + uint64_t(digit);
    }
    out = number;
    return true;
}

} // namespace

bool FileId::sameFile(const FileId& other) const {
    // An unknown birth matches any, so this does not chain: number 5 without a birth is the same
    // file as 5 born at 1 and as 5 born at 2, which differ from each other.
    return number == other.number && (born == 0 || other.born == 0 || born == other.born);
}

bool FileId::bornAfter(const FileId& other) const {
    return born != 0 && other.born != 0 && born > other.born;
}

bool birthsTellFiles(int fd) {
    struct statfs info {};
    // When the file system cannot be asked, its births count as good.
    return ::fstatfs(fd, &info) != 0 || info.f_type != kOverlayMagic;
}

bool birthsTellFiles(const std::string& path) {
    struct statfs info {};
    return ::statfs(path.c_str(), &info) != 0 || info.f_type != kOverlayMagic;
}

FileId fileIdOf(const std::string& path) {
    FileId id = fileIdAt(AT_FDCWD, path.c_str());
    if (id.born != 0 && !birthsTellFiles(path)) id.born = 0;
    return id;
}

FileId fileIdAt(int folder, const char* name) {
    struct statx sx {};
    if (::statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &sx) != 0) return {};
    FileId id;
    // stx_mask tells which fields the file system really filled in.
    id.number = (sx.stx_mask & STATX_INO) != 0 ? uint64_t(sx.stx_ino) : 0;
    if (id.number != 0 && (sx.stx_mask & STATX_BTIME) != 0)
        id.born = uint64_t(sx.stx_btime.tv_sec) * 1000000000u + sx.stx_btime.tv_nsec;
    return id;
}

std::string fileIdText(const FileId& id) {
    if (!id.known()) return {};
    // The longest text is 16 digits, a dash, 16 digits and the closing zero, 34 bytes.
    char text[40];
    if (id.born == 0) std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(id.number));
    else
        std::snprintf(text, sizeof text, "%llx-%llx", static_cast<unsigned long long>(id.number),
                      static_cast<unsigned long long>(id.born));
    return text;
}

FileId fileIdFromText(std::string_view text) {
    const size_t dash = text.find('-');
    FileId id;
    // Without a dash substr takes the whole text. "1f" gives number 31 with no birth; "1f-" is
    // refused for its empty second half.
    if (!hexNumber(text.substr(0, dash), id.number) || id.number == 0) return {};
    if (dash != std::string_view::npos && !hexNumber(text.substr(dash + 1), id.born)) return {};
    return id;
}

} // namespace zra
