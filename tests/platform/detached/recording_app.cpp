#include "recording_app.h"

#include <cstdio>

#include "detached/linux/app_loop.h"

namespace detached::test {

namespace {

template <typename... Args>
std::string line(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof(text), format, args...);
    return text;
}

} // namespace

void RecordingApp::onKey(WindowHandle h, Key key, Modifier m, bool down, bool repeat, int character, int unshifted,
                         Key physical) {
    lines.push_back(line("key %d %s m=%x %s%s ch=%d un=%d phys=%s", h, detached::getName(key), m, down ? "down" : "up",
                         repeat ? " repeat" : "", character, unshifted, detached::getName(physical)));
}

void RecordingApp::onChar(WindowHandle h, uint8_t count, const uint8_t* utf8, Modifier m, bool repeat) {
    lines.push_back(line("char %d n=%d b0=%d m=%x%s", h, count, utf8[0], m, repeat ? " repeat" : ""));
}

void RecordingApp::onTextInput(WindowHandle h, const char* text, size_t length) {
    lines.push_back(line("text %d %.*s", h, int(length), text));
}

void RecordingApp::onMarkedText(WindowHandle h, const char* text, size_t length) {
    lines.push_back(line("marked %d [%.*s]", h, int(length), text ? text : ""));
}

void RecordingApp::onTouch(WindowHandle h, TouchPhase phase, int x, int y, int touchId, Modifier m) {
    static const char* const kPhases[] = {"down", "up", "move", "cancel"};
    lines.push_back(line("touch %d %s %d,%d id=%d m=%x", h, kPhases[int(phase) & 3], x, y, touchId, m));
}

void RecordingApp::onTouchpadGesturePanStart(WindowHandle h, int x, int y, Modifier m) {
    lines.push_back(line("panstart %d %d,%d m=%x", h, x, y, m));
}

void RecordingApp::onTouchpadGesturePanRelease(WindowHandle h) {
    lines.push_back(line("panrelease %d", h));
}

void RecordingApp::onMouseMove(WindowHandle h, int x, int y, float wheelX, float wheelY, Modifier m) {
    lines.push_back(line("move %d %d,%d wheel %.1f,%.1f m=%x", h, x, y, double(wheelX), double(wheelY), m));
}

void RecordingApp::onMouseButton(WindowHandle h, int x, int y, MouseButton button, bool down, Modifier m) {
    lines.push_back(line("button %d %d,%d b=%d %s m=%x", h, x, y, int(button), down ? "down" : "up", m));
}

void RecordingApp::onMouseLeave(WindowHandle h) {
    lines.push_back(line("leave %d", h));
}

void RecordingApp::onClose(WindowHandle h) {
    lines.push_back(line("close %d", h));
}

void RecordingApp::onFocusChanged(WindowHandle h, bool focused) {
    lines.push_back(line("focus %d %d", h, focused ? 1 : 0));
}

void RecordingApp::onSizeMove(WindowHandle h, const WindowState& s) {
    lines.push_back(line("sizemove %d %ux%u fb %ux%u at %d,%d dpi %u", h, s.width, s.height, s.framebufferWidth,
                         s.framebufferHeight, s.x, s.y, s.dpi));
    answers.push_back({s.answeredSizeRequest, s.width, s.height});
}

void RecordingApp::onCreateWindow(WindowHandle h, const WindowState& s, qk::EdgeInset, BorderStyle border) {
    lines.push_back(line("create %d %ux%u border %d", h, s.width, s.height, int(border)));
}

void RecordingApp::onDestroyWindow(WindowHandle h) {
    lines.push_back(line("destroy %d", h));
}

namespace {

std::string joined(const std::vector<std::string>& paths) {
    std::string text;
    for (auto& p : paths)
        text += " " + p;
    return text;
}

} // namespace

void RecordingApp::onDragEnter(WindowHandle h, const std::vector<std::string>& paths, int x, int y) {
    lines.push_back(line("dragenter %d %d,%d%s", h, x, y, joined(paths).c_str()));
}

void RecordingApp::onDragOver(WindowHandle h, int x, int y) {
    lines.push_back(line("dragover %d %d,%d", h, x, y));
}

void RecordingApp::onDragLeave(WindowHandle h) {
    lines.push_back(line("dragleave %d", h));
}

void RecordingApp::onDropFiles(WindowHandle h, const std::vector<std::string>& paths, int x, int y) {
    lines.push_back(line("drop %d %d,%d%s", h, x, y, joined(paths).c_str()));
    dropped = paths;
}

void RecordingApp::onDropRefused(WindowHandle h, int x, int y, const std::string& refusal) {
    lines.push_back(line("refused %d %d,%d %s", h, x, y, refusal.c_str()));
}

void RecordingApp::onFileDragEnded(WindowHandle h, uint32_t drag) {
    lines.push_back(line("drag %u ended in %d", drag, h));
}

void RecordingApp::onTouchpadGesturePanMove(WindowHandle h, int dx, int dy, Modifier m) {
    lines.push_back(line("pan %d %d,%d m=%x", h, dx, dy, m));
}

std::vector<std::string> RecordingApp::takeQueued(WindowState& state) {
    lines.clear();
    for (int batch = 0; batch < 100; ++batch) {
        const size_t before = heard();
        processWindowEvents(this, state, 0);
        if (heard() == before)
            break;
    }
    return lines;
}

} // namespace detached::test
