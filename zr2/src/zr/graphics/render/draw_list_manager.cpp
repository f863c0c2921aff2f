/*
 * Hands out draw list slots and empties the lists that depend on one another. The first m_count
 * entries of m_dense are the live handles and the rest are the free ones, while m_sparse gives
 * each live handle its position, so taking and returning a slot needs no search. Dependencies are
 * not stored: a flush scans the recorded commands of the live lists for submissions of the flushed
 * one and works upwards from there. initialize must come before alloc, and lists should be freed
 * before finalize drops the context.
 */
#include "zr/graphics/render/draw_list_manager.h"

#include "vg/command_list.h"
#include "vg/vg_context.h"

namespace zr {

namespace {

thread_local DrawListManager* t_current = nullptr;

} // namespace

DrawListManager::DrawListManager() {
    for (uint16_t i = 0; i < kCapacity; ++i) {
        m_dense[i] = i;
        // 0xFFFF is never below m_count, so isLive answers false until the handle is allocated.
        m_sparse[i] = 0xFFFF;
    }
}

DrawListManager* DrawListManager::current() {
    return t_current;
}

void DrawListManager::initialize(vg::Context* ctx) {
    m_ctx = ctx;
    t_current = this;
}

void DrawListManager::finalize() {
    m_ctx = nullptr;
    // A manager initialised later on this thread stays current.
    if (t_current == this) t_current = nullptr;
}

DrawListHandle DrawListManager::alloc(DrawListFlags flags) {
    if (m_count == kCapacity || m_ctx == nullptr) return kNoDrawList;
    const uint16_t h = m_dense[m_count];
    m_sparse[h] = m_count++;
    const vg::CommandListHandle commandList = vg::createCommandList(m_ctx, flags);
    if (commandList == 0xFFFF) {
        // Gives the handle back. It is still the last live entry, so lowering the count does the
        // work and the swap writes the same values again.
        const uint16_t p = m_sparse[h];
        const uint16_t last = m_dense[--m_count];
        m_dense[m_count] = h;
        m_dense[p] = last;
        m_sparse[last] = p;
        return kNoDrawList;
    }
    DrawList& slot = m_slots[h];
    slot.commandList = commandList;
    slot.stateDepth = 0;
    slot.transformMark = -1;
    return h;
}

bool DrawListManager::submits(DrawListHandle list, vg::CommandListHandle child) const {
    const vg::CommandList* cl = vg::getCommandList(m_ctx, m_slots[list].commandList);
    if (cl == nullptr) return false;
    uint32_t offset = 0;
    while (offset < cl->commandBufferPos) {
        const uint8_t* header = cl->commandBuffer + offset;
        if (vg::getAt<uint32_t>(header, 0) == uint32_t(vg::CommandType::SubmitCommandList) &&
            vg::getAt<uint16_t>(header + vg::kCommandHeaderSize, 0) == child)
            return true;
        // The second header word is the payload size: a 12-byte payload moves the offset by the
        // header size plus 12.
        offset += vg::kCommandHeaderSize + vg::getAt<uint32_t>(header, 4);
    }
    return false;
}

void DrawListManager::flushDrawList(DrawListHandle h) {
    if (!isLive(h) || m_ctx == nullptr) return;
    DrawList& slot = m_slots[h];
    // Set before the walk, so that if A submits B and B submits A, the inner flush skips A instead
    // of recursing forever.
    slot.flags |= DrawList::kFlushing;
    for (uint16_t i = 0; i < m_count; ++i) {
        const uint16_t k = m_dense[i];
        if (k == h || (m_slots[k].flags & DrawList::kFlushing) != 0) continue;
        if (submits(k, slot.commandList)) flushDrawList(k);
    }
    slot.contentHash = 0;
    slot.flags &= uint8_t(~(DrawList::kRecorded | DrawList::kFlushing));
    slot.reset();
}

void DrawListManager::free(DrawListHandle h) {
    if (!isLive(h) || m_ctx == nullptr) return;
    // Must come before the command list is destroyed, because the lists that submit it are found
    // by its handle.
    flushDrawList(h);
    vg::destroyCommandList(m_ctx, m_slots[h].commandList);
    m_slots[h].commandList = 0xFFFF;
    const uint16_t p = m_sparse[h];
    // The last live handle fills the gap. With 5, 8, 2 live, freeing 5 leaves 2, 8 and puts 5 next
    // in line for alloc.
    const uint16_t last = m_dense[--m_count];
    m_dense[m_count] = h;
    m_dense[p] = last;
    m_sparse[last] = p;
}

void DrawListManager::freeAll() {
    // The context test is needed to end the loop, since free does nothing without one.
    while (m_count != 0 && m_ctx != nullptr)
        free(m_dense[0]);
}

void DrawListManager::resetAll() {
    for (uint16_t i = 0; i < m_count; ++i)
        m_slots[m_dense[i]].reset();
}

bool DrawListManager::drawlistContainsSubmitted(DrawListHandle list, DrawListHandle sub) const {
    return submits(list, m_slots[sub].commandList);
}

void DrawListManager::commandBufferBytes(DrawListHandle handle, unsigned& used, unsigned& reserved) const {
    const vg::CommandList* cl = vg::getCommandList(m_ctx, m_slots[handle].commandList);
    used = cl != nullptr ? cl->commandBufferPos : 0;
    reserved = cl != nullptr ? cl->commandBufferCapacity : 0;
}

} // namespace zr
