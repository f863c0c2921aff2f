#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct _XDisplay;
union _XEvent;

namespace detached {

// Drags files out of our windows over the XDND protocol (version 5). The app
// thread asks for a drag; it waits (pending) until the pointer next moves
// with the left button held, then runs (active): the pointer is grabbed,
// the window under it that speaks the protocol is told of the files as
// text/uri-list, and releasing the button over a window that accepted them
// drops them. Only copying is offered. Main thread.
//
// Each drag carries the id the app thread gave it and ends once, however
// it ends: dropped and finished, refused, cancelled (Escape, a release
// before it began), given up on (a click, the next drag, another
// program's drag entering our windows), or never begun.
class XdndSource {
public:
    // from: our window the drag began in, 0 when it never began.
    using EndedFn = std::function<void(uint32_t drag, unsigned long from)>;

    // withXInput2: our windows take the pointer through the extension, so
    // the drag's grab must be one of its kind. `ended` hears each drag's end.
    void init(_XDisplay* display, bool withXInput2, EndedFn ended);
    void release();

    bool isIdle() const { return state == State::Idle; }
    bool isPending() const { return state == State::Pending; }
    // Stores the files of the next drag. A drop still waiting for its
    // target's answer is given up on for it; false while a drag runs or
    // without paths (the drag has ended then too).
    bool request(std::vector<std::string> paths, uint32_t drag);
    // A left button release before the drag began: nothing to drag.
    void cancelPending();
    // A drag that cannot begin (the press it was asked in is over): it ends
    // at once, leaving the drag that runs alone.
    void decline(uint32_t drag);
    // Begins the pending drag from `window`, the one holding the button.
    bool begin(unsigned long window, unsigned long time);
    // Pointer events while the drag runs, the protocol's answers and
    // requests for the files; false for every other event.
    bool handleEvent(const _XEvent& event);
    // A drop whose target never answered or finished is given up on the
    // next click.
    void abandonDrop();
    // Another program's drag entering one of our windows means ours is
    // over, whether or not its target ever answered.
    void noticeOtherDrag(const _XEvent& event);

    // The text/uri-list of the files: one file URI a line, escaped.
    static std::string uriListOf(const std::vector<std::string>& paths);

private:
    // Released: the button went up before the target answered the last
    // position; Dropped: the drop was sent and waits to be finished.
    enum class State { Idle, Pending, Active, Released, Dropped };

    bool grabInput(unsigned long from, unsigned long time);
    bool grabPointer(unsigned long from, unsigned long time);
    void ungrabInput(unsigned long time);
    void moveTo(int rootX, int rootY, unsigned long time);
    void sendPosition();
    void statusArrived(bool accepts);
    void drop(unsigned long time);
    unsigned long targetAt(int rootX, int rootY, long& version);
    void send(unsigned long window, unsigned long type, long l1, long l2, long l3, long l4);
    void answerRequest(const _XEvent& event);
    void finish();
    void cancel(unsigned long time);

    _XDisplay* display = nullptr;
    EndedFn ended;
    uint32_t drag = 0;
    unsigned long from = 0;
    unsigned long window = 0;  // owns the selection and receives the answers
    unsigned long atoms[12] = {};
    State state = State::Idle;
    std::vector<std::string> paths;
    unsigned long target = 0;
    long targetVersion = 0;
    bool accepted = false;
    bool awaitingStatus = false;
    bool positionPending = false;
    int pendingX = 0, pendingY = 0;
    unsigned long pendingTime = 0;
    unsigned long releaseTime = 0;
    bool xinput2 = false;
    int pointerDevice = 0;
};

} // namespace detached
