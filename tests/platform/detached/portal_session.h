#pragma once

#include "fake_portal.h"
#include "saved_environment.h"
#include "session_bus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace detached::test {

// What file dialog tests run against: a private session bus in a short
// folder of its own (the socket path has a length limit), found through the
// environment, and a PATH of one empty folder, so no zenity can answer. A
// fake portal is put on the bus on demand. The environment is put back when
// it goes.
class PortalSession {
public:
    // binFolder: the folder PATH names; empty for one inside the bus folder.
    explicit PortalSession(std::string binFolder = {});
    ~PortalSession();
    PortalSession(const PortalSession&) = delete;
    PortalSession& operator=(const PortalSession&) = delete;

    bool isRunning() const { return bus != nullptr && bus->isRunning(); }
    // A portal that answers the next dialogs with the response code and
    // URIs; false when it does not serve.
    bool answerWith(uint32_t response, std::vector<std::string> uris);
    // No portal on the bus any more.
    void dropPortal() { fake.reset(); }
    FakePortal* portal() const { return fake.get(); }

private:
    SavedEnvironment saved{"PATH", "DBUS_SESSION_BUS_ADDRESS"};
    std::string folder;
    std::unique_ptr<SessionBus> bus;
    std::unique_ptr<FakePortal> fake;
};

} // namespace detached::test
