#pragma once

#include "qk/container/signal.h"
#include "zr/containers/zr_base_window.h"
#include "zr/graphics/font/font.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>
#include <vector>

namespace zr {

class DrawList;
struct Viewport;

// One check box per viewport flag a test window can be made with; flags
// follows the boxes.
class ZRViewportOptions : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRViewportOptions, ZRBoxLayout)

public:
    static constexpr ZRID kCheckboxId = 0x4DF8F22D;

    ZRViewportOptions();
    void addCheckbox(int index);
    bool onEvent(const WidgetEvent& event) override;

    uint32_t flags = 0;
};

// The platform's monitors, their work areas and every live viewport, scaled
// to the widget's width.
class ZRMonitorView : public ZRWidget {
    ZR_TYPED_OBJECT(ZRMonitorView, ZRWidget)

public:
    explicit ZRMonitorView(const std::vector<uint16_t>* orderedHandles) : orderedHandles(orderedHandles) {}
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;

private:
    const std::vector<uint16_t>* orderedHandles;
};

// The "Viewports" tab: a map of the monitors and viewports, labels with
// each viewport's stacking number and geometry, and test windows in
// platform windows of their own. Hears the context's frames only while
// shown.
class PageViewports : public ZRWindowPanel {
    ZR_TYPED_OBJECT(PageViewports, ZRWindowPanel)

public:
    PageViewports();
    ~PageViewports() override;

    bool onEvent(const WidgetEvent& event) override;
    void onVisibilityChanged() override;

    void onFrame();
    void onFrameAfterPaint(DrawList* list, Viewport* viewport);
    // Refreshes the window order and the stacking numbers; whether they
    // changed.
    bool getOrderedViewportList();
    void createWindow();
    void createCircleWindow();
    void destroyAllWindows();

    bool isListening() const { return frameHook.isConnected(); }
    const std::vector<uint16_t>& getOrderedHandles() const { return orderedHandles; }
    uint16_t getOrderNumber(uint16_t handle) const { return handle < orderNumbers.size() ? orderNumbers[handle] : 0; }
    std::vector<ZRWidget*> getCreatedWindows() const;
    ZRViewportOptions& getOptions() { return options; }
    bool getShowOrder() const { return showOrder; }

private:
    bool canCreate();

    qk::Slot<> frameHook;
    qk::Slot<DrawList*, Viewport*> afterPaintHook;
    std::vector<uint16_t> orderNumbers;
    std::vector<uint16_t> orderedHandles;
    std::vector<WidgetSafePtrT<ZRWidget>> createdWindows;
    ZRViewportOptions options;
    ZRMonitorView monitorView;
    FontPtr labelFont;
    bool showOrder = false;
};

} // namespace zr
