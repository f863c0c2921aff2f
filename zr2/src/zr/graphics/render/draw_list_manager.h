#pragma once

#include "zr/graphics/render/draw_list.h"

#include <cstdint>

namespace vg {
struct Context;
}

namespace zr {

// Owns a UI context's draw lists: 512 fixed slots, each backed by one
// renderer command list. When a list goes away or is flushed, every list
// whose recording submits it is emptied too (and so on upwards), which
// tells their owners to paint again. UI thread only.
class DrawListManager {
public:
    static constexpr uint16_t kCapacity = 512;

    DrawListManager();
    DrawListManager(const DrawListManager&) = delete;
    DrawListManager& operator=(const DrawListManager&) = delete;

    // The manager initialised last on this thread and not finalised since.
    static DrawListManager* current();

    void initialize(vg::Context* ctx);
    void finalize();

    DrawListHandle alloc(DrawListFlags flags);
    void free(DrawListHandle handle);
    void flushDrawList(DrawListHandle handle);
    void freeAll();
    void resetAll();
    bool drawlistContainsSubmitted(DrawListHandle list, DrawListHandle sub) const;
    void commandBufferBytes(DrawListHandle handle, unsigned& used, unsigned& reserved) const;

    bool isLive(DrawListHandle h) const { return h < kCapacity && m_sparse[h] < m_count && m_dense[m_sparse[h]] == h; }
    DrawList* list(DrawListHandle h) { return &m_slots[h]; }
    uint16_t liveCount() const { return m_count; }

private:
    bool submits(DrawListHandle list, ::vg::CommandListHandle child) const;

    vg::Context* m_ctx = nullptr;
    uint16_t m_count = 0;
    uint16_t m_dense[kCapacity];
    uint16_t m_sparse[kCapacity];
    DrawList m_slots[kCapacity];
};

} // namespace zr
