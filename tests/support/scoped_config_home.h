#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zr::test {

// Points XDG_CONFIG_HOME at a fresh folder for the object's life, so that
// settings a test saves never land in the real home; restores the old value
// and removes the folder afterwards.
class ScopedConfigHome {
public:
    ScopedConfigHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-config-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) root = pattern;
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            hadOld = true;
            oldValue = old;
        }
        if (!root.empty()) setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    ~ScopedConfigHome() {
        if (hadOld) setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (!root.empty()) std::filesystem::remove_all(root);
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    const std::string& path() const { return root; }
    bool ok() const { return !root.empty(); }

private:
    std::string root;
    std::string oldValue;
    bool hadOld = false;
};

} // namespace zr::test
