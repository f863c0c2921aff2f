#pragma once

#include "qk/math/color.h"
#include "qk/string/immutable_string.h"
#include "zr/widget/zr_widget.h"

#include <deque>
#include <string>
#include <string_view>

namespace zra {
class PluginInstance;
}
namespace zr {
struct TextPaintConfig;
}

namespace kvui {

// The strip's DSP-load readout ("CPU 42%"), in the alert colour from three
// quarters of the block deadline on. While a status is set (no stream runs,
// and the sound system said why) it shows that instead, cut to its width.
// A notice (a file the program refused) takes the place of both for a few
// seconds, in the alert colour, its long form in the tooltip. Switches the
// instance's load measurement off when it goes (its creator switches it on).
class CpuMeter : public zr::ZRWidget {
    ZR_TYPED_OBJECT(CpuMeter, zr::ZRWidget)

public:
    CpuMeter() = default;
    ~CpuMeter() override;

    std::string_view cssTypeName() const override { return "CpuMeter"; }
    bool onEvent(const zr::WidgetEvent& event) override;
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;

    // Reads the load at most once a second (at once while nothing is shown)
    // and repaints when the shown value or the alert changed; true then.
    // Either way the frame's wait ends by the next read.
    bool updateText(double now);
    static constexpr double kReadSeconds = 1.0;
    // "" clears it; the load shows again at once. True when it changed.
    bool setStatus(std::string_view status);
    const std::string& status() const { return status_; }
    // Queues a notice; each shows for kNoticeSeconds from the first poll
    // that finds it in front, or until a press on the meter, and then the
    // next one does. One that waits or shows already is not queued again
    // (a file stepped over at every click).
    void addNotice(std::string text, std::string tooltip);
    static constexpr double kNoticeSeconds = 8.0;
    // Starts and ends notices by the clock.
    void pollNotices(double now);
    bool hasNotice() const { return !notices.empty(); }
    // A notice or a status is shown rather than the load.
    bool showsMessage() const { return hasNotice() || !status_.empty(); }
    // What the meter shows: a notice, else the status when set, else the
    // load.
    const char* text() const;
    // That text as the last paint drew it, cut to the cell's width.
    qk::ImmutableString getText() const override { return drawn_; }
    bool alert() const { return alert_; }
    int shownValue() const { return shown; }
    // The font size used for a widget height.
    float fontSizeFor(int height) const;

    zra::PluginInstance* instance = nullptr;
    qk::Color normalColor{0xFFC8D4D8u};
    qk::Color alertColor{0xFF3C50E8u};
    float textSizeFactor = 0.52f;
    float textSize = 0; // > 0 overrides the factor

private:
    struct Notice {
        std::string text, tooltip;
        double until = 0; // 0 until it is shown
    };

    void wakeForNextRead(double now) const;
    qk::ImmutableString fitMessage(const zr::TextPaintConfig& config, float width) const;
    void dropNotice();

    std::deque<Notice> notices;
    std::string status_;
    qk::ImmutableString drawn_;
    char text_[16] = {};
    int shown = -1;
    double lastUpdate = 0;
    bool alert_ = false;
};

} // namespace kvui
