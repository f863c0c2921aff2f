/*
 * Judges the editor from outside, by the window tree and pixels the X server reports, and plays a
 * short note straight through the processor; waiting is done by polling, with the caller's step
 * run between checks.
 */
#include "editor_host.h"

#include <X11/Xutil.h>

#include <chrono>
#include <set>
#include <vector>

namespace zra::test {

using namespace vst3;

bool panelDrawn(Display* display, Window w, int width, int height) {
    constexpr size_t kPanelColours = 8;
    XImage* image = XGetImage(display, w, width / 4, height / 4, unsigned(width / 2), unsigned(height / 2),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    // The host's background is counted from the start, so eight further colours are needed to
    // pass; an editor window still all black brings the set to only two.
    std::set<unsigned long> colours{kHostBackground};
    for (int y = 0; y < image->height && colours.size() <= kPanelColours; y += 4)
        for (int x = 0; x < image->width && colours.size() <= kPanelColours; x += 4)
            colours.insert(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return colours.size() > kPanelColours;
}

size_t childCount(Display* display, Window w) {
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    // A failed query reads as no children, so a caller polling for one child keeps waiting.
    if (!XQueryTree(display, w, &root, &parent, &list, &count)) return 0;
    if (list) XFree(list);
    return count;
}

bool spinUntil(const std::function<bool()>& done, const std::function<void()>& step) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The condition is tested before the clock, so one met during the last step still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        step();
    }
    return true;
}

bool playNote(HostedPlugin& plugin) {
    constexpr int32_t kFrames = 256;
    if (!plugin.setup(48000.0, kFrames)) return false;
    std::vector<float> left(kFrames), right(kFrames);
    float* channels[2] = {left.data(), right.data()};
    AudioBusBuffers bus{};
    bus.numChannels = 2;
    bus.channelBuffers32 = channels;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = kFrames;
    data.numOutputs = 1;
    data.outputs = &bus;
    // Eight blocks make 2048 frames, about 43 ms at 48 kHz; the release comes in block 6, 1536
    // frames after the note starts.
    for (int block = 0; block < 8; ++block) {
        EventList events;
        if (block == 0) events.noteOn(0, 60, 0.8f);
        if (block == 6) events.noteOff(0, 60);
        data.inputEvents = &events;
        if (plugin.processor->process(data) != result::kOk) return false;
    }
    return plugin.processor->setProcessing(0) == result::kOk && plugin.component->setActive(0) == result::kOk;
}

} // namespace zra::test
