#include "zra/formats/standalone/application_entry.h"

#include "detached/linux/context.h"
#include "zra/core/plugin_descriptor.h"
#include "zradevice/jack_clients.h"

#include <cstdio>
#include <cstdlib>

namespace zra {

void* standaloneApplicationInitialize(const PluginDescriptor& descriptor) {
    detached::setInitialWindowSize(descriptor.editorWidth, descriptor.editorHeight);
    return nullptr;
}

void standaloneApplicationShutdown() {
    // A JACK call that never came back may hold what libjack's exit
    // handlers wait for; everything is saved by now.
    if (zr::jackCallsInLibjack() > 0) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

} // namespace zra
