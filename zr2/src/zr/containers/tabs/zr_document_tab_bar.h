#pragma once

#include "zr/controls/zr_button.h"
#include "zr/layout/zr_box_layout.h"

#include <string_view>
#include <vector>

namespace zr {

// The scrolling row of a document tab bar: it may shrink to nothing and
// grows with the bar.
class ZRDocumentTabStrip : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRDocumentTabStrip, ZRBoxLayout)

public:
    ZRDocumentTabStrip();
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
};

// One document tab: a title button showing the title (marked while the
// document has unsaved changes) and a close button.
class ZRDocumentTab : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRDocumentTab, ZRBoxLayout)

public:
    ZRDocumentTab();
    ~ZRDocumentTab() override;

    void setTitleText(std::string_view text);
    const qk::ImmutableString& getTitle() const { return title; }
    void setModified(bool on);
    bool getModified() const { return modified; }
    void setSelected(bool on);
    void setTabTooltip(std::string_view text);
    const qk::ImmutableString& getTabTooltip() const { return tooltip; }
    void composeLabel();

    ZRButton& getTitleButton() { return titleButton; }
    ZRButton& getCloseButton() { return closeButton; }
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    ZRButton titleButton;
    ZRButton closeButton;
    qk::ImmutableString title;
    qk::ImmutableString tooltip;
    bool modified = false;
};

// A bar of document tabs for an editor window. It owns no documents: it
// reports presses, closes, drags and context requests through callbacks
// and is driven back by index. Tabs arrive and resize with a tweened slot
// width.
class ZRDocumentTabBar : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRDocumentTabBar, ZRBoxLayout)

public:
    using SelectFn = void (*)(void* user, int index);
    using CloseFn = void (*)(void* user, int index);
    using MoveFn = void (*)(void* user, int from, int to);
    using ContextFn = void (*)(void* user, int index, ZRWidget* target, qk::Vec2T<int> position);
    static constexpr int kEndCapWidth = 8;
    static constexpr double kSlotSeconds = 0.18;

    ZRDocumentTabBar();
    ~ZRDocumentTabBar() override;

    void setCallbacks(void* user, SelectFn select, CloseFn close, MoveFn move, ContextFn context);
    int addTab(std::string_view title, bool animate);
    void removeTab(int index, bool animate);
    void removeTabsBatch(const std::vector<int>& indices);
    void setTabTitle(int index, std::string_view title);
    void setTabTooltip(int index, std::string_view text);
    void setTabModified(int index, bool on);
    void setActiveTab(int index);
    int getActiveTab() const { return activeIndex; }
    void moveTab(int from, int to);
    void animateTabResize(int index);
    void scrollTabIntoView(int index);
    void syncEndCapWidth();

    int getNumTabs() const { return int(tabs.size()); }
    int indexOfTab(const ZRDocumentTab* tab) const;
    ZRDocumentTab* tabAt(int index) const;
    static ZRDocumentTab* tabFromTarget(ZRWidget* target);
    int dropIndexAt(int rootX) const;
    bool tabFullyVisible(int index) const;
    bool tabAnimating(int index) const;
    bool stripScrollSettled() const;
    int tabWidth(int index) const;
    int tabLayoutParamsWidth(int index) const;
    qk::RectT<int> tabRect(int index) const;
    ZRDocumentTabStrip& getStrip() { return strip; }
    int getPressIndex() const { return pressIndex; }
    bool isDragging() const { return dragging; }

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onUIScaleChanged(float scale) override;
    // The tab handling of a pointer or click event; true when it was taken.
    bool handleTabInput(const WidgetEvent& event);

private:
    void startSlotWidthAnimation(ZRDocumentTab* tab, int from, int to);
    static void abortSlotWidthAnimation(ZRDocumentTab* tab);
    int eventTabIndex(const WidgetEvent& event) const;
    bool onMouseDown(const WidgetEvent& event, int index);
    bool onMouseMove(const WidgetEvent& event);
    void applyEndCapWidth();

    std::vector<ZRDocumentTab*> tabs;
    ZRDocumentTabStrip strip;
    ZRWidget endCap;
    int endCapWidth = -1;
    int activeIndex = -1;
    int pressIndex = -1;
    int pressX = 0;
    bool dragging = false;
    int pendingRevealIndex = -1;
    void* user = nullptr;
    SelectFn selectFn = nullptr;
    CloseFn closeFn = nullptr;
    MoveFn moveFn = nullptr;
    ContextFn contextFn = nullptr;
};

} // namespace zr
