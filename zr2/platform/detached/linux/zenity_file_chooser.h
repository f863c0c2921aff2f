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
// zenity's output: one path a line; a final newline is not a path.
std::vector<std::string> parseZenityOutput(const std::string& output, bool several);

} // namespace detached
