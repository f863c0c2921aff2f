#pragma once

#include "qk/math/vec2.h"
#include "qk/string/immutable_string.h"

#include <cstdint>

namespace zr {

class ImageManager;

enum class ImageState : int32_t { None = 0, FileNotRead = 1, Failed = 2, Loading = 3, Loaded = 4 };

// One cached picture and its texture, shared by every Image that shows it.
// Made by the image manager; freed by the last Image letting go. UI thread.
class ImageRep {
public:
    qk::ImmutableString name;
    ImageManager* manager = nullptr; // null once detached
    int32_t refCount = 0;
    uint32_t key = 0;
    ImageState state = ImageState::None;
    uint16_t texture = 0xFFFF;

    ImageRep* incRefCount() {
        ++refCount;
        return this;
    }
    // At zero the texture goes, the key leaves the manager's table and the
    // rep is freed.
    void decRefCount();
};

// A counted reference to a cached picture; empty when it holds no rep.
class Image {
public:
    Image() = default;
    explicit Image(ImageRep* rep);
    Image(const Image& other);
    Image& operator=(const Image& other);
    ~Image();

    bool empty() const { return rep == nullptr; }
    // The texture's size; 0 by 0 without a texture.
    qk::Vec2T<int> size() const;
    void setImageRep(ImageRep* newRep);
    ImageRep* getImageRep() const { return rep; }

private:
    ImageRep* rep = nullptr;
};

} // namespace zr
