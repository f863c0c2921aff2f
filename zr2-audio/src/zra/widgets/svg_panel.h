#pragma once

#include "zra/widgets/svg_slot.h"
#include "zraudio/widgets/zr_knob.h"
#include "zr/widget/widget_listener.h"
#include "zraudio/widgets/zr_scale_container.h"

#include <string>
#include <vector>

namespace zr {
class ZRSVGWidget;
}

namespace zra {

// How the panel builder draws what it makes; read at build time.
struct SvgPanelStyle {
    zr::ZRKnob::ProceduralStyle knobStyle;
    bool proceduralKnobs = false;
    // Knob side over the smaller side of its slot; 0 or less means 1.
    float knobScale = 1.0f;
    // Space-separated SVG classes never drawn; may be null.
    const char* hiddenClasses = nullptr;
    bool cacheBitmap = false;
};

// A panel drawn from one SVG document, with one widget per marked slot
// placed in the document's design units and scaled with it. Pages hide
// their artwork (by class) and their slots' widgets together.
class SvgPanel : public zr::ZRScaleContainer {
    ZR_TYPED_OBJECT(SvgPanel, zr::ZRScaleContainer)

public:
    SvgPanel();
    ~SvgPanel() override = default;

    std::string_view cssTypeName() const override { return "SvgPanel"; }
    // Drawn by its style and its children only.
    bool paintsPointerState() const override { return false; }

    // Reads and scans the document; false when it cannot be read or has
    // no usable size. On success the picture shows the same file.
    bool load(const qk::ImmutableString& path, const SvgPanelStyle& style);
    void applyPages();
    void setPageVisible(std::string_view name, bool visible);
    bool isPageVisible(std::string_view name) const;
    void setSlotWidget(size_t index, zr::ZRWidget* widget);
    zr::ZRWidget* slotWidget(std::string_view id) const;
    zr::ZRWidget* slotWidgetAt(size_t index) const {
        return index < slotWidgets.size() ? slotWidgets[index] : nullptr;
    }
    // Adds the widget when it has no parent and places it in design units.
    void placeChild(zr::ZRWidget* widget, const qk::RectT<double>& rect);

    const std::vector<SvgSlot>& slots() const { return slotList; }
    zr::ZRSVGWidget* picture() const { return pictureWidget; }
    const std::vector<qk::ImmutableString>& hiddenPages() const { return hidden; }
    const qk::ImmutableString& hiddenClassString() const { return hiddenClasses; }

private:
    zr::ZRSVGWidget* pictureWidget = nullptr;
    std::vector<SvgSlot> slotList;
    // Weak: a slot widget that is deleted leaves its slot empty.
    std::vector<zr::WidgetSafePtrT<zr::ZRWidget>> slotWidgets;
    std::vector<qk::ImmutableString> hidden;
    qk::ImmutableString baseHiddenClasses;
    qk::ImmutableString hiddenClasses;
    bool cacheBitmap = false;
};

// Whether a space-separated word list holds `word` as a whole word.
bool hasWord(std::string_view words, std::string_view word);

} // namespace zra
