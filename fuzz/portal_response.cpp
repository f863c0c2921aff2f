// Feeds arbitrary D-Bus messages to the reader of the file chooser portal's
// answer: every path it keeps must be absolute and free of zero bytes.

#include "detached/linux/portal_file_chooser.h"

#include <dbus/dbus.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* message = dbus_message_demarshal(reinterpret_cast<const char*>(data), int(size), &error);
    dbus_error_free(&error);
    if (!message)
        return 0;
    detached::PortalAnswer answer = detached::parsePortalResponse(message);
    for (const std::string& path : answer.paths)
        if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos)
            std::abort();
    dbus_message_unref(message);
    return 0;
}
