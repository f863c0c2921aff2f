#include "zra/widgets/frame_poll.h"

#include <algorithm>

namespace kvui {

void FramePoll::pollAll() {
    // Items may leave while they are polled: walk a copy.
    const std::vector<FramePolled*> now = items;
    for (FramePolled* item : now)
        if (std::find(items.begin(), items.end(), item) != items.end()) item->pollFrame();
}

void FramePoll::remove(FramePolled* item) { items.erase(std::remove(items.begin(), items.end(), item), items.end()); }

FramePolled::~FramePolled() {
    if (list) list->remove(this);
}

void FramePolled::attachPoll(std::shared_ptr<FramePoll> poll) {
    if (list) list->remove(this);
    list = std::move(poll);
    if (list) list->items.push_back(this);
}

} // namespace kvui
