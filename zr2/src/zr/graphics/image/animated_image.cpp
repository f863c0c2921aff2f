/*
 * Decodes a GIF into one buffer of consecutive RGBA frames and plays it through delayed messages
 * to itself. start posts the first message; onMessageReceived shows the next frame and posts the
 * message after it, so one chain runs until stop clears playing and removes what is pending.
 * Loading stops playback first, and start has to be called again afterwards.
 */
#include "zr/graphics/image/animated_image.h"

#include "qk/memory/temp_buffer.h"
#include "zr/file/file_path.h"
#include "zr/graphics/image/bitmap_loader_stbi.h"
#include "zr/runtime/zr_system.h"

namespace zr {

namespace {

constexpr TextureFormat kRgba8 = 1;
// Linear filtering, clamped at the edges.
constexpr TextureFlags kAnimationFlags = 0x56;
// Used for frames whose delay is 0 or negative, which would otherwise spin through the message
// queue.
constexpr int kDefaultDelayMs = 100;

} // namespace

AnimatedImage::~AnimatedImage() {
    stop();
    if (texture != kInvalidTexture) ZRSystem::destroyTexture(texture);
}

void AnimatedImage::clear() {
    stop();
    if (texture != kInvalidTexture) {
        ZRSystem::destroyTexture(texture);
        texture = kInvalidTexture;
    }
    frames.clear();
    delays.clear();
    width = height = frameCount = currentFrame = 0;
}

bool AnimatedImage::loadFromFile(const FilePath& path) {
    stop();
    qk::TempBuffer buffer;
    if (!buffer.appendFile(path.view())) return false;
    return loadFromMemory(reinterpret_cast<const unsigned char*>(buffer.view().data()),
                          static_cast<int>(buffer.view().size()));
}

bool AnimatedImage::loadFromMemory(const unsigned char* data, int size) {
    clear();
    GifFrameData gif;
    // The loader returns 0 on success. The side limit keeps width and height within the unsigned
    // short that _createTexture casts them to.
    if (BitmapLoaderSTBI::loadGifFromMemory(data, size, gif, 0) != 0 || gif.frameCount < 2 || gif.width >= 65536 ||
        gif.height >= 65536)
        return false;
    frames = std::move(gif.pixels);
    delays = std::move(gif.delays);
    width = gif.width;
    height = gif.height;
    frameCount = gif.frameCount;
    currentFrame = 0;
    _createTexture();
    return true;
}

void AnimatedImage::_createTexture() {
    if (width <= 0 || height <= 0 || frames.empty()) return;
    // The cast comes first so that the product is not computed as int: 30000 x 30000 x 4 would
    // overflow it.
    const size_t frameBytes = static_cast<size_t>(width) * height * 4;
    texture = ZRSystem::createTexture(static_cast<unsigned short>(width), static_cast<unsigned short>(height),
                                      frames.data() + frameBytes * static_cast<size_t>(currentFrame), kRgba8,
                                      kAnimationFlags);
}

void AnimatedImage::start(ZRWidget* widgetToRepaint) {
    // A second start while playing does nothing, not even change the widget; otherwise two message
    // chains would run and double the speed.
    if (playing || frameCount < 2) return;
    widget = widgetToRepaint;
    playing = true;
    _scheduleNextFrame();
}

// Leaves currentFrame as it is, so a later start goes on from the frame shown.
void AnimatedImage::stop() {
    playing = false;
    deleteMessagesById(kFrameMessage);
}

void AnimatedImage::_scheduleNextFrame() {
    if (!playing || frameCount < 2) return;
    const int delay = delays[static_cast<size_t>(currentFrame)];
    // Milliseconds become seconds: a delay of 40 waits 0.04, and 0 waits 0.1.
    postNewMessageDelayed(kFrameMessage, nullptr, (delay > 0 ? delay : kDefaultDelayMs) / 1000.0);
}

void AnimatedImage::_advanceFrame() {
    // Wraps to frame 0 after the last one; start has made sure that frameCount is at least 2.
    currentFrame = (currentFrame + 1) % frameCount;
    if (texture != kInvalidTexture) {
        const size_t frameBytes = static_cast<size_t>(width) * height * 4;
        ZRSystem::updateTexture(texture, 0, 0, width, height,
                                frames.data() + frameBytes * static_cast<size_t>(currentFrame));
    }
    if (widget != nullptr && invalidateWidget != nullptr) invalidateWidget(widget);
}

void AnimatedImage::onMessageReceived(Message* message) {
    if (message->id != kFrameMessage || !playing) return;
    // Advancing comes first because the wait is read from the delay of the frame now shown.
    _advanceFrame();
    _scheduleNextFrame();
}

} // namespace zr
