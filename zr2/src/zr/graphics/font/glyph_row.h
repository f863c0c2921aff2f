#pragma once

#include "qk/memory/arena_allocator.h"
#include "zr/graphics/font/positioned_glyph.h"
#include "zr/runtime/zr_system.h"

#include <cstddef>
#include <vector>

namespace zr {

// Standard allocator over the calling thread's temporary arena: containers
// using it live within the frame and on the thread that made them.
template <typename T> struct TempArenaAllocator {
    using value_type = T;
    TempArenaAllocator() = default;
    template <typename U> TempArenaAllocator(const TempArenaAllocator<U>&) {}
    T* allocate(size_t n) {
        return static_cast<T*>(ZRSystem::getTempAllocator().alloc(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, size_t) { ZRSystem::getTempAllocator().free(p); }
    template <typename U> bool operator==(const TempArenaAllocator<U>&) const { return true; }
};

// A laid-out row: glyphs in the temporary arena and the pen after the last.
struct GlyphRow {
    std::vector<PositionedGlyph, TempArenaAllocator<PositionedGlyph>> glyphs;
    float endX = 0.0f;

    void clear() {
        glyphs.clear();
        endX = 0.0f;
    }
};

} // namespace zr
