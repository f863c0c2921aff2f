#include "zra/widgets/cpu_meter.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zra/core/plugin_instance.h"

#include <algorithm>
#include <cstdio>

namespace kvui {

CpuMeter::~CpuMeter() {
    if (instance != nullptr) instance->measureLoad = 0;
}

bool CpuMeter::updateText(double now) {
    if (instance == nullptr) return false;
    if (shown >= 0 && now - lastUpdate < 1.0) return false;
    lastUpdate = now;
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

float CpuMeter::fontSizeFor(int height) const {
    return textSize > 0 ? textSize : textSizeFactor * float(height);
}

void CpuMeter::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    if (text_[0] == 0) return;
    zr::FontSpec spec = getFontSpec();
    spec.setFontFamily("Iosevka");
    spec.setSize(fontSizeFor(getRect().h));
    zr::FontPtr font = zr::FontManager::instance().getFont(spec, zr::FontMissAll);
    if (!font) return;
    const zr::TextPaintConfig config = zr::FontStash::makeTextConfig(
        font, alert_ ? alertColor : normalColor, zr::AlignCenter | zr::AlignMiddle);
    zr::FontStash::drawText(list, config, {float(getRect().w) * 0.5f, float(getRect().h) * 0.5f}, text_);
}

} // namespace kvui
