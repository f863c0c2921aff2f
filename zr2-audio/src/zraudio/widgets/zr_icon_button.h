#pragma once

#include "qk/math/color.h"
#include "zr/controls/zr_button.h"

namespace zr {

// A button drawn as a small procedural symbol (transport, analyzer modes,
// close, trash...) in the text colour. Toggles that are off and not under
// the pointer draw at half alpha. Behaviour comes from ZRButton.
class ZRIconButton : public ZRButton {
    ZR_TYPED_OBJECT(ZRIconButton, ZRButton)

public:
    enum class Icon : uint8_t {
        None = 0,
        Spectrum,
        Spectrogram,
        Oscilloscope,
        Pause,
        DisplaySettings,
        Record,
        Stop,
        Play,
        ChevronLeft,
        ChevronRight,
        Previous,
        Next,
        Underscore,
        Close,
        Trash,
        Pipette,
        Copy,
    };

    ZRIconButton();
    ~ZRIconButton() override;

    std::string_view cssTypeName() const override { return "ZRIconButton"; }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    void setIcon(Icon value);
    Icon getIcon() const { return icon; }
    // The icon's colour: the text colour, at half alpha for an inactive toggle.
    qk::Color iconColor(const PaintProps& props) const;

private:
    Icon icon = Icon::None;
};

// One stroked path through count (2 to 8) points of a unit box of the size
// at (x, y).
void strokeUnitPath(DrawList* list, float x, float y, float size, const float* points, int count, qk::Color colour,
                    float width);
// One filled rounded rectangle with corners of 0.15 of its shorter side.
void fillBox(DrawList* list, float x, float y, float w, float h, qk::Color colour);

} // namespace zr
