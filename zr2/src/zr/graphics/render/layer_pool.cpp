/*
 * Keeps a fixed table of render targets and lends them out by size or by content key, within a
 * byte budget. beginFrame advances the frame number that decides which slots are free, idle or
 * still held. A caller acquires a slot, draws into it and then calls markRendered or
 * markTargetRendered; without that call the slot has no key and its content cannot be found again.
 * Creation, eviction and trimming all keep m_bytesInUse in step with the live targets.
 */
#include "zr/graphics/render/layer_pool.h"

#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <iterator>

namespace zr {

namespace {

constexpr uint32_t kUnkeyedIdleFrames = 2;
constexpr uint32_t kKeyedIdleFrames = 120;

// The process renderer's targets through the system facade; without a
// renderer (or one without targets) every creation is refused and replay
// draws layers straight into their parent.
constexpr TargetOps kDefaultTargetOps{
    &ZRSystem::createRenderTarget,
    [](uint16_t target) { ZRSystem::destroyRenderTarget(target); },
    &ZRSystem::renderTargetTexture,
};

} // namespace

LayerPool& LayerPool::instance() {
    static LayerPool pool;
    return pool;
}

// 100 becomes 128 and 128 stays as it is. From 65473 on, the next multiple of 64 would be 65536,
// which does not fit in 16 bits.
uint16_t LayerPool::quantize(uint16_t v) {
    return v < 65473 ? static_cast<uint16_t>((v + 63u) & ~63u) : 0xFFFF;
}

uint32_t LayerPool::slotBytes(const Slot& s) {
    return uint32_t(s.allocatedWidth) * s.allocatedHeight * (s.stencil != 0 ? 5 : 4);
}

// The subtraction is capped so that the byte count cannot wrap below zero. Resetting the slot
// makes its target kNone, which marks it as empty everywhere else.
void LayerPool::destroySlot(Slot& slot) {
    m_bytesInUse -= std::min(m_bytesInUse, slotBytes(slot));
    if (m_ops.destroy != nullptr) m_ops.destroy(slot.target);
    slot = Slot{};
}

void LayerPool::destroyAll() {
    for (Slot& s : m_slots)
        if (s.target != kNone) destroySlot(s);
    m_bytesInUse = 0;
    m_scratchSlot = kNone;
    m_scratchFrame = 0;
}

bool LayerPool::createTarget(Slot& slot, uint16_t width, uint16_t height, bool stencil) {
    // The default operations are installed on first use, so the pool works without a call to
    // setTargetOps.
    if (m_ops.create == nullptr) m_ops = kDefaultTargetOps;
    const uint16_t qw = quantize(width), qh = quantize(height);
    const uint32_t bytes = uint32_t(qw) * qh * (stencil ? 5 : 4);
    if (uint64_t(m_bytesInUse) + bytes > m_budget) {
        // Trimming spares slots handed out this frame and skips the empty slot being filled, so
        // the request is refused only if the targets of this frame leave too little room.
        trim();
        if (uint64_t(m_bytesInUse) + bytes > m_budget) return false;
    }
    const uint16_t target = m_ops.create(RenderTargetSpec{qw, qh, 1, stencil, 0x56});
    if (target == kNone) return false;
    slot.target = target;
    slot.texture = m_ops.texture(target);
    slot.allocatedWidth = qw;
    slot.allocatedHeight = qh;
    slot.stencil = stencil ? 1 : 0;
    m_bytesInUse += bytes;
    ++m_created;
    return true;
}

// Picks a slot in this order: a fitting target that is not in recent keyed use, a fitting keyed
// one from the last frame, an empty slot, and finally the least recently used slot, whose target
// is destroyed. Returns kNone when every slot is taken this frame or creation fails.
uint16_t LayerPool::claim(uint16_t width, uint16_t height, bool stencil) {
    // A target may be up to twice the requested size, but the rounded size is accepted as well: a
    // width of 20 would otherwise stop at 40 and refuse the 64 it is given when created.
    const uint32_t maxW = std::max<uint32_t>(quantize(width), 2u * width);
    const uint32_t maxH = std::max<uint32_t>(quantize(height), 2u * height);
    uint16_t firstEmpty = kNone;
    uint16_t best[2] = {kNone, kNone}; // [0]: keyed and used last frame; [1]: all others
    uint32_t bestArea[2] = {0, 0};
    for (uint16_t i = 0; i < kSlots; ++i) {
        const Slot& s = m_slots[i];
        if (s.target == kNone) {
            if (firstEmpty == kNone) firstEmpty = i;
            continue;
        }
        if (s.acquiredFrame == m_frame || (s.stencil != 0) != stencil) continue;
        if (s.allocatedWidth < width || s.allocatedWidth > maxW || s.allocatedHeight < height ||
            s.allocatedHeight > maxH)
            continue;
        // Keyed content used in the last frame may be asked for again in this one, so it is
        // overwritten only when nothing else fits. Within a group the smallest area wins.
        const int group = (s.contentKey != 0 && s.lastUsedFrame == m_frame - 1) ? 0 : 1;
        const uint32_t area = uint32_t(s.allocatedWidth) * s.allocatedHeight;
        if (best[group] == kNone || area < bestArea[group]) {
            best[group] = i;
            bestArea[group] = area;
        }
    }
    uint16_t chosen = best[1] != kNone ? best[1] : best[0];
    if (chosen == kNone) {
        chosen = firstEmpty;
        if (chosen == kNone) {
            for (uint16_t i = 0; i < kSlots; ++i) {
                const Slot& s = m_slots[i];
                if (s.acquiredFrame == m_frame) continue;
                if (chosen == kNone || s.lastUsedFrame < m_slots[chosen].lastUsedFrame) chosen = i;
            }
            if (chosen == kNone) return kNone;
            destroySlot(m_slots[chosen]);
        }
        if (!createTarget(m_slots[chosen], width, height, stencil)) return kNone;
    }
    Slot& s = m_slots[chosen];
    s.lastUsedFrame = s.acquiredFrame = m_frame;
    // The old content is about to be drawn over, so its key must no longer match.
    s.contentKey = 0;
    return chosen;
}

bool LayerPool::acquire(uint16_t width, uint16_t height, uint32_t flags, uint64_t key, uint16_t* slot,
                        uint16_t* texture, bool* reused) {
    *reused = false;
    const bool stencil = (flags & kStencil) != 0;
    // A backdrop layer is not looked up by key, even when it is keyed. A match needs the exact
    // content size, not just a large enough target, and the same stencil choice. The slot keeps
    // its key on a match, so it can be found again next frame.
    if ((flags & (kBackdrop | kKeyed)) == kKeyed && key != 0) {
        for (uint16_t i = 0; i < kSlots; ++i) {
            Slot& s = m_slots[i];
            if (s.target == kNone || s.contentKey != key || s.acquiredFrame == m_frame ||
                s.contentWidth != width || s.contentHeight != height || (s.stencil != 0) != stencil)
                continue;
            s.lastUsedFrame = s.acquiredFrame = m_frame;
            *slot = i;
            *texture = s.texture;
            *reused = true;
            return true;
        }
    }
    const uint16_t index = claim(width, height, stencil);
    if (index == kNone) {
        ++m_failures;
        return false;
    }
    Slot& s = m_slots[index];
    s.contentKey = 0;
    s.contentWidth = width;
    s.contentHeight = height;
    *slot = index;
    *texture = s.texture;
    return true;
}

bool LayerPool::acquireCallback(void*, uint16_t width, uint16_t height, uint32_t flags, uint64_t key,
                                uint16_t* target, uint16_t* texture, bool* reused) {
    // The renderer draws into the target itself: a slot number handed on
    // would name some other target (slot 0 is no target, slot 1 the first
    // one made in the process).
    LayerPool& pool = instance();
    uint16_t slot = kNone;
    // On failure target is left unwritten.
    if (!pool.acquire(width, height, flags, key, &slot, texture, reused)) return false;
    *target = pool.target(slot);
    return true;
}

// Returns a slot index, not a target. Later calls in the same frame share the slot while it is
// large enough; a larger request claims another slot, which then becomes the shared one. A failure
// here is not counted in m_failures.
uint16_t LayerPool::acquireScratch(uint16_t width, uint16_t height) {
    if (m_scratchSlot != kNone && m_scratchFrame == m_frame) {
        const Slot& s = m_slots[m_scratchSlot];
        if (s.target != kNone && s.allocatedWidth >= width && s.allocatedHeight >= height) return m_scratchSlot;
    }
    const uint16_t index = claim(width, height, false);
    if (index == kNone) return kNone;
    m_slots[index].contentKey = 0;
    m_slots[index].contentWidth = width;
    m_slots[index].contentHeight = height;
    m_scratchSlot = index;
    m_scratchFrame = m_frame;
    return index;
}

void LayerPool::markRendered(uint16_t slot, uint64_t key, uint16_t width, uint16_t height) {
    // The range test also catches kNone. A key of 0 leaves the slot unkeyed, with the short idle
    // limit.
    if (slot >= kSlots || m_slots[slot].target == kNone) return;
    m_slots[slot].contentKey = key;
    m_slots[slot].contentWidth = width;
    m_slots[slot].contentHeight = height;
}

void LayerPool::markTargetRendered(uint16_t target, uint64_t key, uint16_t width, uint16_t height) {
    if (target == kNone) return;
    for (uint16_t i = 0; i < kSlots; ++i)
        if (m_slots[i].target == target) markRendered(i, key, width, height);
}

void LayerPool::beginFrame() {
    ++m_frame;
    m_failures = 0;
    for (Slot& s : m_slots) {
        if (s.target == kNone) continue;
        const uint32_t limit = s.contentKey != 0 ? kKeyedIdleFrames : kUnkeyedIdleFrames;
        // Unsigned subtraction stays correct when the frame counter wraps. A target last used in
        // frame 10 goes in frame 13 without a key, and in frame 131 with one.
        if (m_frame - s.lastUsedFrame > limit) destroySlot(s);
    }
}

// Frees keyed content too. Targets acquired this frame stay, as their slots have already been
// handed to callers.
void LayerPool::trim() {
    for (Slot& s : m_slots)
        if (s.target != kNone && s.acquiredFrame != m_frame) destroySlot(s);
}

void LayerPool::shutdown() {
    destroyAll();
    m_shutDown = true;
}

void LayerPool::setTargetOps(const TargetOps* ops) {
    // The old targets must be destroyed before the operations change, because only the ones that
    // made them can free them.
    destroyAll();
    m_ops = ops != nullptr ? *ops : kDefaultTargetOps;
    m_created = 0;
}

uint16_t LayerPool::target(uint16_t slot) const {
    return slot < kSlots ? m_slots[slot].target : kNone;
}

uint16_t LayerPool::texture(uint16_t slot) const {
    return slot < kSlots ? m_slots[slot].texture : kNone;
}

void LayerPool::allocatedSize(uint16_t slot, uint16_t* width, uint16_t* height) const {
    *width = slot < kSlots ? m_slots[slot].allocatedWidth : 0;
    *height = slot < kSlots ? m_slots[slot].allocatedHeight : 0;
}

uint32_t LayerPool::liveSlots() const {
    return uint32_t(std::count_if(std::begin(m_slots), std::end(m_slots), [](const Slot& s) {
        return s.target != kNone;
    }));
}

} // namespace zr
