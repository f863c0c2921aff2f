/*
 * Finds the session bus and ties a private connection and single messages to the lifetime of C++
 * objects. SessionConnection looks the address up itself and leaves bus null on failure, which its
 * users must test.
 */
#include "detached/linux/dbus_session.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cstdlib>

namespace detached {

std::string sessionBusAddress() {
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtimeDir && stat((std::string(runtimeDir) + "/bus").c_str(), &info) == 0)
        return std::string("unix:path=") + runtimeDir + "/bus";
    return {};
}

SessionConnection::SessionConnection() {
    const std::string address = sessionBusAddress();
    if (address.empty())
        return;
    DBusError error;
    dbus_error_init(&error);
    bus = dbus_connection_open_private(address.c_str(), &error);
    // A refused registration undoes the open. A private connection has to be closed before its
    // last reference is dropped, here and in the destructor.
    if (bus && !dbus_bus_register(bus, &error)) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        bus = nullptr;
    }
    dbus_error_free(&error);
    if (bus)
        dbus_connection_set_exit_on_disconnect(bus, FALSE);
}

SessionConnection::~SessionConnection() {
    if (bus) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    }
}

OwnedMessage::~OwnedMessage() {
    if (message)
        dbus_message_unref(message);
}

} // namespace detached
