#pragma once

#include "zr/file/file_path.h"
#include "zr/file/file_system_file_i.h"
#include "zr/file/file_system_file_system_i.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace zr::test {

// The whole content of an open file, read from where it stands.
inline std::string readAll(FileSystemFileI& file) {
    std::string out(file.size(), '\0');
    out.resize(file.read(out.data(), 1, out.size()));
    return out;
}

// Takes ownership of a freshly opened file; "<null>" when it did not open.
inline std::string readAll(FileSystemFileI* raw) {
    std::unique_ptr<FileSystemFileI> file(raw);
    return file ? readAll(*file) : "<null>";
}

// Every entry a full listing of `dir` yields, in order. A finished listing
// must have closed its handle.
inline std::vector<std::string> listing(FileSystemFileSystemI const& fs, char const* dir) {
    std::vector<std::string> names;
    void* handle = nullptr;
    FilePath entry;
    for (bool ok = fs.iteratorOpenHandle(&handle, FilePath(dir), entry); ok;
         ok = fs.iteratorNext(&handle, FilePath(dir), entry))
        names.emplace_back(entry.view());
    EXPECT_EQ(handle, nullptr);
    return names;
}

} // namespace zr::test
