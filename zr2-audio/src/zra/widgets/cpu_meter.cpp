#include "zra/widgets/cpu_meter.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/widget/widget_event.h"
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
    const float load = instance->averageLoad.load(std::memory_order_relaxed);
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

void CpuMeter::addNotice(std::string text, std::string tooltip) {
    for (const Notice& queued : notices)
        if (queued.text == text && queued.tooltip == tooltip) return;
    notices.push_back({std::move(text), std::move(tooltip), 0});
    invalidate();
}

void CpuMeter::pollNotices(double now) {
    if (!notices.empty() && notices.front().until > 0 && now >= notices.front().until) dropNotice();
    if (notices.empty()) return;
    Notice& shown = notices.front();
    if (shown.until == 0) {
        shown.until = now + kNoticeSeconds;
        setTooltipText(qk::ImmutableString(shown.tooltip));
        invalidate();
    }
    // An idle editor makes no frames of its own: one is due when it ends.
    zr::ProcessFrameState::instance().wakeWithin(int32_t(std::ceil(std::max(shown.until - now, 0.001) * 1000.0)));
}

void CpuMeter::dropNotice() {
    notices.pop_front();
    setTooltipText(qk::ImmutableString());
    invalidate();
}

bool CpuMeter::onEvent(const zr::WidgetEvent& event) {
    // A press puts the notice away before its time: the next one, or the
    // load, shows from the next poll.
    if (event.type == zr::EventType::MouseDown && event.target == this && !notices.empty()) {
        dropNotice();
        return true;
    }
    return zr::ZRWidget::onEvent(event);
}

const char* CpuMeter::text() const {
    if (!notices.empty()) return notices.front().text.c_str();
    return status_.empty() ? text_ : status_.c_str();
}

// A notice names a file, then why: "name: reason". The name gives way in its
// middle before anything of the reason does.
qk::ImmutableString CpuMeter::fitMessage(const zr::TextPaintConfig& config, float width) const {
    const std::string_view message = text();
    const size_t colon = hasNotice() ? message.find(": ") : std::string_view::npos;
    if (colon == std::string_view::npos) return zra::fitText(config, message, "", width);
    return zra::fitMiddle(config, "", message.substr(0, colon), message.substr(colon), width);
}

float CpuMeter::fontSizeFor(int height) const {
    return textSize > 0 ? textSize : textSizeFactor * float(height);
}

void CpuMeter::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    drawn_ = qk::ImmutableString();
    if (text()[0] == 0) return;
    zr::FontSpec spec = getFontSpec();
    spec.setFontFamily("Iosevka");
    spec.setSize(fontSizeFor(getRect().h));
    zr::FontPtr font = zr::FontManager::instance().getFont(spec, zr::FontMissAll);
    if (!font) return;
    const bool alerting = hasNotice() || (alert_ && status_.empty());
    const zr::TextPaintConfig config = zr::FontStash::makeTextConfig(font, alerting ? alertColor : normalColor,
                                                                     zr::AlignCenter | zr::AlignMiddle);
    const float width = float(getRect().w);
    const qk::Vec2T<float> centre{width * 0.5f, float(getRect().h) * 0.5f};
    drawn_ = showsMessage() ? fitMessage(config, width) : qk::ImmutableString(text_);
    zr::FontStash::drawText(list, config, centre, drawn_.view());
}

} // namespace kvui
