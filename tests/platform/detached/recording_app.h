#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "detached/linux/app_i.h"

namespace detached::test {

// An application that writes each callback it receives as one line of text.
class RecordingApp : public AppI {
public:
    RecordingApp() : AppI("test", "") {}
    void init(int, char**, const AppInitArgs&) override {}
    int shutdown() override { return 0; }
    bool update() override { return false; }

    void onKey(WindowHandle h, Key key, Modifier m, bool down, bool repeat, int character, int unshifted,
               Key physical) override;
    void onChar(WindowHandle h, uint8_t count, const uint8_t* utf8, Modifier m, bool repeat) override;
    void onTextInput(WindowHandle h, const char* text, size_t length) override;
    void onMouseMove(WindowHandle h, int x, int y, float wheelX, float wheelY, Modifier m) override;
    void onMouseButton(WindowHandle h, int x, int y, MouseButton button, bool down, Modifier m) override;
    void onMouseLeave(WindowHandle h) override;
    void onClose(WindowHandle h) override;
    void onFocusChanged(WindowHandle h, bool focused) override;
    void onSizeMove(WindowHandle h, const WindowState& state) override;
    void onCreateWindow(WindowHandle h, const WindowState& state, qk::EdgeInset, BorderStyle) override;
    void onDestroyWindow(WindowHandle h) override;
    void onDragEnter(WindowHandle h, const std::vector<std::string>& paths, int x, int y) override;
    void onDragOver(WindowHandle h, int x, int y) override;
    void onDragLeave(WindowHandle h) override;
    void onDropFiles(WindowHandle h, const std::vector<std::string>& paths, int x, int y) override;
    void onDropRefused(WindowHandle h, int x, int y, const std::string& refusal) override;
    void onFileDragEnded(WindowHandle h, uint32_t drag) override;
    void onMarkedText(WindowHandle h, const char* text, size_t length) override;
    void onTouch(WindowHandle h, TouchPhase phase, int x, int y, int touchId, Modifier m) override;
    void onTouchpadGesturePanStart(WindowHandle h, int x, int y, Modifier m) override;
    void onTouchpadGesturePanMove(WindowHandle h, int dx, int dy, Modifier m) override;
    void onTouchpadGesturePanRelease(WindowHandle h) override;
    void onMonitorChanged() override { lines.push_back("monitors"); }
    // Exposures come whenever a window is mapped or uncovered: counted, not
    // written, so that the lines stay what the tests did.
    void onRepaint(WindowHandle, const std::vector<ExposedBox>& boxes) override {
        ++repaints;
        exposed.insert(exposed.end(), boxes.begin(), boxes.end());
    }
    // Records taken so far: a batch that adds none is the last.
    size_t heard() const { return lines.size() + repaints; }

    // Takes every queued record through processWindowEvents, batch by
    // batch, and answers the lines they gave; `state` is left as the last
    // batch's window state.
    std::vector<std::string> takeQueued(WindowState& state);

    std::vector<std::string> lines;
    // The paths of the last drop whole: a line keeps only their start.
    std::vector<std::string> dropped;
    size_t repaints = 0;
    std::vector<ExposedBox> exposed;
    // Each size record's size with the last size request it answers, in order.
    struct SizeAnswer {
        uint32_t request;
        unsigned width, height;
    };
    std::vector<SizeAnswer> answers;
};

} // namespace detached::test
