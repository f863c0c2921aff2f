#pragma once

#include "resource_editor/node_syntax_highlighter.h"
#include "resource_editor/res_edit_window_base.h"

#include <cstdint>

namespace zr {

class ZRTextEditor;

// The "Source" pane: the code editor working on the document's own text
// engine, so edits made elsewhere show (and undo) here at once. Typing is
// copied into the document straight away and parsed a moment after the
// last key; the caret and the widget selection follow each other.
class WindowSourceEditor : public ResEditWindowBase {
    ZR_TYPED_OBJECT(WindowSourceEditor, ResEditWindowBase)

public:
    static constexpr uint32_t kRefreshDelayMs = 150;

    explicit WindowSourceEditor(ResourceEditorData& document);
    ~WindowSourceEditor() override;

    // The source pane open on document, or null.
    static WindowSourceEditor* openFor(const ResourceEditorData& document);
    bool setSuppressSourceChanges(bool on) override;

    void onInit() override;
    void onSourceLoaded(ResEditWindowBase* origin) override;
    void onStructureChanged(ResEditWindowBase* origin) override;
    void onSelectedWidgetChanged(ResEditWindowBase* origin) override;
    void onNodeAdded(ResEditWindowBase* origin) override;
    void onValueChanged(ResEditWindowBase* origin) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    bool onEvent(const WidgetEvent& event) override;

    // Parses typing that is still waiting for the timer, now.
    void flushPendingRefresh();
    void reparseSource();
    void refreshSyntaxAfterParse();
    void caretPositionChanged();

    ZRTextEditor* getEditor() const { return editor; }
    NodeSyntaxHighlighter& getHighlighter() { return highlighter; }
    bool hasPendingRefresh() const { return refreshTimer != 0; }

private:
    bool handleChanged(const WidgetEvent& event);
    bool handleEdit(const WidgetEvent& event);
    bool handleMouseUp();
    bool handleDrag(const WidgetEvent& event);
    bool handleDragDrop(const WidgetEvent& event);
    void doRefresh();
    void selectWidgetAtCaret(bool notify);
    void recolour();
    void cancelRefresh();
    bool eventsBlocked() const;
    bool editorHasFocus() const;
    bool editorHoldsCapture() const;
    void scrollLineIntoView(const TextBlock& block);

    NodeSyntaxHighlighter highlighter;
    ZRTextEditor* editor = nullptr;
    bool selectOnMouseUp = false;
    uint32_t refreshTimer = 0;
    bool textChanged = false;
};

} // namespace zr
