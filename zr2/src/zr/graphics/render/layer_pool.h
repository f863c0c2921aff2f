#pragma once

namespace zr {

// The process's pool of off-screen layers. Layers themselves come with the
// renderer; the runtime starts its frames and shuts it down.
class LayerPool {
public:
    static LayerPool& instance() {
        static LayerPool pool;
        return pool;
    }
    // The renderer's layer-acquire callback; no layer while none exist.
    static void* acquireCallback(void*, int, int) { return nullptr; }

    void beginFrame() { ++frameCount; }
    void shutdown() { isShutDown = true; }

    unsigned long frameCount = 0;
    bool isShutDown = false;
};

} // namespace zr
