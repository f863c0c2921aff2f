#pragma once

#include "qk/container/link_list.h"
#include "qk/math/rect.h"
#include "qk/string/immutable_string.h"
#include "zr/object/typed_object.h"
#include "zr/text/text_select_source.h"
#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

#include <span>
#include <vector>

namespace zr {

class WidgetEvent;

// A selection that runs across the text widgets of one widget subtree: the
// sources that joined it are ordered as the tree reads, a mouse drag moves
// from one into the next, each is told its own part, and select all, none
// and copy act on the whole group. The host widget forwards its events and
// calls areaOnProcess and areaOnAfterProcess around its children. While a
// drag runs the area listens to the host widget, which then holds the
// pointer capture. UI thread only.
class TextSelectArea : public WidgetListener {
    ZR_TYPED_INTERFACE(TextSelectArea)

public:
    struct SourceAndWidget {
        qk::RectT<int> rect;
        WidgetSafePtrT<ZRWidget> widget;
        TextSelectSource* source = nullptr;
    };
    class UpdateBlocker {
    public:
        explicit UpdateBlocker(TextSelectArea* a) : area(a) { ++area->updateBlockCount; }
        ~UpdateBlocker() { --area->updateBlockCount; }
        UpdateBlocker(const UpdateBlocker&) = delete;
        UpdateBlocker& operator=(const UpdateBlocker&) = delete;

    private:
        TextSelectArea* area;
    };

    TextSelectArea() = default;
    TextSelectArea(const TextSelectArea&) = delete;
    TextSelectArea& operator=(const TextSelectArea&) = delete;
    ~TextSelectArea() override;

    // The areas being processed in the current context, innermost last.
    static std::vector<TextSelectArea*>& contextState();

    // WidgetListener, on the area widget during a drag.
    void onWidgetDelete(ZRWidget* widget) override;
    bool onWidgetDying(ZRWidget* widget) override;
    bool onWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event) override;

    virtual qk::ImmutableString textSelectGetText();
    virtual void textSelectAll();
    virtual void textSelectNone();
    virtual bool textSelectCopyToClipboard();
    virtual ZRWidget* getTextSelectAreaWidget() = 0;
    virtual void setStartTextSelectSource(int index, TextSelectSource* source, int offset, int offsetEnd);
    virtual void setStopTextSelectSource(int index, TextSelectSource* source, int offset);
    virtual void onAddedTextSelectSource(TextSelectSource*) {}
    virtual void onRemoveTextSelectSource(TextSelectSource*) {}
    virtual void onMouseSelectStart(TextSelectSource*, int, int, bool) {}
    virtual void onMouseSelectStop() {}
    virtual void buildOrderedTextSelectSourceList();
    // The auto-scroll step for one axis: 0 inside low..high, growing with
    // the square of the distance past it.
    virtual int getSelectionScrollSpeed(int position, int low, int high, unsigned short dpi);
    // The same step for a given frame time in seconds.
    static int selectionScrollStep(int position, int low, int high, unsigned dpi, double seconds);
    // The step on both axes for a selection dragged past the visible part of
    // the nearest widget from `start` up that scrolls, at the pointer's last
    // position; the scroller is returned too (null, and no step, for none).
    static qk::Vec2T<int> selectionDragScrollStep(ZRWidget* start, float uiScale, double seconds,
                                                  ZRWidget** scroller = nullptr);

    void addSource(TextSelectSource* source);
    void removeSource(TextSelectSource* source);
    void clearTextSelectSources();
    static bool addSourceToAreaInContext(TextSelectSource* source);
    bool hasTextSelection() const;
    ZRWidget* getTextSelectStartWidget() const;
    ZRWidget* getTextSelectStopWidget() const;
    void setStartTextSelectSource(int index, TextSelectSource* source, int offset) {
        setStartTextSelectSource(index, source, offset, offset);
    }

