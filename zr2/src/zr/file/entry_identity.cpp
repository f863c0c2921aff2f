/*
 * Reads the device, inode and birth time of an entry with statx, and converts them to text and
 * back for later comparison.
 */
#include "zr/file/entry_identity.h"

#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace zr {

namespace {

bool identityFrom(int folder, const char* name, int flags, EntryIdentity& out) {
    struct statx info {};
    if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) != 0) return false;
    out = EntryIdentity{makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino,
                        (info.stx_mask & STATX_BTIME) != 0};
    // statx clears this mask bit where it has no birth time to give; the birth fields then stay 0.
    if (out.born) {
        out.birthSeconds = static_cast<unsigned long long>(info.stx_btime.tv_sec);
        out.birthNanos = info.stx_btime.tv_nsec;
    }
    return true;
}

} // namespace

bool identityAt(int folder, const char* name, EntryIdentity& out) {
    return identityFrom(folder, name, 0, out);
}

bool identityOf(int fd, EntryIdentity& out) {
    // With AT_EMPTY_PATH and an empty name, statx describes the descriptor itself.
    return identityFrom(fd, "", AT_EMPTY_PATH, out);
}

std::string identityText(const EntryIdentity& identity) {
    std::string text = std::to_string(identity.device) + " " + std::to_string(identity.inode);
    if (identity.born) text += " " + std::to_string(identity.birthSeconds) + " " + std::to_string(identity.birthNanos);
    return text;
}

// "5 7" gives device 5 and inode 7 with born false. "5 7 9" fails on its count of three, and "5 7
// " fails because no number follows the last space. out is written only on success.
bool parseIdentity(std::string_view text, EntryIdentity& out) {
    unsigned long long numbers[4];
    size_t count = 0;
    while (count < 4) {
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, numbers[count]);
        if (error != std::errc() || stop == text.data()) return false;
        ++count;
        if (stop == end) break;
        if (*stop != ' ' || count == 4) return false;
        text.remove_prefix(size_t(stop - text.data()) + 1);
    }
    if (count != 2 && count != 4) return false;
    out = EntryIdentity{numbers[0], numbers[1], count == 4, count == 4 ? numbers[2] : 0, count == 4 ? numbers[3] : 0};
    return true;
}

} // namespace zr
