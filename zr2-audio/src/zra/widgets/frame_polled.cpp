#include "zra/widgets/frame_polled.h"

#include <algorithm>

namespace kvui {

FramePolled::~FramePolled() {
    detachPoll();
}

void FramePolled::attachPoll(const std::shared_ptr<FramePollList>& list) {
    detachPoll();
    list_ = list;
    if (list_) list_->push_back(this);
}

void FramePolled::detachPoll() {
    if (!list_) return;
    auto it = std::find(list_->begin(), list_->end(), this);
    if (it != list_->end()) list_->erase(it);
    list_.reset();
}

void FramePolled::pollAll(const std::shared_ptr<FramePollList>& list) {
    if (!list) return;
    // A copy: a poll may destroy a member or move it to another list.
    const FramePollList members = *list;
    for (FramePolled* member : members)
        if (std::find(list->begin(), list->end(), member) != list->end()) member->poll();
}

} // namespace kvui
