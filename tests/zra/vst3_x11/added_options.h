#pragma once

#include <cstdlib>
#include <string>

namespace zra::test {

// Adds settings to a colon-separated list of options in the environment
// for the children started while it lives (later settings of a sanitizer's
// options override earlier ones).
class AddedOptions {
public:
    AddedOptions(const char* name, const std::string& options) : name(name) {
        const char* was = std::getenv(name);
        had = was != nullptr;
        if (had) saved = was;
        setenv(name, (saved + (saved.empty() ? "" : ":") + options).c_str(), 1);
    }
    ~AddedOptions() {
        if (had)
            setenv(name, saved.c_str(), 1);
        else
            unsetenv(name);
    }
    AddedOptions(const AddedOptions&) = delete;
    AddedOptions& operator=(const AddedOptions&) = delete;

private:
    const char* name;
    std::string saved;
    bool had = false;
};

} // namespace zra::test
