#pragma once

#include <mutex>

#include "detached/linux/context.h"

#include "detached/linux/xlib.h"

namespace detached {

// Queues a command for a live handle; it runs only if the handle is still
// live and has an X window when the main thread gets to it, as
// run(slot, display, window), and the display is flushed after it.
template <typename Command>
void command(WindowHandle handle, Command run) {
    Context* context = Context::current();
    if (!context || handle == kNoWindow)
        return;
    context->mainQueue.async([context, handle, run] {
        std::lock_guard lock(context->mutex);
        XWindowId window = context->getWindow(handle);
        if (!window)
            return;
        run(context->slot(handle), context->getDisplay(), window);
        XFlush(context->getDisplay());
    });
}

} // namespace detached
