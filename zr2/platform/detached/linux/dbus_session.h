#pragma once

#include <string>

struct DBusConnection;
struct DBusMessage;

namespace detached {

// The desktop portal's bus name and object, which all its interfaces share.
inline constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
inline constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";

// The session bus's address: DBUS_SESSION_BUS_ADDRESS, else the bus socket in
// XDG_RUNTIME_DIR; empty when there is neither.
std::string sessionBusAddress();

// A private connection to the session bus, registered, that does not end the
// process when the bus goes away; closed and dropped with the object. Null
// when there is no bus or it refuses us.
struct SessionConnection {
    SessionConnection();
    ~SessionConnection();
    SessionConnection(const SessionConnection&) = delete;
    SessionConnection& operator=(const SessionConnection&) = delete;

    DBusConnection* bus = nullptr;
};

// Drops its message.
struct OwnedMessage {
    explicit OwnedMessage(DBusMessage* message = nullptr) : message(message) {}
    ~OwnedMessage();
    OwnedMessage(const OwnedMessage&) = delete;
    OwnedMessage& operator=(const OwnedMessage&) = delete;

    DBusMessage* message;
};

} // namespace detached
