#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct DBusConnection;
struct DBusMessage;

namespace detached::test {

// Serves org.freedesktop.portal.FileChooser on a bus from a thread of its
// own: every OpenFile or SaveFile call is written down as one line and
// answered with the scripted response code and URIs (or never answered).
// It also stands in for the file manager: each FileManager1.ShowItems call
// is written down as "ShowItems [uri,...]" and answered at once, and for the
// portal's Settings: Read of org.freedesktop.appearance color-scheme answers
// the scheme set (wrapped twice, as the portal does), or that it knows no
// such setting before one is set.
class FakePortal {
public:
    FakePortal(const std::string& busAddress, uint32_t response, std::vector<std::string> uris,
               bool answers = true);
    ~FakePortal();
    bool isServing() const { return serving; }
    // "METHOD title key=value ..." of each call so far, options in call order.
    std::vector<std::string> requests();
    // Calls of Request.Close so far.
    int closeCount();
    // Before each answer, another client of the bus sends a Response with
    // these URIs on the request's path, to everyone and to the caller.
    void forgeAnswers(std::vector<std::string> forgedUris);

    void setColorScheme(uint32_t scheme);
    // Broadcasts SettingChanged with the scheme from the portal's name, as
    // the portal does when the desktop changes it, after another client of
    // the bus sent the same change with `forged` to everyone and straight to
    // the last reader of the setting.
    void broadcastColorScheme(uint32_t scheme, std::optional<uint32_t> forged = std::nullopt);
    // Reads of the colour scheme so far.
    int colorSchemeReads();

private:
    struct Broadcast {
        uint32_t scheme;
        std::optional<uint32_t> forged;
    };
    void serve();
    void handle(DBusMessage* message);
    void answerRead(DBusMessage* message);
    void sendBroadcasts();

    DBusConnection* bus = nullptr;
    DBusConnection* forger = nullptr;
    std::vector<std::string> forged;
    uint32_t response;
    std::vector<std::string> uris;
    bool answers;
    bool serving = false;
    int stopFd = -1;
    int broadcastFd = -1;
    std::mutex mutex;
    std::vector<std::string> calls;
    int closes = 0;
    std::optional<uint32_t> colorScheme;
    int reads = 0;
    std::string lastReader;
    std::vector<Broadcast> broadcasts;
    std::thread thread;
};

} // namespace detached::test
