#include "detached/linux/standalone.h"

#include <cstdio>

#include "detached/linux/application_host.h"
#include "detached/linux/context.h"

namespace detached {

int runStandalone(int argc, char** argv, AppMain appMain, const char* displayName) {
    void* instanceData = ApplicationInitialize();
    int exitCode = 1;
    {
        Context context(displayName, appMain);
        int width = 1280;
        int height = 720;
        getInitialWindowSize(width, height);
        if (context.initCreateWindow(argc, argv, width, height, instanceData))
            exitCode = context.eventLoop();
        else
            std::fprintf(stderr, "cannot open a window on the X display\n");
    }
    ApplicationShutdown();
    return exitCode;
}

} // namespace detached
