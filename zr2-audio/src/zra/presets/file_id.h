#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zra {

// A preset file as the system tells it from every other: its inode number,
// and when that inode was made. A number alone is not enough, since a file
// made after another one was deleted is often given the number that one
// had. The birth time has the grain of the file system's clock (often
// several milliseconds): a file deleted and made again within one of its
// ticks under the same number is the same file here. 0 stands for what is
// not known (a file system without either).
struct FileId {
    uint64_t number = 0;
    uint64_t born = 0;  // nanoseconds of the system clock

    bool known() const { return number != 0; }
    bool operator==(const FileId&) const = default;
    // Whether the two are one file as far as both are known: of a file
    // system without birth times, the numbers decide.
    bool sameFile(const FileId& other) const;
    // Whether this file was made after `other`, as far as both tell.
    bool bornAfter(const FileId& other) const;
};

// Whether the birth times of the file system of the file open as `fd` (or
// at the path) tell its files apart. An overlay's do not: a file of its
// lower layer gets a new one each time it is copied up (a rename, a change
// of its bits), under the number it had. There the numbers alone decide.
bool birthsTellFiles(int fd);
bool birthsTellFiles(const std::string& path);
// The entry at the path itself (a link is not what it names); none when
// nothing is there. No birth time where births do not tell files apart.
FileId fileIdOf(const std::string& path);
// The same of the entry `name` in the folder open as `folder` (a scan asks
// every file of a folder so, without walking the path again each time),
// with its birth time as the system gives it: the caller asks the folder
// birthsTellFiles once.
FileId fileIdAt(int folder, const char* name);
// "<number>" or "<number>-<born>" in lower-case hex; empty for none.
std::string fileIdText(const FileId& id);
// The text fileIdText writes; none for anything else.
FileId fileIdFromText(std::string_view text);

} // namespace zra
