#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct DBusMessage;

namespace detached {

// The desktop's light or dark preference, numbered as the desktop portal
// numbers it.
enum class ColorSchemePreference : uint8_t { None = 0, Dark = 1, Light = 2 };

// GTK's own preference: the variant GTK_THEME names (":dark", ":light"),
// else the first of the settings files that sets
// gtk-application-prefer-dark-theme in its [Settings] group. None when
// neither says.
ColorSchemePreference gtkColorScheme(const char* gtkTheme, const std::vector<std::string>& settingsFiles);
// The settings files GTK reads, the user's before the system's: gtk-4.0 and
// gtk-3.0 below XDG_CONFIG_HOME (~/.config), then below each folder of
// XDG_CONFIG_DIRS (/etc/xdg).
std::vector<std::string> gtkSettingsFiles();

// The portal's color-scheme value in a Read reply or a SettingChanged
// signal's value (variants inside variants are opened); false when the
// value is no such number.
bool parseColorSchemeValue(DBusMessage* message, int valueArgument, ColorSchemePreference& preference);

// Follows the desktop's colour scheme from a thread of its own: the desktop
// portal's org.freedesktop.appearance color-scheme, read at the start and
// taken again from each SettingChanged signal; where no portal answers, GTK's
// preference as it is at the start. Made and destroyed on one thread; the
// readers may run on any.
class DesktopColorScheme {
public:
    // onChange runs on the watching thread after each preference taken.
    explicit DesktopColorScheme(std::function<void()> onChange);
    ~DesktopColorScheme();
    DesktopColorScheme(const DesktopColorScheme&) = delete;
    DesktopColorScheme& operator=(const DesktopColorScheme&) = delete;

    // Waits (at most `limit`) for the first preference; false when none
    // came in that time.
    bool waitForFirst(std::chrono::milliseconds limit);
    // How many preferences were taken so far, 0 before the first.
    uint32_t generation() const { return state.load(std::memory_order_acquire) >> 8; }
    ColorSchemePreference current() const {
        return ColorSchemePreference(state.load(std::memory_order_acquire) & 0xFF);
    }

private:
    void watch();
    void publish(ColorSchemePreference preference);

    std::function<void()> onChange;
    // The generation above the low byte, the preference in it: one word, so
    // that a reader never sees one without the other.
    std::atomic<uint32_t> state{0};
    std::mutex mutex;
    std::condition_variable published;
    int stopFd = -1;
    std::thread thread;
};

} // namespace detached
