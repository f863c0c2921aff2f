/*
 * Declares the widget for one list item and the wrapper around its first cell. The subtree creates
 * its row, wrapper and content box once in its constructor, and the pointers to them do not change
 * afterwards. Subtrees nest through the content box, which is why getContentRoot returns it. The
 * wrapper points back to its subtree for the list, the indent and the row, so it must not be used
 * without one.
 */
#pragma once

#include "zr/controls/zr_toggle_button.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/list/zr_list_box_layout.h"
#include "zr/list/zr_list_row.h"

namespace zr {

class ZRListView;
class ZRSubtreeLayout;

// The first cell of a row: indents the item by its depth and carries the
// button that expands it.
class ZRFirstColumnItemWrapper : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRFirstColumnItemWrapper, ZRBoxLayout)

public:
    ZRFirstColumnItemWrapper(ZRSubtreeLayout* subtree, int level, bool hasChildren);

    std::string_view cssTypeName() const override { return "ZRFirstColumnItemWrapper"; }
    bool onEvent(const WidgetEvent& event) override { return ZRBoxLayout::onEvent(event); }
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
    qk::RectT<int> getPaddingRect() const override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    void updateExpandButton(bool children);
    void onExpanded(bool expanded, bool children);
    ZRListRow* getItemRow() const;
    ZRToggleButton* getExpandButton() const { return expandButton; }
    bool getHasChildren() const { return hasChildren; }
    int indentPx() const;

private:
    // Null unless the list is a tree.
    ZRToggleButton* expandButton = nullptr;
    ZRSubtreeLayout* subtree;
    int level;
    bool hasChildren;
};

// One item of a list view: its row and, below it, the subtrees of its
// children, hidden while the item is collapsed.
class ZRSubtreeLayout : public ZRListBoxLayout {
    ZR_TYPED_OBJECT(ZRSubtreeLayout, ZRListBoxLayout)

public:
    ZRSubtreeLayout(ZRListView* listView, int level, bool hasChildren);

    std::string_view cssTypeName() const override { return "ZRSubtreeLayout"; }
    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    ItemIndex onGetItemIndex() override { return index; }
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;
    ZRWidget* getContentRoot() override { return content; }
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;

    // Does nothing if the state is already the wanted one. May create the child widgets, so
    // pointers to a first or last child should be fetched again afterwards.
    void setExpanded(bool expand, bool animate);
    // A negative depth has no limit, and 0 opens nothing.
    void expandRecursive(bool animate, int depth, bool collapseAtDepthZero);
    void collapseRecursive(bool animate);
    void updateExpandButton(bool children) { wrapper->updateExpandButton(children); }

    ZRSubtreeLayout* getParentTree() const;
    // With onlyExpanded the child lookups return null for a collapsed item, even if its child
    // widgets exist.
    ZRSubtreeLayout* getFirstChildTree(bool onlyExpanded) const;
    ZRSubtreeLayout* getLastChildTree(bool onlyExpanded) const;
    ZRSubtreeLayout* getLastTreePreOrder(bool onlyExpanded) const;
    ZRSubtreeLayout* getNextTreePreOrder(bool onlyExpanded) const;
    ZRSubtreeLayout* getPrevTreePreOrder(bool onlyExpanded) const;
    ZRSubtreeLayout* getNextSelectableTreePreOrder(bool onlyExpanded) const;
    ZRSubtreeLayout* getPrevSelectableTreePreOrder(bool onlyExpanded) const;
    ZRSubtreeLayout* getNextSiblingTree() const;
    ZRSubtreeLayout* getPrevSiblingTree() const;
    bool isSelectable() const;

    ZRListRow* getRow() const { return row; }
    ZRListBoxLayout* getContent() const { return content; }
    ZRFirstColumnItemWrapper* getWrapper() const { return wrapper; }
    ZRListView* getListView() const { return listView; }
    bool isExpanded() const { return expanded; }
    bool getChildrenCreated() const { return childrenCreated; }
    // One-way: there is no call to clear the flag, and while it is set setExpanded does not ask
    // the list for children again.
    void setChildrenCreated() { childrenCreated = true; }
    int getLevel() const { return level; }
    bool mayHaveChildren() const;

    // Names the item in its source. It is not set by the constructor, so code that may run earlier
    // has to test isValid() first.
    ItemIndex index;
    uint32_t itemFlags = 0;
    bool isNew = false;

private:
    bool handleMouse(const WidgetEvent& event);
    void handleHover(const WidgetEvent& event);
    void applyContentVisibility(bool expand, bool animate);
    static bool acceptsInput(const ZRWidget* w);

    ZRListView* listView;
    ZRListRow* row = nullptr;
    ZRListBoxLayout* content = nullptr;
    ZRFirstColumnItemWrapper* wrapper = nullptr;
    // The constructor keeps the low ten bits, so levels 0 to 1023 are stored as they are and 1024
    // would wrap to 0.
    uint16_t level;
    bool expanded = false;
    bool childrenCreated = false;
};

} // namespace zr