    bool mouseSelectStart(TextSelectSource* source, int begin, int end, bool extend);
    bool mouseSelectStart(TextSelectSource* source, int offset) {
        return mouseSelectStart(source, offset, offset, false);
    }
    bool mouseSelectStart(TextSelectSource* source, int offset, bool extend) {
        return mouseSelectStart(source, offset, offset, extend);
    }
    void onSourceSelectStart(TextSelectSource* source, int a, int b, bool extend);
    void mouseSelectUpdate(qk::Vec2T<int> rootPoint);
    void mouseSelectUpdateSource(TextSelectSource* source, int index, bool rev, qk::Vec2T<int> rootPoint);
    void mouseSelectStop(bool clearSelection);

    // Drag auto-scroll of the scroll containers between pointer and text.
    bool mouseSelectScroll(qk::Vec2T<int> rootPoint);
    void getSourceScrollBound(int index, ZRWidget*& lower, ZRWidget*& upper);
    void mouseSelectTick();
    void mouseSelectTickStart();

    void validateOrderedTextSelectList();
    int getSourceIndexFromPoint(qk::Vec2T<int> rootPoint, int hint);
    bool sourceWidgetContainsPoint(TextSelectSource* source, qk::Vec2T<int> rootPoint, ZRWidget* areaWidget);
    static bool allowTextSelectOnWidget(const ZRWidget* widget, const ZRWidget* areaWidget);
    static qk::Vec2T<int> convertToSourceWidget(TextSelectSource* source, qk::Vec2T<int> rootPoint);
    static int indexOfSource(std::span<const SourceAndWidget> list, const TextSelectSource* source);

    void areaOnProcess(bool active);
    void areaOnAfterProcess();
    bool onEventTextSelectArea(const WidgetEvent& event);
    // "selectall" and "copy"; false for other commands.
    bool runCommand(uint32_t command);

    bool isMouseSelecting() const { return mouseSelecting; }
    const std::vector<SourceAndWidget>& getOrderedSources() const { return orderedSources; }
    int getSourceCount() const { return sources.getCount(); }
    ZRWidget* getScrollTarget() const { return scrollTarget.get(); }
    TextSelectSource* getStartSource() const { return startSource; }
    TextSelectSource* getStopSource() const { return stopSource; }

protected:
    // Ends a running drag without touching the selection.
    void endMouseDrag();
    bool isValidSourceWidget(const ZRWidget* widget) {
        return allowTextSelectOnWidget(widget, getTextSelectAreaWidget());
    }
    bool entryIsValid(int index);
    void handOverCapture(ZRWidget* areaWidget, ZRWidget* captured);
    void restateMovingEnd(TextSelectSource* source, bool rev, qk::Vec2T<int> rootPoint, int& stopOffset);
    void appendSourceText(std::string& out, int index, int from, int to);
    bool releaseOnAreaWidget(ZRWidget* areaWidget, const WidgetEvent& event);
    bool widgetCanScrollTowards(const ZRWidget* widget, int sx, int sy) const;

    TextSelectSource* startSource = nullptr;
    TextSelectSource* stopSource = nullptr;
    int32_t startOffset = -1;
    int32_t startOffsetEnd = -1;
    int32_t stopOffset = -1;
    int32_t startIndex = -1;
    int32_t stopIndex = -1;
    bool reversed = false;
    WidgetSafePtrT<ZRWidget> scrollTarget;
    std::vector<SourceAndWidget> orderedSources;
    qk::LinkList sources;
    WidgetSafePtrT<ZRWidget> pressedWidget;
    int32_t updateBlockCount = 0;
    bool mouseSelecting = false;
    bool refreshAll = false;
    bool orderDirty = false;
    bool destroying = false;
    bool inProcess = false;

private:
    static TextSelectSource* sourceOf(qk::Link* link);
    qk::Vec2T<int> pressRootPos{0, 0};
};

} // namespace zr
