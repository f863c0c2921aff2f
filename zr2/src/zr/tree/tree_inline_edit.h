#pragma once

#include "zr/model/safe_index.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>

namespace zr {

class ZRTreeView;

// What the view's next processing pass does with an open edit. Ending is
// deferred so an editor is never deleted inside its own event handling.
enum class TreeEditAction : uint8_t {
    None = 0,
    CommitAndEnd = 1,
    CancelAndEnd = 2,
    CommitAndKeep = 3,
    // The edited item went away: end quietly, leaving the focus alone.
    CancelInPlace = 4,
};

// The open editor of a tree view. It hears the editor's own events before
// the editor does, so keys an editor keeps for itself (Enter in a field)
// still reach the edit.
class TreeEditorHandle : public WidgetSafePtrT<ZRWidget> {
public:
    explicit TreeEditorHandle(ZRTreeView& view) : view(view) {}
    TreeEditorHandle& operator=(ZRWidget* widget) {
        WidgetSafePtrT<ZRWidget>::operator=(widget);
        return *this;
    }
    bool onWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event) override;

private:
    ZRTreeView& view;
};

// One cell edited in place at a time.
struct TreeInlineEdit {
    explicit TreeInlineEdit(ZRTreeView& view) : editor(view) {}
    bool isOpen() const { return column >= 0; }

    TreeEditorHandle editor;
    SafeItemIndex index;
    int32_t column = -1;
    TreeEditAction pending = TreeEditAction::None;
    // A focus loss ends an edit only after the editor once had the focus.
    bool editorHadFocus = false;
    bool ending = false;
    bool editOnDoubleClick = true;
};

} // namespace zr
