#pragma once

#include <cstdint>

namespace zr {

// What the pool asks of a render target: its quantised size, format 1
// (8-bit BGRA), an optional 8-bit stencil plane and the image flags.
struct RenderTargetSpec {
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t format = 1;
    bool stencil = false;
    uint32_t imageFlags = 0x56;
};

// How the pool makes and destroys targets; a create result of 0xFFFF fails.
struct TargetOps {
    uint16_t (*create)(const RenderTargetSpec& spec) = nullptr;
    void (*destroy)(uint16_t target) = nullptr;
    uint16_t (*texture)(uint16_t target) = nullptr;
};

// The process's pool of 24 off-screen render targets for the renderer's
// layers. A slot is handed out at most once a frame; targets are reused by
// size (down to half of theirs) and, for keyed layers, by content, so that a
// layer whose content did not change is composited without drawing it
// again. The pool stays within a byte budget. UI thread only; no heap.
class LayerPool {
public:
    static constexpr uint32_t kSlots = 24;
    static constexpr uint32_t kBudgetBytes = 50331648; // 48 MiB
    static constexpr uint16_t kNone = 0xFFFF;

    // Acquire flags: the layer's Backdrop and Keyed bits, and a stencil plane.
    static constexpr uint32_t kBackdrop = 1u << 0;
    static constexpr uint32_t kKeyed = 1u << 1;
    static constexpr uint32_t kStencil = 1u << 2;
    // The layer's key names its content: a slot drawn under it is reused.
    static constexpr uint32_t kKeyNamesContent = 1u << 3;

    struct Slot {
        uint16_t target = kNone;
        uint16_t texture = kNone;
        uint64_t contentKey = 0;
        uint32_t lastUsedFrame = 0;
        uint32_t acquiredFrame = 0;
        uint16_t allocatedWidth = 0;
        uint16_t allocatedHeight = 0;
        uint16_t contentWidth = 0;
        uint16_t contentHeight = 0;
        uint8_t stencil = 0;
    };

    static LayerPool& instance();

    // True with a slot and its texture; reused is set when a keyed layer's
    // content is still there and need not be drawn again.
    bool acquire(uint16_t width, uint16_t height, uint32_t flags, uint64_t key, uint16_t* slot, uint16_t* texture,
                 bool* reused);
    // The renderer's layer callback: acquire on the singleton, answering
    // with the slot's render target.
    static bool acquireCallback(void* user, uint16_t width, uint16_t height, uint32_t flags, uint64_t key,
                                uint16_t* target, uint16_t* texture, bool* reused);
    // One scratch target shared by the blur passes of a frame; kNone on failure.
    uint16_t acquireScratch(uint16_t width, uint16_t height);
    void markRendered(uint16_t slot, uint64_t key, uint16_t width, uint16_t height);
    // The same for the slot of a render target, as the renderer knows it.
    void markTargetRendered(uint16_t target, uint64_t key, uint16_t width, uint16_t height);

    void beginFrame();
    void trim();
    void shutdown();
    // Destroys every target, then uses ops (the defaults for null).
    void setTargetOps(const TargetOps* ops);

    uint16_t target(uint16_t slot) const;
    uint16_t texture(uint16_t slot) const;
    void allocatedSize(uint16_t slot, uint16_t* width, uint16_t* height) const;
    uint32_t liveSlots() const;
    uint32_t bytesInUse() const { return m_bytesInUse; }
    uint32_t failures() const { return m_failures; }
    uint32_t created() const { return m_created; }
    uint32_t frame() const { return m_frame; }
    bool isShutDown() const { return m_shutDown; }

    // Sizes grow to multiples of 64; 0xFFFF when that would not fit.
    static uint16_t quantize(uint16_t v);

private:
    static uint32_t slotBytes(const Slot& s);
    uint16_t claim(uint16_t width, uint16_t height, bool stencil);
    bool createTarget(Slot& slot, uint16_t width, uint16_t height, bool stencil);
    void destroySlot(Slot& slot);
    void destroyAll();

    Slot m_slots[kSlots];
    TargetOps m_ops;
    uint32_t m_frame = 1;
    uint32_t m_bytesInUse = 0;
    uint32_t m_budget = kBudgetBytes;
    uint32_t m_failures = 0;
    uint32_t m_created = 0;
    uint32_t m_scratchFrame = 0;
    uint16_t m_scratchSlot = kNone;
    bool m_shutDown = false;
};

} // namespace zr
