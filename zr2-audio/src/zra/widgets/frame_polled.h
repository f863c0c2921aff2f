#pragma once

#include <memory>
#include <vector>

namespace kvui {

class FramePolled;
// The objects an editor polls once per frame; the editor root owns one and
// every member shares it, so a member can leave whichever of them goes first.
using FramePollList = std::vector<FramePolled*>;

class FramePolled {
public:
    virtual void poll() = 0;
    virtual ~FramePolled();

    // Leaves the list it was on and joins this one (null: joins none).
    void attachPoll(const std::shared_ptr<FramePollList>& list);
    void detachPoll();
    const std::shared_ptr<FramePollList>& pollList() const { return list_; }

    // Polls every member once; members may leave (or join) while it runs.
    static void pollAll(const std::shared_ptr<FramePollList>& list);

private:
    std::shared_ptr<FramePollList> list_;
};

} // namespace kvui
