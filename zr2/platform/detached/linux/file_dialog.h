#pragma once

#include <string>
#include <vector>

#include "detached/linux/window_state.h"
#include "zr/platform/file_dialog_params.h"

namespace detached {

struct FileDialogAnswer {
    zr::platform::DialogStatus status = zr::platform::DialogStatus::NotShown;
    std::vector<std::string> paths;
};

// The answer in its final shape: the single-path kinds carry exactly one
// path (empty when cancelled), several files carry what was chosen, and
// accepting several files without one counts as cancelled.
FileDialogAnswer shapeFileDialogAnswer(zr::platform::FileDialogKind kind, bool accepted,
                                       std::vector<std::string> paths);

// Shows the dialog through the desktop portal, else zenity, and waits for
// the user; gives up when cancelFd becomes readable. NotShown when the kind
// is unknown or neither the portal nor zenity is there.
FileDialogAnswer runFileDialog(const zr::platform::FileDialogParams& params, const std::string& displayName,
                               int cancelFd);

// App thread: shows the dialog without waiting; its answer comes back as a
// file dialog record for the handle. Nothing for kNoWindow or without a
// Context.
void showFileDialog(WindowHandle handle, const zr::platform::FileDialogParams& params);

} // namespace detached
