#pragma once

#include "qk/math/color.h"
#include "qk/string/immutable_string.h"
#include "zr/widget/zr_widget.h"

namespace zr {
struct TextPaintConfig;
}

namespace zra {

class PresetBank;

// How a preset name field draws; factors multiply the field's height.
struct PresetFieldLook {
    const char* fontFamily = "Iosevka";
    float textSizeFactor = 0.6842105f;
    qk::Color textColor{0xFFC8D4D8u};
    float leftPadFactor = 0.25f;
    float rightPadFactor = 0.25f;
    // Optional: a text size for a field height, instead of the factor.
    float (*textSize)(float height) = nullptr;
    int32_t minSize = 0;
    bool drawBox = false;
    bool drawCaret = false;
};

// The strip's preset name: a press opens the selector's menu of presets, and
// the name is drawn left-aligned, shortened with "..." to fit, with " *"
// kept at its end while the preset is edited.
class PresetField : public zr::ZRWidget {
    ZR_TYPED_OBJECT(PresetField, zr::ZRWidget)

public:
    std::string_view cssTypeName() const override { return "PresetField"; }
    zr::WidgetTypeProperties& getTypeProperties() const override { return zr::ZRWidget::staticTypeProperties(); }
    bool onEvent(const zr::WidgetEvent& event) override;
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;

    void show(const qk::ImmutableString& name, bool isEdited);
    // The name, unfitted and without the changed mark.
    qk::ImmutableString getText() const override { return text; }
    // What onPaint draws: the name fitted with its suffix.
    qk::ImmutableString shownText();

    PresetBank* selector = nullptr;
    const PresetFieldLook* look = nullptr;
    qk::ImmutableString text{"--"};
    bool edited = false;

private:
    bool textConfig(zr::TextPaintConfig& config);
    float textWidth() const;
};

} // namespace zra
