/*
 * Plays a selection owner as a separate X client, so a reader under test meets real server
 * traffic. The constructor takes the selection and then starts a thread running serve(), which
 * alone uses the connection until the destructor has joined it. Requests go to answer(), which
 * writes the property and notifies, holds the request, or opens an INCR transfer that sendChunk()
 * carries on at each deletion. Tests steer and watch the thread through atomics only.
 */
#include "selection_source.h"

#include <poll.h>

#include <algorithm>

#include <X11/Xatom.h>

namespace detached::test {

SelectionSource::SelectionSource(const char* displayName, const char* selectionName, Answer answer,
                                 std::string bytes, const char* typeName)
    : display(XOpenDisplay(displayName)), how(answer), data(std::move(bytes)) {
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    selection = XInternAtom(display, selectionName, False);
    type = XInternAtom(display, typeName, False);
    incr = XInternAtom(display, "INCR", False);
    XSetSelectionOwner(display, selection, window, CurrentTime);
    // Waits until the server has handled the ownership, so a request made on another connection
    // after construction finds this owner.
    XSync(display, False);
    thread = std::thread([this] { serve(); });
}

SelectionSource::~SelectionSource() {
    stop = true;
    // Joined before display is read: the thread may still be using the connection, or may have
    // closed it itself.
    thread.join();
    if (display) {
        XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
}

void SelectionSource::serve() {
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!stop) {
        // Checked every round because release() comes from another thread and wakes no poll; the
        // 20 ms limit below bounds the delay, for stop too.
        answerReleased();
        if (XPending(display) == 0) {
            ::poll(&connection, 1, 20);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // Our own writes to the property raise PropertyNotify as well, with another state. Only a
        // deletion means the reader took the last chunk.
        if (event.type == SelectionRequest)
            answer(event.xselectionrequest);
        else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete && sending &&
                 event.xproperty.window == requestor && event.xproperty.atom == property)
            sendChunk();
        // That is 196608 bytes, reached with the third full chunk; shorter data never gets there
        // and ends like Incr.
        if (how == Answer::DiesMidIncr && sent >= 3 * kChunkBytes) {
            // As a program killed mid-transfer: the server cleans up after it.
            XCloseDisplay(display);
            // Tells the destructor that nothing is left to close.
            display = nullptr;
            return;
        }
    }
}

void SelectionSource::notify(const XSelectionRequestEvent& request, Atom answered) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = answered;
    reply.xselection.time = request.time;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
}

void SelectionSource::giveAtOnce(const XSelectionRequestEvent& request) {
    XChangeProperty(display, request.requestor, request.property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
    notify(request, request.property);
}

// Each piece reaches the server before the pause after it, as a program
// writing a long answer as it makes it.
void SelectionSource::giveInPieces(const XSelectionRequestEvent& request, size_t piece,
                                   std::chrono::milliseconds pause) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    // An empty replace drops old contents and sets type and format, which each append must match.
    XChangeProperty(display, request.requestor, request.property, type, 8, PropModeReplace, bytes, 0);
    for (size_t at = 0; at < data.size() && !stop; at += piece) {
        if (pause.count() > 0)
            std::this_thread::sleep_for(pause);
        XChangeProperty(display, request.requestor, request.property, type, 8, PropModeAppend, bytes + at,
                        int(std::min(piece, data.size() - at)));
        if (pause.count() > 0)
            XFlush(display);
    }
    notify(request, request.property);
}

void SelectionSource::answerReleased() {
    if (!released || held.empty())
        return;
    for (const XSelectionRequestEvent& request : held)
        giveAtOnce(request);
    // The count rises only after the server has handled the answers, so whoever sees it can rely
    // on them being there.
    XSync(display, False);
    releasedCount += int(held.size());
    held.clear();
}

void SelectionSource::answer(const XSelectionRequestEvent& request) {
    // Stored before the count, so a test that saw requests() rise reads this request's time or a
    // later one.
    lastTime = request.time;
    ++requestCount;
    if (request.target == XInternAtom(display, "TARGETS", False)) {
        const Atom offered[] = {XInternAtom(display, "TARGETS", False), type};
        XChangeProperty(display, request.requestor, request.property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
        notify(request, request.property);
        return;
    }
    switch (how) {
    case Answer::Never: return;
    case Answer::NoiseFirst:
        for (int i = 0; i < kSlowSteps && !stop; ++i) {
            XSelectionRequestEvent other = request;
            other.target = XA_PRIMARY;  // names another target: no answer
            notify(other, 0);
            std::this_thread::sleep_for(kStepPause);
        }
        [[fallthrough]];
    case Answer::AtOnce: giveAtOnce(request); return;
    case Answer::WhenReleased:
        held.push_back(request);
        answerReleased();
        return;
    case Answer::InPieces: giveInPieces(request, kChunkBytes, std::chrono::milliseconds(0)); return;
    case Answer::SlowPieces:
        // Rounded up to stay within kSlowSteps pieces: 1000 bytes give pieces of 3, so 334 steps.
        giveInPieces(request, std::max<size_t>(1, (data.size() + kSlowSteps - 1) / kSlowSteps), kStepPause);
        return;
    case Answer::Incr:
    case Answer::Trickle:
    case Answer::SlowIncr:
    case Answer::DiesMidIncr:
    case Answer::IncrForever: {
        // Selected before the property is written, or its deletion, which asks for the first
        // chunk, could be missed.
        XSelectInput(display, request.requestor, PropertyChangeMask);
        // Xlib takes format 32 data as an array of long, even where long has 64 bits.
        const long size = long(data.size());
        XChangeProperty(display, request.requestor, request.property, incr, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&size), 1);
        requestor = request.requestor;
        property = request.property;
        sent = 0;
        sending = true;
        notify(request, request.property);
        return;
    }
    }
}

void SelectionSource::sendChunk() {
    // IncrForever starts over at the end of the data: 256 KiB gives offsets 0, 64, 128 and 192
    // KiB, then 0 again.
    const size_t at = how == Answer::IncrForever ? sent % std::max<size_t>(data.size(), 1) : sent;
    const size_t chunk = how == Answer::Trickle ? 1 : kChunkBytes;
    if (how == Answer::Trickle)
        std::this_thread::sleep_for(kStepPause);
    if (how == Answer::SlowIncr)
        std::this_thread::sleep_for(kSlowChunkPause);
    const size_t size = std::min(chunk, data.size() - std::min(at, data.size()));
    XChangeProperty(display, requestor, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data() + at), int(size));
    sent += size;
    // An empty chunk is the INCR end mark, so its deletion must not bring another.
    sending = size > 0;
    XFlush(display);
}

} // namespace detached::test
