#pragma once

#include <string>
#include <vector>

#include "zr/platform/file_dialog_params.h"

struct DBusMessage;

namespace detached {

// What the desktop portal's file chooser made of a request.
enum class PortalOutcome { Unavailable, Accepted, Cancelled };

struct PortalAnswer {
    PortalOutcome outcome = PortalOutcome::Unavailable;
    std::vector<std::string> paths;
};

// Asks org.freedesktop.portal.FileChooser on the session bus and waits for
// its answer, giving up when cancelFd becomes readable. Unavailable when
// there is no session bus or nobody serves the portal there.
PortalAnswer runPortalFileChooser(const zr::platform::FileDialogParams& params, int cancelFd);

// Reads a Request.Response signal: accepted only for response 0; the local
// paths of its "uris" in order (other URIs are dropped).
PortalAnswer parsePortalResponse(DBusMessage* signal);

} // namespace detached
