#pragma once

#include "qk/container/function.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A vertical volume fader from -60 dB at the bottom to +12 dB at the top,
// with a decibel ruler left of its track. The handle follows the pointer
// while dragged; a double click on it resets the level to 0 dB. No wheel
// or keys.
class ZRVolumeSlider : public ZRWidget {
    ZR_TYPED_OBJECT(ZRVolumeSlider, ZRWidget)

public:
    static constexpr float kMinLevel = -60.0f, kMaxLevel = 12.0f;

    ZRVolumeSlider();
    ~ZRVolumeSlider() override;

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;

    // Clamped; no repaint and no callback.
    void setVolumeLevel(float dB);
    float getVolumeLevel() const { return level; }
    float volumeToYPosition(float dB) const;
    float yPositionToVolume(float y) const;
    qk::RectT<int> getHandleRect() const;
    bool isPointInHandle(int x, int y) const;
    bool isDragging() const { return dragging; }

    bool handleMouseDown(int x, int y);
    bool handleMouseMove(int x, int y);
    bool handleMouseUp(int x, int y);
    bool handleDoubleClick(int x, int y);
    void handleIncrement();
    void handleDecrement();

    void drawBackground(DrawList& list) const;
    void drawRuler(DrawList& list) const;
    void drawStroke(DrawList& list, bool major, int label, float y) const;
    void drawHandle(DrawList& list) const;
    void draw(DrawList& list) const;

    // Told the new level after every change the user makes.
    qk::Function<void(float)> onVolumeChanged;
    float numberSize = 12.0f;

private:
    float conv(float designUnits) const;
    float travel() const;
    void changeLevel(float dB);
    void resolveColors(const PaintProps& props);

    FontPtr font;
    float level = 0.0f;
    bool dragging = false;
    float dragOffset = 0.0f;
    qk::Color trackColor, majorColor, minorColor, numberColor, handleColor, handleShadowColor, handleOverlayColor,
        handleBorderColor, handleLineColor;
    WidgetColorCache colorCache;
};

} // namespace zr
