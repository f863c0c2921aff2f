#pragma once

#include "zr/file/zr_id.h"
#include "zr/runtime/message_handler.h"

#include <cstdint>
#include <vector>

namespace zr {

class FilePath;
class ZRWidget;

// Plays an animated GIF: every frame decoded up front, one texture whose
// pixels are replaced on each frame change, driven by delayed messages on
// the UI thread. Loops for ever while playing.
class AnimatedImage : public MessageHandler {
public:
    static constexpr ZRID kFrameMessage = makeZRID("gif_frame");

    // Asked to repaint the widget shown with the animation on every frame
    // change; installed by the process environment at start-up.
    static inline void (*invalidateWidget)(ZRWidget* widget) = nullptr;

    AnimatedImage() = default;
    ~AnimatedImage() override;

    // Stops; false when the file cannot be read (what was loaded stays).
    bool loadFromFile(const FilePath& path);
    // False for anything but a GIF of at least two frames under 65536
    // pixels a side; the animation is then empty.
    bool loadFromMemory(const unsigned char* data, int size);
    void start(ZRWidget* widgetToRepaint);
    void stop();
    void onMessageReceived(Message* message) override;

    void _scheduleNextFrame();
    void _advanceFrame();
    void _createTexture();

    std::vector<unsigned char> frames;
    std::vector<int> delays; // milliseconds
    int width = 0;
    int height = 0;
    int frameCount = 0;
    int currentFrame = 0;
    uint16_t texture = 0xFFFF;
    ZRWidget* widget = nullptr;
    bool playing = false;

private:
    void clear();
};

} // namespace zr
