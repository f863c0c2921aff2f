#include "zr/runtime/window_closer.h"

#include "zr/containers/zr_base_window.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>

namespace zr {

namespace {

constexpr ZRID kCloseNext = makeZRID("WindowCloser.next");
// Long enough that the next window closes in a later frame, not in the
// delivery that closed this one.
constexpr double kStepDelay = 0.001;

// The outermost windows under widget, in child order.
void collectWindows(ZRWidget* widget, std::vector<WidgetSafePtr>& out) {
    for (ZRWidget* child = widget->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (auto* window = typedCast<ZRBaseWindow>(child))
            out.emplace_back(window);
        else
            collectWindows(child, out);
    }
}

} // namespace

WindowCloser::WindowCloser(Context& owner) : MessageHandler(owner), context(owner) {}

void WindowCloser::invokeClose(Viewport* target) {
    abandon();
    if (target == nullptr) return;
    viewport = target;
    if (target->root != nullptr) collectWindows(target->root, pending);
    // Topmost first: the last child closes first and sits at the back.
    closeNext();
}

void WindowCloser::closeNext() {
    while (!pending.empty()) {
        WidgetSafePtr next = pending.back();
        pending.pop_back();
        auto* window = static_cast<ZRBaseWindow*>(next.get());
        if (window == nullptr || window->isDying()) continue;
        closed.push_back(next);
        Viewport* closing = viewport;
        window->close();
        // A veto inside close() ends the run; otherwise the next window
        // closes in a later frame, leaving time for a later veto.
        if (viewport == closing) postNewMessageDelayed(kCloseNext, nullptr, kStepDelay);
        return;
    }
    // The viewport goes at the next frame; windows it owns stay and pass to
    // its owner. The main one asks the process to close instead.
    Viewport* done = viewport;
    abandon();
    if (done == context.getMainViewport())
        context.closeRequested = true;
    else
        done->destroyScheduled = true;
    ZRSystem::wakeMsgLoop();
}

void WindowCloser::onMessageReceived(Message* message) {
    if (message->id == kCloseNext && viewport != nullptr) closeNext();
}

void WindowCloser::cancelClose(ZRBaseWindow* window) {
    if (viewport == nullptr) return;
    const auto takesPart = [window](const WidgetSafePtr& p) { return p.get() == window; };
    if (window == nullptr || std::any_of(closed.begin(), closed.end(), takesPart) ||
        std::any_of(pending.begin(), pending.end(), takesPart))
        abandon();
}

void WindowCloser::onViewportDeleted(Viewport* deleted) {
    if (deleted != nullptr && deleted == viewport) abandon();
}

void WindowCloser::abandon() {
    deleteAllMessages();
    viewport = nullptr;
    pending.clear();
    closed.clear();
}

} // namespace zr
