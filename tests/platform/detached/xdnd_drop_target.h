#pragma once

#include <string>
#include <vector>

// After the test framework and the key names, which X.h's None would clash with.
#include <X11/Xlib.h>
#undef None

namespace detached::test {

// A drop target client of its own: a window that speaks the protocol,
// accepts what is offered (unless told not to), fetches the file list on
// the drop and says when it has it. What it heard is kept as one line a
// message: "XdndEnter v5 text/uri-list", "XdndPosition x,y action", ...
class DropTarget {
public:
    DropTarget(const char* displayName, int left, int top, int size = 100);
    ~DropTarget();
    DropTarget(const DropTarget&) = delete;
    DropTarget& operator=(const DropTarget&) = delete;

    Atom atom(const char* name);
    std::string name(Atom a);
    // Handles what has arrived, answering the source.
    void serve();

    std::vector<std::string> messages;
    std::string uriList;
    bool accept = true;
    // A target that never answers: false leaves positions unanswered
    // (answers), or the drop unfinished after the list came (finishes).
    bool answers = true;
    bool finishes = true;

private:
    void reply(const char* type, long l1, long l2, long l3, long l4);
    void message(const XClientMessageEvent& m);
    void arrived(const XSelectionEvent& e);

    Display* display;
    Window window;
    Window source = 0;
};

} // namespace detached::test
