#pragma once

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

namespace zr::test {

// Points XDG_CONFIG_HOME at a fresh folder for the object's life, so that
// settings a test saves never land in the real home; restores the old value
// and removes the folder afterwards, or when the process ends early through
// quick_exit (as the program does when a device round will not stop).
class ScopedConfigHome {
public:
    ScopedConfigHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane-config-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            root = pattern;
            live().add(root);
        }
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            hadOld = true;
            oldValue = old;
        }
        if (!root.empty()) setenv("XDG_CONFIG_HOME", root.c_str(), 1);
    }
    ~ScopedConfigHome() {
        if (hadOld) setenv("XDG_CONFIG_HOME", oldValue.c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
        if (root.empty()) return;
        live().remove(root);
        std::filesystem::remove_all(root);
    }
    ScopedConfigHome(const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator=(const ScopedConfigHome&) = delete;

    const std::string& path() const { return root; }
    bool ok() const { return !root.empty(); }

private:
    // The folders alive in this process; the first one registers the quick
    // exit's clean-up.
    struct Live {
        std::mutex mutex;
        std::set<std::string> roots;
        void add(const std::string& path) {
            static const bool registered = at_quick_exit(&removeAll) == 0;
            (void)registered;
            const std::lock_guard<std::mutex> lock(mutex);
            roots.insert(path);
        }
        void remove(const std::string& path) {
            const std::lock_guard<std::mutex> lock(mutex);
            roots.erase(path);
        }
    };
    static Live& live() {
        static Live* folders = new Live; // outlives the exit handlers
        return *folders;
    }
    static void removeAll() {
        Live& l = live();
        const std::lock_guard<std::mutex> lock(l.mutex);
        std::error_code ignored;
        for (const std::string& path : l.roots) std::filesystem::remove_all(path, ignored);
        l.roots.clear();
    }

    std::string root;
    std::string oldValue;
    bool hadOld = false;
};

} // namespace zr::test
