#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace zr {

// Records that few widgets carry (layout parameters, render transforms,
// value connectors, cached draw lists), kept in one process-wide table per
// kind and reached by 16-bit handles so that every other widget pays two
// bytes. kNone is the handle of no record. UI thread only.
template <typename T> class WidgetSidePool {
public:
    static constexpr uint16_t kNone = 0xFFFF;

    static WidgetSidePool& instance() {
        static WidgetSidePool pool;
        return pool;
    }

    // kNone once every handle is taken.
    uint16_t alloc() {
        if (!freeHandles.empty()) {
            const uint16_t h = freeHandles.back();
            freeHandles.pop_back();
            return h;
        }
        if (items.size() >= kNone) return kNone;
        items.emplace_back();
        return uint16_t(items.size() - 1);
    }
    void free(uint16_t& handle) {
        if (handle == kNone) return;
        items[handle] = T();
        freeHandles.push_back(handle);
        handle = kNone;
    }
    T* get(uint16_t handle) { return handle == kNone ? nullptr : &items[handle]; }
    size_t liveCount() const { return items.size() - freeHandles.size(); }

private:
    // A deque, so that records never move: some hold intrusive links.
    std::deque<T> items;
    std::deque<uint16_t> freeHandles;
};

} // namespace zr
