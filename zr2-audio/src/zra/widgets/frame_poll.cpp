#include "zra/widgets/frame_poll.h"

#include <algorithm>

namespace kvui {

void FramePoll::pollAll() {
    // A copy: a poll may destroy a member or move it to another list.
    const std::vector<FramePolled*> now = items;
    for (FramePolled* item : now)
        if (std::find(items.begin(), items.end(), item) != items.end()) item->poll();
}

void FramePoll::remove(FramePolled* item) { items.erase(std::remove(items.begin(), items.end(), item), items.end()); }

FramePolled::~FramePolled() { detachPoll(); }

void FramePolled::attachPoll(std::shared_ptr<FramePoll> poll) {
    detachPoll();
    list = std::move(poll);
    if (list) list->items.push_back(this);
}

void FramePolled::detachPoll() {
    if (list) list->remove(this);
    list.reset();
}

} // namespace kvui
