#pragma once

namespace zr {

// Loads images into textures; the runtime asks it to drop its textures before
// the renderer context goes.
class ImageManager {
public:
    void destroyTextures() { ++texturesDestroyed; }

    int texturesDestroyed = 0;
};

} // namespace zr
