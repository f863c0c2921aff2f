#pragma once

#include "file_size_limit.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zr::test {

// Checks that a save over a user's file keeps that file what it was, on
// the real disk: a link stays a link and its target gets the bytes, the
// permission bits stay, files of the user's beside it (with the names a
// save might pick for its own file) are left alone, and a save onto a full
// disk fails with the old file whole and nothing left behind.
struct SavedFileCase {
    // The saved file's name, and what it holds before the save; the save
    // must write other bytes than these.
    std::string fileName;
    std::string oldContent;
    // Saves to the path; true when it reports success.
    std::function<bool(const std::string& path)> save;
    // Names beside the file the check fills with the user's own bytes.
    std::vector<std::string> neighbours;
};

namespace saved_file_detail {

inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeAll(const std::string& path, const std::string& bytes, mode_t mode) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(path.c_str(), mode);
}

inline mode_t modeOf(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
}

inline std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// A fresh folder of its own, removed with what it holds.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "saved-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        path = made != nullptr ? made : "";
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

} // namespace saved_file_detail

inline void expectSaveKeepsTheUsersFile(const SavedFileCase& c) {
    using namespace saved_file_detail;
    for (mode_t mode : {mode_t(0644), mode_t(0600), mode_t(0664)}) {
        SCOPED_TRACE(testing::Message() << "a regular file of mode " << std::oct << mode);
        Folder dir;
        const std::string path = dir / c.fileName;
        writeAll(path, c.oldContent, mode);
        for (const std::string& name : c.neighbours) writeAll(dir / name, "the user's own " + name, 0644);
        const std::set<std::string> before = namesIn(dir.path);
        ASSERT_TRUE(c.save(path));
        EXPECT_NE(readAll(path), c.oldContent) << "nothing was saved";
        EXPECT_EQ(modeOf(path), mode) << std::oct << modeOf(path);
        for (const std::string& name : c.neighbours) EXPECT_EQ(readAll(dir / name), "the user's own " + name);
        EXPECT_EQ(namesIn(dir.path), before);
    }
    {
        SCOPED_TRACE("a link into another folder");
        Folder home, elsewhere;
        const std::string real = elsewhere / c.fileName;
        const std::string link = home / c.fileName;
        writeAll(real, c.oldContent, 0644);
        std::filesystem::create_symlink(real, link);
        ASSERT_TRUE(c.save(link));
        ASSERT_TRUE(std::filesystem::is_symlink(link)) << "the link was replaced by a file";
        EXPECT_EQ(std::filesystem::read_symlink(link).string(), real);
        EXPECT_NE(readAll(real), c.oldContent) << "the link's target got nothing";
        EXPECT_EQ(modeOf(real), mode_t(0644));
        EXPECT_EQ(namesIn(home.path), std::set<std::string>{c.fileName});
        EXPECT_EQ(namesIn(elsewhere.path), std::set<std::string>{c.fileName});
    }
    {
        SCOPED_TRACE("a disk that is full");
        Folder dir;
        const std::string path = dir / c.fileName;
        writeAll(path, c.oldContent, 0600);
        // Eight bytes in, every write fails.
        const int code = runWithFileSizeLimit(8, [&] { return c.save(path) ? 1 : 0; });
        EXPECT_EQ(code, 0) << "the save reported success, or the child did not exit";
        EXPECT_EQ(readAll(path), c.oldContent);
        EXPECT_EQ(modeOf(path), mode_t(0600));
        EXPECT_EQ(namesIn(dir.path), std::set<std::string>{c.fileName});
    }
}

} // namespace zr::test
