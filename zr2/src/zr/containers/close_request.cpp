#include "zr/containers/close_request.h"

#include "zr/containers/zr_base_window.h"
#include "zr/runtime/zr_system.h"

namespace zr {

void CloseRequest::accept() {
    if (state == State::Undecided) state = State::Accepted;
}

void CloseRequest::veto() {
    if (state == State::Undecided) state = State::Vetoed;
}

void CloseRequest::defer(qk::Function<void(Continuation)> callback) {
    if (state != State::Undecided) return;
    state = State::Deferred;
    WidgetSafePtrT<ZRBaseWindow> target(window);
    callback([target](bool closeIt) {
        ZRBaseWindow* w = target.get();
        if (w == nullptr) return;
        if (closeIt)
            w->die();
        else
            ZRSystem::cancelWindowClose(w);
    });
}

} // namespace zr
