/*
 * Keeps one drag state for each context that asked for it, until forget drops it.
 */
#include "zr/layout/gap_drag_state.h"

#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/zr_system.h"

#include <memory>
#include <unordered_map>

namespace zr {

namespace {

std::unordered_map<Context*, std::unique_ptr<GapDragState>>& states() {
    static std::unordered_map<Context*, std::unique_ptr<GapDragState>> table;
    return table;
}

} // namespace

GapDragState* GapDragState::current() {
    Context* context = ZRSystem::getCurrentContext();
    if (context == nullptr) return nullptr;
    // Adds an empty slot for a new context; the state itself sits on the heap, so returned
    // pointers survive a rehash.
    auto& slot = states()[context];
    if (!slot) slot = std::make_unique<GapDragState>();
    return slot.get();
}

void GapDragState::forget(Context* context) {
    states().erase(context);
}

} // namespace zr
