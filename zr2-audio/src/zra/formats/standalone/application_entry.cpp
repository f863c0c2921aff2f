#include "zra/formats/standalone/application_entry.h"

#include "detached/linux/app_loop.h"
#include "detached/linux/context.h"
#include "zra/core/plugin_descriptor.h"
#include "zr/async/thread_pool.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zradevice/jack_call_thread.h"

#include <cstdio>
#include <cstdlib>

namespace zra {

void* standaloneApplicationInitialize(const PluginDescriptor& descriptor) {
    detached::setInitialWindowSize(descriptor.editorWidth, descriptor.editorHeight);
    return nullptr;
}

void standaloneApplicationShutdown() {
    // A JACK call that has not come back may hold what libjack's exit
    // handlers wait for, and a worker left inside a system call may still
    // reach what they destroy; everything is saved by now.
    if (zr::jackCallsUnfinished() > 0 || zr::async::ThreadPool::workersLeftBehind() > 0) endStandaloneNow();
}

void endStandaloneNow(int status) {
    zr::GUIDriver::removeProcessFiles();
    std::fflush(nullptr);
    // No exit-time destructors; only what registered for a quick exit runs.
    std::quick_exit(status);
}

void onStandaloneDisplayLost(void (*end)(void* data), void* data) {
    detached::setDisplayLostHandler(end, data);
}

} // namespace zra
