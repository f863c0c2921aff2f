#include "app/framework_main.h"
#include "detached/linux/application_host.h"
#include "detached/linux/standalone.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/formats/standalone/application_entry.h"

// The standalone program: the editor in a window, sound through JACK.

void* ApplicationInitialize() {
    return zra::standaloneApplicationInitialize(zra::pluginDescriptor());
}

void ApplicationShutdown() {
    zra::standaloneApplicationShutdown();
}

int main(int argc, char** argv) {
    // The factory lives in a static library: naming it keeps it, and its
    // registration, in the program.
    if (zr::ApplicationFactory::getFirst() != &zra::s_pluginAppFactory) return 1;
    return detached::runStandalone(argc, argv, &zr::_main_, nullptr);
}
