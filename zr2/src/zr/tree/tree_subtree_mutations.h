#pragma once

#include "qk/container/stable_dyn_handle_data_allocator.h"
#include "zr/model/list_mutations.h"

#include <cstdint>

namespace zr {

class ZRTreeViewContainer;

// The source changes under one parent whose child rows a container shows,
// merged until the builder applies them at its next update.
struct SubtreeMutations {
    ListMutations mutations;
    // The container showing the parent's children; null once detached.
    ZRTreeViewContainer* container = nullptr;
};

// The builder's records, one per container at most. The container keeps
// its record's handle, so the record is found without a search; both
// sides always point at each other or at nothing.
class SubtreeMutationPool {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr uint16_t kMaxLive = 1023;
    static constexpr qk::BlockConfig kBlocks{8, 8};

    SubtreeMutationPool() = default;
    ~SubtreeMutationPool() { reset(); }
    SubtreeMutationPool(const SubtreeMutationPool&) = delete;
    SubtreeMutationPool& operator=(const SubtreeMutationPool&) = delete;

    // The container's record, made on first use; null when kMaxLive
    // records are live already.
    SubtreeMutations* attach(ZRTreeViewContainer& container);
    // Detaches and frees one record; kNone is ignored.
    void free(uint16_t handle);
    // Detaches every record and empties the pool, keeping its slots.
    void reset();

    SubtreeMutations* get(uint16_t handle);
    uint16_t liveCount() const { return records.getSize(); }
    uint64_t capacity() const { return records.getCapacity(); }
    // The live record allocated last (kNone when there is none), so that
    // records are applied newest first.
    uint16_t newest() const;

private:
    qk::StableDynHandleDataAllocator<SubtreeMutations, uint16_t, kBlocks> records;
};

} // namespace zr
