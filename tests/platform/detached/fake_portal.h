#pragma once

#include <mutex>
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
// is written down as "ShowItems [uri,...]" and answered at once.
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

private:
    void serve();
    void handle(DBusMessage* message);

    DBusConnection* bus = nullptr;
    DBusConnection* forger = nullptr;
    std::vector<std::string> forged;
    uint32_t response;
    std::vector<std::string> uris;
    bool answers;
    bool serving = false;
    int stopFd = -1;
    std::mutex mutex;
    std::vector<std::string> calls;
    int closes = 0;
    std::thread thread;
};

} // namespace detached::test
