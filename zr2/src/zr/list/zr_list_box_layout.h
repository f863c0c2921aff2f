#pragma once

#include "zr/layout/zr_box_layout.h"

#include <vector>

namespace zr {

class ZRListBoxBase;

// The vertical layout that holds the rows of a list box. A root layout
// belongs to its list box; a nested one (rows inside rows) adopts the list
// box of the rows it lies in through a per-thread stack, so its rows follow
// the same columns.
class ZRListBoxLayout : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRListBoxLayout, ZRBoxLayout)

public:
    ZRListBoxLayout();
    ZRListBoxLayout(ZRListBoxBase* box, bool isRoot);
    ~ZRListBoxLayout() override;

    std::string_view cssTypeName() const override { return "ZRListBoxLayout"; }

    void setListBox(ZRListBoxBase* box);
    ZRListBoxBase* getListBox() const { return listBox; }
    bool getIsRoot() const { return isRoot; }
    void setListBoxForChildRows();
    void paintColumnSpaces(DrawList* list, const qk::RectT<int>& clip);
    static void paintColumnGapRules(DrawList* list, ZRWidget* widget, ZRListBoxBase* box, int spacing,
                                    const GapRule& rule, int offset);
    // The list boxes whose rows are being processed, innermost last.
    static std::vector<ZRListBoxBase*>& contextState();
    static std::vector<ZRListBoxBase*>& processStack() { return contextState(); }

    void onProcess(const ProcessProps& props) override;
    void onProcessAfterChildren() override;
    void onChildAdded(ZRWidget* child, InvokeInfo info) override;
    void onChildRemove(ZRWidget* child, InvokeInfo info) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void validateLayout(SizeConstraints constraints) override;
    void paintSpaces(DrawList* list, const qk::RectT<int>& clip, ZRWidget* firstChild) override;

private:
    friend class ZRListBoxBase;
    void adoptFromStack();
    void detachRows();

    ZRListBoxLayout* nextLayout = nullptr;
    ZRListBoxLayout* prevLayout = nullptr;
    ZRListBoxBase* listBox = nullptr;
    uint16_t layoutVersion = 0xFFFF;
    bool isRoot = false;
    bool stackPushed = false;
};

} // namespace zr
