#pragma once

#include <string>
#include <vector>

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xlib.h>
#undef None

namespace detached::test {

// A drag source client of its own: it owns the drag selection, talks the
// XDND protocol to a target window and answers the request for the file
// list. It keeps what the target answers.
class DragSource {
public:
    explicit DragSource(const char* displayName);
    ~DragSource();
    DragSource(const DragSource&) = delete;
    DragSource& operator=(const DragSource&) = delete;

    Atom atom(const char* name);
    void send(Window target, const char* type, long l1, long l2, long l3, long l4);
    void enter(Window target, Atom offered);
    void position(Window target, int rootX, int rootY, Time time = CurrentTime);
    // Answers requests for the file list and collects the target's replies.
    void serve();
    // A slow source: requests taken while set wait for answerHeld().
    bool holdRequests = false;
    size_t heldRequests() const { return held.size(); }
    void answerHeld();

    std::string uriList;
    // The time each request for the list asked as of.
    std::vector<Time> requestTimes;
    // "XdndStatus 1 XdndActionCopy": the message, its accepted bit and the
    // action it names ("None" for none).
    std::vector<std::string> replies;

private:
    void answer(const XSelectionRequestEvent& request);
    std::string atomName(Atom atom);
    std::string reply(const XClientMessageEvent& message);

    Display* display;
    Window window;
    std::vector<XSelectionRequestEvent> held;
};

} // namespace detached::test
