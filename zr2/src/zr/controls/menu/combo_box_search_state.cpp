/*
 * Hands out one search state per current context, created on first request and dropped through the
 * context's destruction signal.
 */
#include "zr/controls/menu/combo_box_search_state.h"

#include "qk/container/signal.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"

#include <memory>
#include <unordered_map>

namespace zr {

namespace {

struct Entry;

std::unordered_map<Context*, std::unique_ptr<Entry>>& table() {
    static std::unordered_map<Context*, std::unique_ptr<Entry>> states;
    return states;
}

// One state a context; each entry leaves the table when its context goes.
struct Entry {
    ComboBoxSearchState state;
    qk::Slot<Context*> destroyed;
    // Destroys this entry together with its slot, so no member may be used afterwards.
    void forget(Context* context) { table().erase(context); }
};

} // namespace

ComboBoxSearchState* ComboBoxSearchState::current() {
    Context* context = ZRSystem::getCurrentContext();
    if (context == nullptr) return nullptr;
    // A new key starts with a null pointer. Entries live on the heap, so returned state pointers
    // survive rehashing.
    std::unique_ptr<Entry>& slot = table()[context];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->destroyed.setCallback(slot.get(), &Entry::forget);
        slot->destroyed.connect(ZRSystem::getContextSignals(context).contextDestroyed);
    }
    return &slot->state;
}

} // namespace zr
