#include "window_probe.h"

#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace orvane::e2e {

namespace {

std::string utf8Title(Display* display, Window window) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    if (XGetWindowProperty(display, window, name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 8)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data != nullptr) XFree(data);
    return title;
}

} // namespace

WindowProbe::WindowProbe() { display = XOpenDisplay(detached::test::XServer::shared().display()); }

WindowProbe::~WindowProbe() {
    if (display != nullptr) XCloseDisplay(display);
}

std::string WindowProbe::titleStartingWith(const std::string& prefix) {
    if (display == nullptr) return {};
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::string found;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) return found;
    for (unsigned int i = 0; i < count && found.empty(); ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        const std::string title = utf8Title(display, children[i]);
        if (title.rfind(prefix, 0) == 0) found = title;
    }
    if (children != nullptr) XFree(children);
    return found;
}

bool WindowProbe::waitForTitle(const std::string& prefix, const std::string& part, std::string* seen) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string title;
    while (std::chrono::steady_clock::now() < limit) {
        title = titleStartingWith(prefix);
        if (!title.empty() && containsIgnoringCase(title, part)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (seen != nullptr) *seen = title;
    return !title.empty() && containsIgnoringCase(title, part);
}

bool containsIgnoringCase(const std::string& text, const std::string& part) {
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return s;
    };
    return lower(text).find(lower(part)) != std::string::npos;
}

} // namespace orvane::e2e
