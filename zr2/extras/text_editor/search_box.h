#pragma once

#include "qk/container/signal.h"
#include "qk/math/vec2.h"
#include "text_editor/searcher.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class ZRBoxLayout;
class ZREditField;
class ZRLabel;
class ZRToggleContainer;

// The code editor's find box: it slides in from the editor's top edge,
// searches as the user types (each new text from where the search began),
// steps through the matches with Enter, Shift+Enter and its buttons, and
// counts them. Keys typed in it never reach the editor. In a long text the
// search waits for a pause in the typing (see Searcher).
class SearchBox : public ZRWidget {
    ZR_TYPED_OBJECT(SearchBox, ZRWidget)

public:
    explicit SearchBox(ZREditFieldCustom& editor);
    ~SearchBox() override;

    void showHide(bool show);
    void find(bool jump);
    void cmdClose();
    void cmdFindNext();
    void cmdFindPrev();
    void cmdFind() { find(true); }
    void cmdMatchCase(bool on);
    void updateLabel();
    qk::Vec2T<int> getLayoutSize();

    Searcher& getSearcher() { return searcher; }
    ZRToggleContainer* getToggle() const { return toggle; }
    ZREditField* getFindField() const { return findField; }
    ZRLabel* getCountLabel() const { return countLabel; }
    bool isMarkerLinked() const { return searcher.getMarkers().getList() != nullptr; }

    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;

    bool hasPendingFind() const { return findTimer != 0; }

private:
    void onSearchChange();
    void onFindTextChanged();
    void cancelPendingFind();
    void flushPendingFind();
    void linkMarkers(bool on);

    Searcher searcher;
    qk::Slot<> changeSlot;
    ZREditFieldCustom& editor;
    ZRToggleContainer* toggle = nullptr;
    ZREditField* findField = nullptr;
    ZRLabel* countLabel = nullptr;
    ZRBoxLayout* layout = nullptr;
    uint32_t findTimer = 0;
    bool matchCase = false;
    bool labelDirty = false;
};

} // namespace zr
