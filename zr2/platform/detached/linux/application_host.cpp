#include "detached/linux/application_host.h"

// Weak, so that a program linking its own host (the standalone instrument)
// replaces them; programs without one keep the default window size.
__attribute__((weak)) void* ApplicationInitialize() {
    return nullptr;
}

__attribute__((weak)) void ApplicationShutdown() {}
