#include "zra/widgets/cpu_meter.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/runtime/process_frame_state.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/fit_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kvui {

CpuMeter::~CpuMeter() {
    if (instance != nullptr) instance->measureLoad = 0;
}

bool CpuMeter::updateText(double now) {
    if (instance == nullptr) return false;
    if (shown >= 0 && now - lastUpdate < kReadSeconds) {
        wakeForNextRead(now);
        return false;
    }
    lastUpdate = now;
    wakeForNextRead(now);
    const float load = instance->averageLoad;
    const int value = std::clamp(int(load * 100.0f + 0.5f), 0, 999);
    const bool high = load >= 0.75f;
    if (value == shown && high == alert_) return false;
    shown = value;
    alert_ = high;
    std::snprintf(text_, sizeof(text_), "CPU %d%%", value);
    invalidate();
    return true;
}

// The load changes on the audio thread without telling anyone: the meter's
// own timer is the one frame a second an idle editor makes.
void CpuMeter::wakeForNextRead(double now) const {
    const double due = std::ceil((lastUpdate + kReadSeconds - now) * 1000.0);
    zr::ProcessFrameState::instance().wakeWithin(int32_t(std::clamp(due, 1.0, kReadSeconds * 1000.0)));
}

bool CpuMeter::setStatus(std::string_view status) {
    if (status == status_) return false;
    status_.assign(status);
    // The load read before the stream stopped is stale.
    shown = -1;
    invalidate();
    return true;
}

float CpuMeter::fontSizeFor(int height) const {
    return textSize > 0 ? textSize : textSizeFactor * float(height);
}

void CpuMeter::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    if (text()[0] == 0) return;
    zr::FontSpec spec = getFontSpec();
    spec.setFontFamily("Iosevka");
    spec.setSize(fontSizeFor(getRect().h));
    zr::FontPtr font = zr::FontManager::instance().getFont(spec, zr::FontMissAll);
    if (!font) return;
    const zr::TextPaintConfig config = zr::FontStash::makeTextConfig(
        font, alert_ && status_.empty() ? alertColor : normalColor, zr::AlignCenter | zr::AlignMiddle);
    const float width = float(getRect().w);
    const qk::Vec2T<float> centre{width * 0.5f, float(getRect().h) * 0.5f};
    if (status_.empty()) zr::FontStash::drawText(list, config, centre, text_);
    else zr::FontStash::drawText(list, config, centre, zra::fitText(config, status_, "", width).view());
}

} // namespace kvui
