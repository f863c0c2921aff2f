#pragma once

#include "qk/container/function.h"

#include <cstdint>

namespace zr {

class ZRBaseWindow;

// The question a closing window answers: yes, no, or later. The first
// answer wins.
class CloseRequest {
public:
    enum class State : uint8_t { Undecided = 0, Accepted = 1, Vetoed = 2, Deferred = 3 };
    using Source = uint8_t;
    using Continuation = qk::Function<void(bool)>;

    CloseRequest(ZRBaseWindow* window, Source source) : window(window), source(source) {}

    void accept();
    void veto();
    // Takes the answer later: callback gets at once a continuation that,
    // called with true, lets the window die, and with false cancels the
    // close. The continuation does nothing once the window is gone.
    void defer(qk::Function<void(Continuation)> callback);

    ZRBaseWindow* getWindow() const { return window; }
    Source getSource() const { return source; }
    State getState() const { return state; }

private:
    ZRBaseWindow* window;
    Source source;
    State state = State::Undecided;
};

} // namespace zr
