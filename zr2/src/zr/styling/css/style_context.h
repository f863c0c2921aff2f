#pragma once

#include <cstdint>

namespace zr::css {

// Cascade state shared by the widgets under one style root. Reference
// counted; a context owned by the process environment hands itself back to
// its owner when the last reference goes.
class StyleContext {
public:
    using DestroyOwned = void (*)(void* owner, StyleContext* context);

    void addRef() { ++refCount; }
    void release() {
        if (refCount > 0) --refCount;
        if (refCount == 0 && destroyOwned != nullptr) destroyOwned(owner, this);
    }
    void reset() { ++resets; }

    uint32_t refCount = 0;
    // Set for contexts the process environment owns.
    DestroyOwned destroyOwned = nullptr;
    void* owner = nullptr;
    int resets = 0;
};

// Parsed sheets shared between style contexts.
struct SharedSheetCache {
    void* first = nullptr;
    void* second = nullptr;
    void* third = nullptr;
};

} // namespace zr::css
