#pragma once

namespace zr {

// Stands in for the platform font renderer until one exists.
class FontRendererDummy {};

// The process's fonts. initialize adds the font renderer (the dummy while no
// platform renderer exists); finalize drops it.
class FontManager {
public:
    static FontManager& instance() {
        static FontManager manager;
        return manager;
    }

    void initialize() {
        renderer = &dummy;
        initialized = true;
    }
    void finalize() {
        renderer = nullptr;
        initialized = false;
    }

    bool initialized = false;
    FontRendererDummy* renderer = nullptr;

private:
    FontRendererDummy dummy;
};

} // namespace zr
