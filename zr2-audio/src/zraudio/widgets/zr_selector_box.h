#pragma once

#include "qk/math/range.h"
#include "zr/text/zr_text_area.h"

#include <cstdint>

namespace zr {

class ZRPopupWindow;
class ZRSelector;

// A compact option field: shows the current option as a wrapped label sized
// to the box and opens a selector grid below itself. While the grid is open
// the pointer previews options (pending Changed events); closing commits the
// last preview or reverts to the option the popup opened with.
class ZRSelectorBox : public ZRTextArea {
    ZR_TYPED_OBJECT(ZRSelectorBox, ZRTextArea)

public:
    static constexpr float kDefaultLabelScale = 0.26f;

    ZRSelectorBox();
    ~ZRSelectorBox() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRSelectorBox"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    void setOptions(const char* const* texts, int count);
    void setOptionImages(const char* const* paths, int count);
    void setRange(double min, double max) { range = {min, max}; }
    void setValueRange(qk::RangeT<double> r) { range = r; }
    qk::RangeT<double> valueRange() const { return range; }
    void setColumns(int n) { columnsWanted = n < 2 ? 1 : n; }
    int columns() const { return columnsWanted; }
    void setHorizontalFirst(bool on) { rowsFirst = on; }
    bool horizontalFirst() const { return rowsFirst; }
    void setChangeOnHover(bool on) { hoverPreviews = on; }
    bool changeOnHover() const { return hoverPreviews; }
    void setShrinkToFit(bool on);
    bool shrinkToFit() const { return shrink; }

    void setValueDouble(double v) override;
    double getValueDouble() const override { return range.min + selected; }
    void setValue(int i) override { setValueDouble(range.min + i); }
    int getValue() const override { return selected; }
    void setSelectedIndex(int i) { setValueDouble(range.min + i); }
    int selectedIndex() const { return selected; }

    void openPopup();
    void finalizePopupChange();
    // A closed popup is dying until the frame deletes it; it counts as gone.
    ZRPopupWindow* openWindow() const;
    bool isPopupOpen() const { return openWindow() != nullptr; }
    ZRSelector* popupGrid() const { return isPopupOpen() ? popupSelector : nullptr; }
    void refreshText();
    void applyFontSize(float size);
    float widestOptionWidth(float size);
    // The pixel size the label aims at for a padding height.
    float labelTarget(int height) const;
    // The popup grid's size in pixels for a font size and widest text.
    static qk::Vec2T<int> popupSize(int count, int columns, float size, float widest, float uiScale);
    virtual float popupMinFontSize() const { return 0; }

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;

private:
    bool onGridEvent(const WidgetEvent& event);
    bool onKey(const WidgetEvent& event);
    bool dragIntoGrid(const WidgetEvent& event);
    void fitLabel();
    void markLabelDirty();
    float currentFontSize();
    void syncGrid(int index);
    void closePopup();

    const char* const* options = nullptr;
    const char* const* optionImages = nullptr;
    int count = 0;
    int imageCount = 0;
    int selected = 0;
    int savedIndex = 0;
    qk::RangeT<double> range{0.0, 1.0};
    int columnsWanted = 1;
    bool rowsFirst = false;
    bool hoverPreviews = true;
    bool shrink = false;
    bool labelFontDirty = true;
    bool labelFitFirstPass = true;
    bool syncingPopup = false;
    bool dragEntered = false;
    bool popupChangePending = false;
    bool popupAccepted = false;
    WidgetSafePtrT<ZRPopupWindow> popup;
    ZRSelector* popupSelector = nullptr;
};

} // namespace zr
