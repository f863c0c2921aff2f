#pragma once

#include <chrono>
#include <string>

namespace zr::gui_driver {

// Tells whether anyone opened one file after the watch began. It follows
// the file, not its name, so a file watched before it is renamed into
// place counts only the readers of what it holds.
class OpenWatch {
public:
    OpenWatch() = default;
    ~OpenWatch() { clear(); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // Watches the file now at path; false when the system cannot.
    bool watch(const std::string& path);
    void clear();
    // Waits until the file was opened, it went away or the time is up;
    // true when someone opened it. At once when nothing is watched.
    bool waitForOpening(std::chrono::milliseconds limit);

private:
    // True once an event says the file was opened; `gone` when it can no
    // longer be.
    bool readEvents(bool& gone);

    int fd = -1;
    bool opened = false;
};

} // namespace zr::gui_driver
