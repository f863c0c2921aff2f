#include "portal_session.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace detached::test {

PortalSession::PortalSession(std::string binFolder) {
    char name[] = "/tmp/zr-bus-XXXXXX";
    if (mkdtemp(name) == nullptr) return;
    folder = name;
    bus = std::make_unique<SessionBus>(folder);
    if (!bus->isRunning()) return;
    if (binFolder.empty()) binFolder = folder + "/bin";
    std::error_code ec;
    std::filesystem::create_directories(binFolder, ec);
    // Only after the bus daemon was found.
    setenv("PATH", binFolder.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus->address().c_str(), 1);
}

PortalSession::~PortalSession() {
    fake.reset();
    bus.reset();
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
}

bool PortalSession::answerWith(uint32_t response, std::vector<std::string> uris) {
    fake.reset();
    if (!isRunning()) return false;
    fake = std::make_unique<FakePortal>(bus->address(), response, std::move(uris));
    return fake->isServing();
}

} // namespace detached::test
