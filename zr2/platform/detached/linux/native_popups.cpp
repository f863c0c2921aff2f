/*
 * Answers a message box or menu request by queueing its closed event straight away, without
 * reading the parameters.
 */
#include "detached/linux/native_popups.h"

#include "detached/linux/context.h"

namespace detached {

namespace {

// Takes ownership of the event: it goes to the context's queue under the context's mutex, or is
// deleted when there is no context.
void post(Event* event) {
    Context* context = Context::current();
    if (!context) {
        delete event;
        return;
    }
    std::lock_guard lock(context->mutex);
    context->eventQueue.post(event);
}

WindowHandle recipient(WindowHandle handle) {
    return handle == kNoWindow ? 0 : handle;
}

} // namespace

void showMessageBox(WindowHandle handle, const zr::platform::MessageBoxParams&) {
    if (Context::current())
        post(new MessageBoxClosedEvent(recipient(handle)));
}

void showMenu(WindowHandle handle, const zr::platform::NativeMenuRequest&) {
    if (Context::current())
        post(new MenuClosedEvent(recipient(handle)));
}

} // namespace detached
