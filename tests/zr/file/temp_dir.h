/*
 * Gives a test a folder of its own on disk and short helpers that take names relative to it. The
 * constructor makes the folder, the helpers reach into it through the stored path, and the
 * destructor removes it, so paths taken from it outlive it only as text.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zr::test {

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zrfile-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        path_ = made ? made : "";
    }
    ~TempDir() {
        std::error_code ignored;
        // Gives the owner full rights back first, since a test that took them from the folder
        // would make the removal fail.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::string const& path() const { return path_; }
    std::string operator/(std::string const& name) const { return path_ + "/" + name; }

    void write(std::string const& name, std::string const& content) const {
        std::filesystem::path full = path_ + "/" + name;
        // Creates missing folders in between, so a name like "a/b" works.
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
    }
    void mkdir(std::string const& name) const { std::filesystem::create_directories(path_ + "/" + name); }
    std::string read(std::string const& name) const {
        std::ifstream in(path_ + "/" + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string path_;
};

} // namespace zr::test
