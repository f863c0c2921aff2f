#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

class ZRBoxLayout;
class ZREditField;
class ZRLabel;
class ZRLogWidget;
class ZRToggleContainer;

// The find bar that slides down over the top of a log widget: the search
// field with its result count, a match-case latch, previous, next and
// close. Presses on its own empty area pass through to the log.
class ZRLogWidgetSearchBox : public ZRWidget {
    ZR_TYPED_OBJECT(ZRLogWidgetSearchBox, ZRWidget)

public:
    explicit ZRLogWidgetSearchBox(ZRLogWidget* owner);

    std::string_view cssTypeName() const override { return "ZRLogWidgetSearchBox"; }

    void showHide(bool show);
    void find();
    void updateLabel();
    qk::Vec2T<int> getLayoutSize();
    void setDrawerOpen(bool open);
    bool isDrawerOpen() const;
    // The drawer's current height; it changes while it slides.
    int drawerHeight() const;

    void cmdFind() { find(); }
    void cmdFindNext();
    void cmdFindPrev();
    void cmdMatchCase(bool on);
    void cmdClose();

    ZREditField* getFindField() const { return findField; }
    ZRLabel* getCountLabel() const { return countLabel; }

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;

private:
    ZRToggleContainer* toggle = nullptr;
    ZRLogWidget* logWidget = nullptr;
    ZREditField* findField = nullptr;
    ZRLabel* countLabel = nullptr;
    ZRBoxLayout* layout = nullptr;
    int32_t shownCount = 0;
    int32_t shownActive = -1;
    bool matchCase = false;
};

} // namespace zr
