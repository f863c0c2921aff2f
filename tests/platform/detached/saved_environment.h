/*
 * Guards environment variables for one scope: the constructor copies their current values and the
 * destructor writes them back from the same list.
 */
#pragma once

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace detached::test {

// Remembers environment variables and puts them back as they were, set or
// unset, when it goes.
class SavedEnvironment {
public:
    SavedEnvironment(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const char* old = std::getenv(name);
            saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        }
    }
    ~SavedEnvironment() {
        for (const auto& [name, value] : saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;

private:
    // The names are kept as pointers, so the strings must outlive this object. An empty optional
    // stands for unset, which is not the same as set to "".
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
};

} // namespace detached::test
