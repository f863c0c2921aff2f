#pragma once

#include <string>
#include <vector>

#include "zr/platform/file_dialog_params.h"

namespace detached {

enum class ZenityOutcome { Missing, Accepted, Cancelled };

struct ZenityAnswer {
    ZenityOutcome outcome = ZenityOutcome::Missing;
    std::vector<std::string> paths;
};

// The zenity command line for the dialog (program name first).
std::vector<std::string> zenityArguments(const zr::platform::FileDialogParams& params);
// Runs zenity from PATH on the given display and waits for it; it is ended
// when cancelFd becomes readable. Missing when there is no zenity.
ZenityAnswer runZenityFileChooser(const zr::platform::FileDialogParams& params, const std::string& displayName,
                                  int cancelFd);
// zenity's output: the path, or for several the paths joined by "//"; the
// final newline zenity adds is not part of the last path.
std::vector<std::string> parseZenityOutput(const std::string& output, bool several);

} // namespace detached
