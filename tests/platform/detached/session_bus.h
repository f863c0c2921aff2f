#pragma once

#include <memory>
#include <string>

#include "child_process.h"

namespace detached::test {

// A private D-Bus session bus of this test: dbus-daemon with a minimal
// configuration (no service activation), stopped by its pid at the end.
class SessionBus {
public:
    explicit SessionBus(const std::string& folder);
    bool isRunning() const { return !busAddress.empty(); }
    const std::string& address() const { return busAddress; }

private:
    std::unique_ptr<ChildProcess> daemon;
    std::string busAddress;
};

} // namespace detached::test
