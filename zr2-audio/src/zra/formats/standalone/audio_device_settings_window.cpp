/*
 * Wraps the settings panel in a window and, before each frame's base processing, fits the window
 * into its parent.
 */
#include "zra/formats/standalone/audio_device_settings_window.h"

#include "zra/formats/standalone/audio_device_settings_panel.h"

#include <algorithm>

namespace zr {

ZRAudioDeviceSettingsWindow::ZRAudioDeviceSettingsWindow(AudioDevice& device) {
    setText(qk::ImmutableString("Audio Settings"));
    panel = new ZRAudioDeviceSettingsPanel(device);
    panel->setGravity(Gravity::All);
    panel->setRect(getPaddingRect());
    addContentChildRelative(panel, WidgetZRel::Before, nullptr);
}

ZRAudioDeviceSettingsWindow::~ZRAudioDeviceSettingsWindow() = default;

void ZRAudioDeviceSettingsWindow::keepInsideParent() {
    const ZRWidget* parent = getParent();
    if (parent == nullptr || isDying()) return;
    const qk::Vec2T<int> room = parent->getRect().getSize();
    // A parent without any area yet gives nothing to fit into, and the window would shrink to
    // nothing.
    if (room.x < 1 || room.y < 1) return;
    const qk::RectT<int> now = getOuterRect();
    qk::RectT<int> kept = now;
    // Size comes before position, so the upper bounds given to clamp cannot be negative. In a
    // parent 800 wide, a window 300 wide at x 700 moves to 500.
    kept.w = std::min(now.w, room.x);
    kept.h = std::min(now.h, room.y);
    kept.x = std::clamp(now.x, 0, room.x - kept.w);
    kept.y = std::clamp(now.y, 0, room.y - kept.h);
    if (kept != now) setOuterRect(kept);
}

void ZRAudioDeviceSettingsWindow::onProcess(const ProcessProps& props) {
    keepInsideParent();
    ZRWindow::onProcess(props);
}

} // namespace zr
