#pragma once

#include "completion/completion_view.h"
#include "text_editor/completion_anchor.h"
#include "text_editor/completion_item_source.h"

#include "qk/container/function.h"
#include "qk/string/immutable_string.h"
#include "zr/controls/menu/dropdown_select_item_viewer.h"

#include <vector>

namespace zr {

class ZRTextArea;
struct WidgetEvent;

// The completion popup: a drop-down menu at the host's caret listing the
// ranked items, a documentation panel beside it for the selected row, and a
// grip that sets its width for the rest of the editor's life.
class CompletionViewMenu : public DropdownSelectItemViewer, public ICompletionView {
public:
    CompletionViewMenu() { menuId = makeZRID("completion-menu"); }
    ~CompletionViewMenu() override;

    void setAnchor(ICompletionAnchor* a) { anchor = a; }
    // Called with the row the user picked with the mouse.
    void setAcceptCallback(qk::Function<void(int)> callback) { acceptCallback = std::move(callback); }

    void refresh(const CompletionModel& model, int selectedIndex) override;
    void setSelection(int index) override;
    void show() override;
    void hide() override;
    bool isVisible() const override { return getMenuIfOpen() != nullptr; }
    void reposition() override;

    void onSelectedIndexChanged(bool byUser) override;
    void onBeforeWindowShown(ZRMenuWindow* window) override;
    void onWindowDying(ZRMenuWindow* window) override;
    ZRMenuWindow* onCreateMenuWindow(ZRWidget* target, ZRID id, PopupWindowOptions options) override;

    // The host passes its events here first; true when the popup took one.
    bool onHostEvent(const WidgetEvent& event);
    void applyHighlightTerm();
    void updateDocPanel();
    void ensureDocPanel();
    void positionDocPanel();
    void destroyDocPanel();
    // Pixels: the popup's height limit for the side of the caret with room.
    int preferBelowMaxHeight() const;

    CompletionItemSource& getItemSource() { return itemSource; }
    ZRTextArea* getDocPanel() const { return docPanel; }
    int getPreferredWidth() const { return preferredWidth; }

    static constexpr ZRID kDocPanelClass = makeZRID("completion-docs");

private:
    int px(int dp) const;
    void selectSuppressed(int row);

    ICompletionAnchor* anchor = nullptr;
    qk::Function<void(int)> acceptCallback;
    CompletionItemSource itemSource;
    qk::ImmutableString highlightTerm;
    int32_t selectedIndex = 0;
    int32_t preferredWidth = 0;
    bool suppressAccept = false;
    std::vector<qk::ImmutableString> docs;
    ZRTextArea* docPanel = nullptr;
    bool hasDocs = false;
};

} // namespace zr
