#pragma once

#include "zr/dragdrop/drag_drop.h"
#include "zr/model/safe_index.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>
#include <span>
#include <vector>

namespace zr {

class ZRTreeView;
class ZRVirtualTreeRow;

// Where dropped rows go relative to the row under the pointer.
enum class TreeDropPosition : int32_t { Inside = 0, Before = 1, After = 2 };

// The position for a point `y` pixels into a row header of height `h`:
// mode 1 always inside, mode 2 the two halves, any other the outer
// quarters before and after and the middle inside.
TreeDropPosition treeDropPositionAt(int mode, int y, int h);

struct TreeDragOverResult {
    bool accepted = false;
    uint32_t effect = DropNone;
    // 1: the target refuses itself; ask again for its parent, inside.
    int32_t retarget = 0;
    bool expandOnHover = false;
};

// The rows being dragged between tree views.
class TreeDragData : public TypedObject {
    ZR_TYPED_OBJECT(TreeDragData, TypedObject)

public:
    ~TreeDragData() override;
    WidgetSafePtrT<ZRTreeView> sourceView;
    WidgetSafePtrT<ZRTreeView> targetView;
    std::vector<SafeItemIndex> items;
};

// What may be dragged out of a view and dropped where: the view's owner
// installs one; without it the view starts no drags and takes no drops.
class TreeDragAndDrop {
public:
    virtual ~TreeDragAndDrop() = default;
    virtual bool getDragAllowed(ZRTreeView& view, const ItemIndex& pressed);
    // The selection when the pressed item is part of it, else that item.
    virtual void getDragItems(ZRTreeView& view, const ItemIndex& pressed, std::vector<ItemIndex>& out);
    virtual qk::ImmutableString getDragLabel(std::span<const ItemIndex> items);
    virtual ZRWidget* createDragImage(ZRTreeView& view, std::span<const ItemIndex> items, qk::Vec2T<int>& offset);
    virtual void onDragStart(TreeDragData& data);
    virtual TreeDragOverResult onDragOver(const TreeDragData& data, const ItemIndex& target, TreeDropPosition position,
                                          ModifierKeys modifiers) = 0;
    virtual void drop(const TreeDragData& data, const ItemIndex& target, TreeDropPosition position,
                      ModifierKeys modifiers) = 0;
    virtual void onDragEnd();
};

// A view's state of the drags over it and from it.
struct TreeDragState {
    TreeDragAndDrop* policy = nullptr;
    bool pressOnContent = false;
    bool dragOver = false;
    SafeItemIndex hoverExpandIndex;
    double hoverExpandStart = 0;
    WidgetSafePtrT<ZRVirtualTreeRow> targetRow;
    WidgetSafePtrT<ZRWidget> marker;
};

} // namespace zr
