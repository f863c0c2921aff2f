#include "zra/formats/standalone/application_entry.h"

#include "detached/linux/context.h"
#include "zra/core/plugin_descriptor.h"

namespace zra {

void* standaloneApplicationInitialize(const PluginDescriptor& descriptor) {
    detached::setInitialWindowSize(descriptor.editorWidth, descriptor.editorHeight);
    return nullptr;
}

void standaloneApplicationShutdown() {}

} // namespace zra
