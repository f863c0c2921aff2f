#pragma once

#include "editor/part_paint.h"
#include "zr/widget/zr_widget.h"
#include "zra/widgets/frame_poll.h"

namespace zra {
class PluginInstance;
}

namespace orvane {

class OrvaneDSP;

// The on-screen keyboard: presses and slides play notes into the plug-in
// instance (legato: the new note starts before the old one stops), and the
// key the instrument sounds is lit, read once per frame.
class OrvKeys : public zr::ZRWidget, public kvui::FramePolled {
    ZR_TYPED_OBJECT(OrvKeys, zr::ZRWidget)

public:
    static constexpr float kBlackWidth = 0.5531915f;
    static constexpr float kBlackHeight = 0.63013697f;
    static constexpr float kVelocity = 0.8f;

    OrvKeys(int lowest, int keyCount);
    ~OrvKeys() override;

    std::string_view cssTypeName() const override { return "OrvKeys"; }
    void setInstance(zra::PluginInstance* inst) { instance = inst; }
    void setProcessor(const OrvaneDSP* dsp) { processor = dsp; }

    // The key under a point of the widget, -1 for none.
    int keyAt(qk::Vec2T<int> point) const;
    static bool isBlack(int note);

    void poll() override;
    bool onEvent(const zr::WidgetEvent& event) override;
    void onCaptureChanged(bool captured) override;
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;
    void onProcess(const zr::ProcessProps&) override { picture.poll(*this); }

    int lowest = 41;
    int keyCount = 44;
    int whiteCount = 0;
    int held = -1;
    int sounding = -1;

private:
    PictureWatch picture;
    void post(int key, bool on);
    void pressKey(int key);
    void releaseHeld();

    zra::PluginInstance* instance = nullptr;
    const OrvaneDSP* processor = nullptr;
};

} // namespace orvane
