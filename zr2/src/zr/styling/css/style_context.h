#pragma once

#include "qk/string/immutable_string.h"
#include "zr/styling/css/css_variables.h"
#include "zr/styling/css/style_sheet.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr::css {

class SharedSheetCache;

// Cascade state shared by the widgets under one style root. Reference
// counted; a context owned by the process environment hands itself back to
// its owner when the last reference goes.
//
// Today it holds only what the parser and the shared sheet cache hand it:
// image registrations, its providers and its own variables. The cascade
// builds on it later. UI thread only.
class StyleContext {
public:
    using DestroyOwned = void (*)(void* owner, StyleContext* context);

    struct ImageRegistration {
        uint32_t id = 0;
        qk::ImmutableString path;
        // 0 atlas fragment, 2 texture.
        int target = 0;
        float rasterSize = 0;
        bool loadRequested = false;
    };

    struct Provider {
        StyleSheet* sheet = nullptr;
        int priority = 0;
        bool owned = false;
        // Set for sheets of the shared cache, which gets them back.
        SharedSheetCache* cache = nullptr;
    };

    StyleContext() = default;
    StyleContext(const StyleContext&) = delete;
    StyleContext& operator=(const StyleContext&) = delete;
    ~StyleContext() { dropProviders(); }

    void addRef() { ++refCount; }
    void release() {
        if (refCount > 0) --refCount;
        if (refCount == 0 && destroyOwned != nullptr) destroyOwned(owner, this);
    }
    void reset() {
        ++resets;
        dropProviders();
    }

    void registerImage(std::string_view name, std::string_view path, int target, bool warnIfMissing,
                       bool deferred) {
        (void)warnIfMissing;
        (void)deferred;
        uint32_t id = cssId(name);
        if (ImageRegistration* existing = findImage(id)) {
            if (existing->path == path) existing->target = target;
            return;
        }
        imageIndex[id] = images.size();
        images.push_back({id, qk::ImmutableString(path), target, 0, false});
    }
    void promoteImageToTexture(uint32_t id, bool deferred, bool force) {
        ImageRegistration* image = findImage(id);
        if (image == nullptr || image->target == 2 || (!force && image->rasterSize > 0)) return;
        (void)deferred;
        image->target = 2;
    }
    void setBackgroundImageRasterSize(uint32_t id, float size) {
        if (ImageRegistration* image = findImage(id)) image->rasterSize = std::max(size, 0.0f);
    }
    void loadDeferredImages() {
        for (ImageRegistration& image : images)
            image.loadRequested = true;
    }
    void loadRegisteredImage(uint32_t id) {
        if (ImageRegistration* image = findImage(id)) image->loadRequested = true;
    }
    int getImageTarget(uint32_t id) const {
        const ImageRegistration* image = findImage(id);
        return image ? image->target : 0;
    }
    float getImageRasterSize(uint32_t id) const {
        const ImageRegistration* image = findImage(id);
        return image ? image->rasterSize : 0;
    }

    // Inserted after the providers of equal priority.
    void addProvider(StyleSheet* sheet, int priority, bool owned) {
        insertProvider({sheet, priority, owned, nullptr});
    }
    void addSharedProvider(StyleSheet* sheet, int priority, SharedSheetCache* cache) {
        insertProvider({sheet, priority, false, cache});
    }
    bool hasSharedProvider(const StyleSheet* sheet) const {
        return std::any_of(providers.begin(), providers.end(),
                           [sheet](const Provider& p) { return p.sheet == sheet && p.cache != nullptr; });
    }
    // Drops one provider; an owned sheet is deleted, a shared one returned.
    void removeProvider(const StyleSheet* sheet);

    const ImageRegistration* findImage(uint32_t id) const {
        auto it = imageIndex.find(id);
        return it == imageIndex.end() ? nullptr : &images[it->second];
    }
    ImageRegistration* findImage(uint32_t id) {
        return const_cast<ImageRegistration*>(static_cast<const StyleContext*>(this)->findImage(id));
    }

    uint32_t refCount = 0;
    // Set for contexts the process environment owns.
    DestroyOwned destroyOwned = nullptr;
    void* owner = nullptr;
    int resets = 0;

    CSSVariables variables;
    std::vector<ImageRegistration> images;
    // Position of each registration in images, by id.
    std::unordered_map<uint32_t, size_t> imageIndex;
    std::vector<Provider> providers;

private:
    void insertProvider(const Provider& provider) {
        auto at = std::find_if(providers.begin(), providers.end(),
                               [&](const Provider& p) { return p.priority > provider.priority; });
        providers.insert(at, provider);
    }
    void dropProvider(const Provider& provider);
    void dropProviders() {
        std::vector<Provider> dropped;
        dropped.swap(providers);
        for (const Provider& p : dropped)
            dropProvider(p);
    }
};

} // namespace zr::css

#include "zr/styling/css/shared_sheet_cache.h"

namespace zr::css {

inline void StyleContext::dropProvider(const Provider& provider) {
    if (provider.cache != nullptr)
        provider.cache->release(provider.sheet);
    else if (provider.owned)
        delete provider.sheet;
}

inline void StyleContext::removeProvider(const StyleSheet* sheet) {
    auto it = std::find_if(providers.begin(), providers.end(),
                           [sheet](const Provider& p) { return p.sheet == sheet; });
    if (it == providers.end()) return;
    Provider provider = *it;
    providers.erase(it);
    dropProvider(provider);
}

} // namespace zr::css
