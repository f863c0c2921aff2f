#pragma once

#include "qk/container/function.h"

namespace qk {

template <typename... Args>
class Slot;

// Notifier side of a signal/slot connection. Keeps an intrusive list of
// connected slots and never owns them; connecting, disconnecting and emitting
// never allocate. Either side may be destroyed at any time, even from inside
// an emission. One thread only.
template <typename... Args>
class Signal {
public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    ~Signal() { detachAll(); }

    // Invokes slots oldest first. The loop ends after the slot that was last
    // at the moment it was called, so slots that slot connects wait for the
    // next emit; slots removed before their turn are not called.
    void emit(Args... args) {
        Emission record;
        record.signal = this;
        record.older = emissions;
        if (emissions != nullptr) emissions->newer = &record;
        // The record is unlinked before this frame ends (or cleared by the
        // signal's destructor), which the compiler cannot see.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
        emissions = &record;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

        SlotType* slot = first;
        while (slot != nullptr) {
            record.nextSlot = slot->next;
            if (slot->function == nullptr) {
                slot = record.nextSlot;
                continue;
            }
            // Only addresses are compared after the call: the slot, and even
            // this signal, may be gone by then.
            SlotType* lastBeforeCall = last;
            (*slot->function)(args...);
            SlotType* following = record.nextSlot;
            if (slot == lastBeforeCall || following == nullptr) break;
            slot = following;
        }
        if (record.signal != nullptr) unlink(record);
    }

    bool hasSlots() const { return first != nullptr; }

    // Disconnects every slot and ends running emissions; slots keep their
    // callables and can be connected again.
    void detachAll() {
        for (SlotType* slot = first; slot != nullptr;) {
            SlotType* following = slot->next;
            slot->signal = nullptr;
            slot->next = nullptr;
            slot->prev = nullptr;
            slot = following;
        }
        for (Emission* record = emissions; record != nullptr;) {
            Emission* older = record->older;
            *record = Emission{};
            record = older;
        }
        first = nullptr;
        last = nullptr;
        emissions = nullptr;
    }

private:
    friend class Slot<Args...>;
    using SlotType = Slot<Args...>;

    // One per running emit, kept in that call's frame.
    struct Emission {
        Signal* signal = nullptr;
        SlotType* nextSlot = nullptr;
        Emission* newer = nullptr;
        Emission* older = nullptr;
    };

    void unlink(Emission& record) {
        if (record.newer != nullptr) record.newer->older = record.older;
        if (record.older != nullptr) record.older->newer = record.newer;
        if (emissions == &record) emissions = record.older;
    }

    SlotType* first = nullptr;
    SlotType* last = nullptr;
    Emission* emissions = nullptr;
};

// Listener side: a member of the listening object holding its callable.
// Destroying a slot disconnects it, also from inside its own callback.
template <typename... Args>
class Slot {
public:
    Slot() = default;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() {
        disconnect();
        delete function;
    }

    // A slot owns one callable; a previous one is freed. Must not be called
    // from the slot's own running callback.
    template <typename T, typename Member>
    void setCallback(T* object, Member member) {
        auto* fresh = function_internal::makeFunction<void, Args...>(
            function_internal::BoundMember<T, Member, void, Args...>{object, member});
        delete function;
        function = fresh;
    }

    void connect(Signal<Args...>& target) {
        if (signal == &target) return;
        disconnect();
        next = nullptr;
        prev = target.last;
        signal = &target;
        if (target.last != nullptr) target.last->next = this;
        else target.first = this;
        target.last = this;
    }

    void disconnect() {
        if (signal == nullptr) return;
        for (auto* record = signal->emissions; record != nullptr; record = record->older) {
            if (record->nextSlot == this) record->nextSlot = next;
        }
        if (signal->last == this) signal->last = prev;
        if (signal->first == this) signal->first = next;
        if (prev != nullptr) prev->next = next;
        if (next != nullptr) next->prev = prev;
        signal = nullptr;
        next = nullptr;
        prev = nullptr;
    }

    bool isConnected() const { return signal != nullptr; }
    Signal<Args...>* getSignal() const { return signal; }

private:
    friend class Signal<Args...>;
    function_internal::AbstractFunction<void, Args...>* function = nullptr;
    Signal<Args...>* signal = nullptr;
    Slot* next = nullptr;
    Slot* prev = nullptr;
};

} // namespace qk
