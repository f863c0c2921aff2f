#pragma once

#include <string>
#include <string_view>

namespace zr {

// Which entry a name holds: a removed entry's inode may be given to the
// next one made, and its birth time (where the file system keeps one)
// tells the two apart.
struct EntryIdentity {
    unsigned long long device = 0, inode = 0;
    bool born = false;
    unsigned long long birthSeconds = 0, birthNanos = 0;

    bool operator==(const EntryIdentity&) const = default;
    // The same device and inode, whatever the birth times say.
    bool sameNumbers(const EntryIdentity& other) const { return device == other.device && inode == other.inode; }
};

// Of the entry `name` in the open folder `folder` (a link as a link), or of
// the open file itself where `name` is empty; false with errno set.
bool identityAt(int folder, const char* name, EntryIdentity& out);
bool identityOf(int fd, EntryIdentity& out);

// "device inode" or "device inode seconds nanoseconds", in decimal; a time
// before 1970 is kept as its bits, so it comes back the same.
std::string identityText(const EntryIdentity& identity);
bool parseIdentity(std::string_view text, EntryIdentity& out);

} // namespace zr
