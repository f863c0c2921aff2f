#pragma once

#include <string>

struct _XDisplay;

namespace orvane::e2e {

// A connection to the test's X server, to find the program's window from
// outside the program.
class WindowProbe {
public:
    WindowProbe();
    ~WindowProbe();
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

    bool isOpen() const { return display != nullptr; }
    // The title of the first mapped top-level window whose title starts with
    // `prefix`; empty when there is none.
    std::string titleStartingWith(const std::string& prefix);
    // Waits (bounded, 20 s) until such a window's title holds `part`.
    bool waitForTitle(const std::string& prefix, const std::string& part, std::string* seen = nullptr);

private:
    _XDisplay* display = nullptr;
};

// `text` holds `part`, ignoring ASCII case.
bool containsIgnoringCase(const std::string& text, const std::string& part);

} // namespace orvane::e2e
