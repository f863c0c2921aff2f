#pragma once

#include "detached/linux/app_loop.h"

namespace detached {

// The standalone program's start: the application host's set-up, the first
// window on the given display (null: $DISPLAY), the app thread running
// appMain, and the X event loop until the program ends. Answers the loop's
// exit code when the loop failed, else appMain's; 1 when no window could be
// opened or the X server went away.
int runStandalone(int argc, char** argv, AppMain appMain, const char* displayName);

// Asked by the application before its thread ends, once everything is
// saved, when it left threads of its own running (a worker inside a system
// call that does not come back): runStandalone then ends the process after
// the application host's clean-up, without the exit-time destructors that
// such a thread could still reach. Any thread.
void endWithoutExitHandlers();

} // namespace detached
