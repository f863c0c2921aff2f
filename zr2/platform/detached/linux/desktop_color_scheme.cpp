/*
 * Keeps the desktop's light or dark preference up to date from a background thread. The thread
 * subscribes to the portal's change signal, sends a Read, then sleeps in poll on the bus socket
 * and a stop descriptor. Answers and signals are parsed and go through publish, which stores
 * preference and generation in one atomic word, wakes waitForFirst and calls onChange. GTK's
 * environment variable and settings files step in when the Read cannot be sent, fails or gets no
 * answer before the bus is lost.
 */
#include "detached/linux/desktop_color_scheme.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

#include "detached/linux/dbus_session.h"

namespace detached {

namespace {

constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kColorSchemeKey = "color-scheme";

// The result points into the argument's text, so it must not outlive it. The carriage return is
// dropped too, so files with CRLF line ends read the same.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A key file's boolean as GLib reads it.
ColorSchemePreference preferDarkValue(std::string_view value) {
    if (value == "true" || value == "1")
        return ColorSchemePreference::Dark;
    if (value == "false" || value == "0")
        return ColorSchemePreference::Light;
    return ColorSchemePreference::None;
}

// A file that cannot be opened yields no lines and so None. A value that is not a known boolean,
// such as "yes", is passed over and the search goes on.
ColorSchemePreference settingsFilePreference(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    bool inSettings = false;
    while (std::getline(file, line)) {
        const std::string_view text = trimmed(line);
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[') {
            inSettings = text == "[Settings]";
            continue;
        }
        const size_t equals = text.find('=');
        if (!inSettings || equals == std::string_view::npos ||
            trimmed(text.substr(0, equals)) != "gtk-application-prefer-dark-theme")
            continue;
        if (ColorSchemePreference preference = preferDarkValue(trimmed(text.substr(equals + 1)));
            preference != ColorSchemePreference::None)
            return preference;
    }
    return ColorSchemePreference::None;
}

// Takes what follows the last colon: "Adwaita:dark" gives Dark, while plain "Adwaita" gives None
// and leaves the decision to the settings files.
ColorSchemePreference themeVariant(const char* gtkTheme) {
    if (gtkTheme == nullptr)
        return ColorSchemePreference::None;
    const std::string_view theme = gtkTheme;
    const size_t colon = theme.rfind(':');
    if (colon == std::string_view::npos)
        return ColorSchemePreference::None;
    const std::string_view variant = theme.substr(colon + 1);
    if (variant == "dark")
        return ColorSchemePreference::Dark;
    return variant == "light" ? ColorSchemePreference::Light : ColorSchemePreference::None;
}

ColorSchemePreference gtkPreferenceOfProcess() {
    return gtkColorScheme(std::getenv("GTK_THEME"), gtkSettingsFiles());
}

std::string environmentOr(const char* name, const std::string& fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::string(value) : fallback;
}

// An error counts as the reply too, so that a missing portal leads watch to GTK's preference
// instead of an endless wait for an answer.
bool isReplyTo(DBusMessage* message, dbus_uint32_t serial) {
    const int type = dbus_message_get_type(message);
    return (type == DBUS_MESSAGE_TYPE_METHOD_RETURN || type == DBUS_MESSAGE_TYPE_ERROR) &&
           dbus_message_get_reply_serial(message) == serial;
}

// A change of the colour scheme the portal broadcast. One sent to us alone
// passed no match rule, so it may come from anyone.
bool isColorSchemeChange(DBusMessage* message) {
    if (!dbus_message_is_signal(message, kSettingsInterface, "SettingChanged") ||
        dbus_message_get_destination(message) != nullptr)
        return false;
    const char* nameSpace = nullptr;
    const char* key = nullptr;
    DBusMessageIter args;
    if (!dbus_message_iter_init(message, &args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return false;
    // The type is checked before each read because get_basic writes a string pointer into the
    // variable. The strings belong to the message and are used only while it lives.
    dbus_message_iter_get_basic(&args, &nameSpace);
    if (!dbus_message_iter_next(&args) || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
        return false;
    dbus_message_iter_get_basic(&args, &key);
    return std::strcmp(nameSpace, kAppearance) == 0 && std::strcmp(key, kColorSchemeKey) == 0;
}

// Asks the portal for the setting without waiting for the answer; 0 when
// the call could not be sent.
dbus_uint32_t sendRead(DBusConnection* bus) {
    OwnedMessage call{dbus_message_new_method_call(kPortalName, kPortalPath, kSettingsInterface, "Read")};
    if (call.message == nullptr)
        return 0;
    const char* nameSpace = kAppearance;
    const char* key = kColorSchemeKey;
    dbus_message_append_args(call.message, DBUS_TYPE_STRING, &nameSpace, DBUS_TYPE_STRING, &key, DBUS_TYPE_INVALID);
    // D-Bus serials are never 0, which frees that value to mean failure.
    dbus_uint32_t serial = 0;
    if (!dbus_connection_send(bus, call.message, &serial))
        return 0;
    dbus_connection_flush(bus);
    return serial;
}

} // namespace

ColorSchemePreference gtkColorScheme(const char* gtkTheme, const std::vector<std::string>& settingsFiles) {
    if (ColorSchemePreference variant = themeVariant(gtkTheme); variant != ColorSchemePreference::None)
        return variant;
    for (const std::string& path : settingsFiles)
        if (ColorSchemePreference preference = settingsFilePreference(path); preference != ColorSchemePreference::None)
            return preference;
    return ColorSchemePreference::None;
}

std::vector<std::string> gtkSettingsFiles() {
    const char* home = std::getenv("HOME");
    // With neither XDG_CONFIG_HOME nor HOME set this entry is empty and is skipped below, rather
    // than turning into a path at the file system's root.
    std::vector<std::string> folders{environmentOr("XDG_CONFIG_HOME", home ? std::string(home) + "/.config" : "")};
    const std::string systemFolders = environmentOr("XDG_CONFIG_DIRS", "/etc/xdg");
    // Splits at the colons. For "/a:/b" (size 5) the first part ends at 2 and the next starts at
    // 3; no colon follows, so min turns npos into 5, and start becomes 6 and ends the loop. Empty
    // parts are dropped later.
    for (size_t start = 0; start <= systemFolders.size();) {
        const size_t end = std::min(systemFolders.find(':', start), systemFolders.size());
        folders.push_back(systemFolders.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::string> files;
    for (const std::string& folder : folders) {
        if (folder.empty())
            continue;
        // The first file that answers wins in gtkColorScheme, so within a folder the 3.0 file
        // outranks the 4.0 one.
        files.push_back(folder + "/gtk-3.0/settings.ini");
        files.push_back(folder + "/gtk-4.0/settings.ini");
    }
    return files;
}

// valueArgument counts from 0: the Read reply has its value at 0, the signal at 2, behind
// namespace and key. On false, preference is left untouched; an error reply ends there as well,
// since it carries no number.
bool parseColorSchemeValue(DBusMessage* message, int valueArgument, ColorSchemePreference& preference) {
    DBusMessageIter value;
    if (message == nullptr || !dbus_message_iter_init(message, &value))
        return false;
    for (int i = 0; i < valueArgument; ++i)
        if (!dbus_message_iter_next(&value))
            return false;
    // The portal's Read wraps the value in one variant more than its signal.
    while (dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_VARIANT) {
        DBusMessageIter inner;
        dbus_message_iter_recurse(&value, &inner);
        value = inner;
    }
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_UINT32)
        return false;
    dbus_uint32_t number = 0;
    dbus_message_iter_get_basic(&value, &number);
    // Numbers the portal may add later count as no preference.
    preference = number == 1 ? ColorSchemePreference::Dark
                 : number == 2 ? ColorSchemePreference::Light
                               : ColorSchemePreference::None;
    return true;
}

DesktopColorScheme::DesktopColorScheme(std::function<void()> onChange)
    : onChange(std::move(onChange)), stopFd(eventfd(0, EFD_CLOEXEC)) {
    // Started in the body, when the members watch uses are all in place.
    thread = std::thread([this] { watch(); });
}

DesktopColorScheme::~DesktopColorScheme() {
    const uint64_t one = 1;
    // Nobody reads the eventfd, so it stays readable and the thread sees the stop even if it
    // reaches poll later. The join comes before the close, so that poll never waits on a closed
    // descriptor.
    const ssize_t written = write(stopFd, &one, sizeof(one));
    (void)written;
    thread.join();
    close(stopFd);
}

bool DesktopColorScheme::waitForFirst(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    // The generation is tested before sleeping, so a preference published before this call returns
    // at once.
    return published.wait_for(lock, limit, [this] { return generation() > 0; });
}

void DesktopColorScheme::publish(ColorSchemePreference preference) {
    {
        std::lock_guard lock(mutex);
        // Generation 2 with Dark is stored as 2 * 256 + 1 = 513, which reads back as 513 >> 8 = 2
        // and 513 & 0xFF = 1. The lock keeps the store from falling between a waiter's test and
        // its sleep, which would lose the wakeup. Only the watching thread stores, so adding 1 to
        // a loaded value is enough.
        state.store((generation() + 1) << 8 | uint32_t(preference), std::memory_order_release);
    }
    published.notify_all();
    // Called with the mutex released, so the callback may use the object's readers.
    if (onChange)
        onChange();
}

void DesktopColorScheme::watch() {
    SessionConnection connection;
    DBusConnection* bus = connection.bus;
    if (bus != nullptr) {
        // The bus passes on only the broadcasts of the portal name's owner.
        // Not waited for: the bus takes the rule before the Read behind it,
        // so no change after the answer can be missed.
        const std::string rule = std::string("type='signal',sender='") + kPortalName + "',path='" + kPortalPath +
                                 "',interface='" + kSettingsInterface + "',member='SettingChanged',arg0='" +
                                 kAppearance + "',arg1='" + kColorSchemeKey + "'";
        dbus_bus_add_match(bus, rule.c_str(), nullptr);
    }
    // Without a portal to ask, GTK's preference as it stands.
    const dbus_uint32_t readSerial = bus != nullptr ? sendRead(bus) : 0;
    if (readSerial == 0) {
        publish(gtkPreferenceOfProcess());
        return;
    }
    int busFd = -1;
    dbus_connection_get_unix_fd(bus, &busFd);
    for (;;) {
        dbus_connection_read_write(bus, 0);
        // The queue must be emptied before poll, which sees only bytes on the socket and not
        // messages libdbus has already taken in.
        while (DBusMessage* message = dbus_connection_pop_message(bus)) {
            OwnedMessage owned{message};
            ColorSchemePreference preference = ColorSchemePreference::None;
            if (isReplyTo(message, readSerial))
                publish(parseColorSchemeValue(message, 0, preference) ? preference : gtkPreferenceOfProcess());
            else if (isColorSchemeChange(message) && parseColorSchemeValue(message, 2, preference))
                publish(preference);
        }
        if (!dbus_connection_get_is_connected(bus))
            break;
        // Built anew each round, so revents is 0 when a signal interrupts poll and the loop simply
        // goes round again.
        pollfd fds[2] = {{busFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if ((::poll(fds, 2, -1) < 0 && errno != EINTR) || (fds[1].revents & POLLIN))
            return;
    }
    // The bus went away before any answer. Publishing here spares waitForFirst its full wait; a
    // stop returns above and publishes nothing.
    if (generation() == 0)
        publish(gtkPreferenceOfProcess());
}

} // namespace detached
