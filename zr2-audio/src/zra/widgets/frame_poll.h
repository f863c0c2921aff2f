#pragma once

#include <memory>
#include <vector>

namespace kvui {

class FramePolled;

// The objects an editor polls once per UI frame, in order. The editor root
// owns one and every member shares it, so a member can leave whichever of
// them goes first.
struct FramePoll {
    std::vector<FramePolled*> items;

    // Polls every member once; members may leave (or join) while it runs.
    void pollAll();
    void remove(FramePolled* item);
};

// Something polled once per frame; leaves its list when destroyed.
class FramePolled {
public:
    virtual void poll() = 0;
    virtual ~FramePolled();

    // Leaves the list it was on, takes this one and joins its end (null:
    // joins none).
    void attachPoll(std::shared_ptr<FramePoll> poll);
    void detachPoll();
    const std::shared_ptr<FramePoll>& attachedPoll() const { return list; }

private:
    std::shared_ptr<FramePoll> list;
};

} // namespace kvui
