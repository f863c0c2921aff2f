#pragma once

#include <memory>
#include <vector>

namespace kvui {

class FramePolled;

// Objects an editor polls once per UI frame, in order.
struct FramePoll {
    std::vector<FramePolled*> items;

    void pollAll();
    void remove(FramePolled* item);
};

// Something polled once per frame; leaves its list when destroyed.
class FramePolled {
public:
    virtual ~FramePolled();
    virtual void pollFrame() = 0;

    // Leaves the list it was on, takes poll and joins its end.
    void attachPoll(std::shared_ptr<FramePoll> poll);
    const std::shared_ptr<FramePoll>& attachedPoll() const { return list; }

private:
    std::shared_ptr<FramePoll> list;
};

} // namespace kvui
