#include "app/framework_main.h"
#include "detached/linux/application_host.h"
#include "detached/linux/standalone.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/standalone/application_entry.h"

// The example's standalone program as one writes it who does not know that
// the application factory must be named: nothing refers to it, so the
// linker leaves it, and the editor with it, out of the program.

void* ApplicationInitialize() {
    return zra::standaloneApplicationInitialize(zra::pluginDescriptor());
}

void ApplicationShutdown() {
    zra::standaloneApplicationShutdown();
}

int main(int argc, char** argv) {
    return detached::runStandalone(argc, argv, &zr::_main_, nullptr);
}
