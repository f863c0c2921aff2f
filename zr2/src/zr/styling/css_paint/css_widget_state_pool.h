#pragma once

#include "qk/container/stable_dyn_handle_data_allocator.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>
#include <unordered_map>

namespace zr::css {

// Per-widget records of CSS transitions or animations behind 16-bit
// handles. A record listens to its widget and is freed with it. State
// needs the members widget, handle and cancelAll() and must be a widget
// listener.
template <typename State>
class WidgetStatePool {
public:
    static constexpr uint16_t kNone = 0xFFFF;

    uint16_t alloc(ZRWidget* widget) {
        const uint16_t h = pool.alloc();
        if (h == Pool::kInvalidHandle) return kNone;
        State& state = pool[h];
        state.widget = widget;
        state.handle = h;
        if (widget) {
            widget->addListener(&state);
            byWidget[widget] = h;
        }
        return h;
    }
    void free(uint16_t h) {
        if (h == kNone) return;
        State& state = pool[h];
        state.cancelAll();
        state.stopListening();
        if (state.widget) byWidget.erase(state.widget);
        pool.free(h);
    }
    State* get(uint16_t h) { return h == kNone ? nullptr : &pool[h]; }
    State* find(const ZRWidget* widget) {
        const auto it = byWidget.find(widget);
        return it == byWidget.end() ? nullptr : &pool[it->second];
    }

private:
    using Pool = qk::StableDynHandleDataAllocator<State, uint16_t, qk::BlockConfig{256, 9}>;
    Pool pool;
    std::unordered_map<const ZRWidget*, uint16_t> byWidget;
};

} // namespace zr::css
