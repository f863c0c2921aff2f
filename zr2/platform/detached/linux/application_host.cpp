#include "detached/linux/application_host.h"

// Until the application object exists the host keeps the default window
// size and has no instance data.
void* ApplicationInitialize() {
    return nullptr;
}

void ApplicationShutdown() {}
