#pragma once

#include <cstdint>
#include <optional>

namespace zr {

// What each of up to N pointers holds, by pointer id. The mouse is id
// 0xFFFFFFFF; a touch uses its touch id.
template <typename T, int N> class PointerSlots {
public:
    static constexpr uint32_t kFree = 0xFFFFFFFEu;

    struct Slot {
        uint32_t pointer = kFree;
        T value{};
    };

    bool contains(const T& value) const {
        for (const Slot& s : slots)
            if (s.pointer != kFree && s.value == value) return true;
        return false;
    }
    // The pointer's slot, or null.
    Slot* find(uint32_t pointer) {
        for (Slot& s : slots)
            if (s.pointer == pointer) return &s;
        return nullptr;
    }
    // Stores the value in the pointer's slot, or in the first free one;
    // nothing when every slot is taken by other pointers.
    std::optional<T> set(uint32_t pointer, const T& value) {
        Slot* slot = find(pointer);
        if (slot == nullptr) slot = find(kFree);
        if (slot == nullptr) return std::nullopt;
        slot->pointer = pointer;
        slot->value = value;
        return value;
    }
    void free(Slot& slot) { slot = Slot(); }
    bool empty() const {
        for (const Slot& s : slots)
            if (s.pointer != kFree) return false;
        return true;
    }

    Slot slots[N];
};

} // namespace zr
