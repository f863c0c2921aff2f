#pragma once

#include "qk/container/signal.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"

#include <memory>
#include <unordered_map>

namespace zr {

// One T per UI context, made on first use and dropped when its context goes
// (one table per type: users pick a type of their own). Without a current
// context there is one more T kept under null. UI thread only.
template <class T> class ContextLocal {
public:
    static T& get() {
        Context* context = ZRSystem::getCurrentContext();
        // A context on its way out has already said so: a T made for it now
        // would outlive it. It uses the one kept without a context.
        if (context != nullptr && context->destroying && table().count(context) == 0) context = nullptr;
        std::unique_ptr<Entry>& slot = table()[context];
        if (!slot) {
            slot = std::make_unique<Entry>();
            if (context != nullptr) {
                slot->destroyed.setCallback(slot.get(), &Entry::forget);
                slot->destroyed.connect(ZRSystem::getContextSignals(context).contextDestroyed);
            }
        }
        return slot->value;
    }

private:
    struct Entry {
        T value;
        qk::Slot<Context*> destroyed;
        void forget(Context* context) { table().erase(context); }
    };
    static std::unordered_map<Context*, std::unique_ptr<Entry>>& table() {
        static std::unordered_map<Context*, std::unique_ptr<Entry>> entries;
        return entries;
    }
};

} // namespace zr
