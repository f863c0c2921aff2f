/*
 * Keeps the code editor and the parsed document in step, in both directions. An edit in the text
 * is copied into the document at once and starts a timer; when that fires, the source is parsed,
 * the text recoloured, the widget at the caret selected and the other panes told. Notifications
 * from those panes come back the other way and move the node highlight and the scroll position.
 * Passing the pane itself as origin, and suspending its events while the document changes text,
 * stops either direction from setting off the other. The editor stays null if the resource yields
 * none, so the entry points test for it.
 */
#include "resource_editor/window_source_editor.h"

#include "resource_editor/resource_completion_provider.h"
#include "resource_editor/resource_editor_data.h"
#include "resource_editor/resource_editor_host.h"
#include "text_editor/zr_text_editor.h"
#include "zr/async/event_loop.h"
#include "zr/controls/menu/suppress_events.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/resource/parser/zr_node.h"

#include <algorithm>

namespace zr {

namespace {

// The id here must stay equal to the one onInit looks up, or the pane comes up without an editor.
constexpr const char* kPaneResource = "WindowInfo\n"
                                      "\ttitle Source\n"
                                      "ZRTextEditor\n"
                                      "\tid edit\n"
                                      "\tgravity all\n"
                                      "\twheel-zoom true\n"
                                      "\tmultiline true\n"
                                      "\twrap false\n"
                                      "\twhitespace trailing\n"
                                      "\toverflow-fadeout true\n"
                                      "\tpref-width 500\n"
                                      "\tpref-height 250\n";

// Given in design units; scrollLineIntoView scales it to the screen's DPI.
constexpr int kMarginDesignUnits = 30;

} // namespace

WindowSourceEditor::WindowSourceEditor(ResourceEditorData& doc) : ResEditWindowBase(doc) {
    registerTextEditorWidgets();
}

// The timer's callback holds a bare this and the document holds the address of the highlighter
// member, so both are withdrawn before the members are destroyed.
WindowSourceEditor::~WindowSourceEditor() {
    cancelRefresh();
    document.removeSyntaxHighlighter(&highlighter);
    // The editor goes with the window; it must not keep the document's engine.
    if (editor != nullptr) editor->setStyleEdit(nullptr);
}

// Null also when the document has no main window, so callers must test the result.
WindowSourceEditor* WindowSourceEditor::openFor(const ResourceEditorData& doc) {
    ResourceEditorHost* host = doc.getMainWindow();
    return host != nullptr ? typedCast<WindowSourceEditor>(host->findOpenPane("WindowSourceEditor")) : nullptr;
}

// The document's own text replacements (loading, clearing, undo) reach the
// pane with its events blocked, so they are not taken for typing.
bool WindowSourceEditor::setSuppressSourceChanges(bool on) {
    // The earlier state is returned so that a caller can put it back, which keeps nested
    // suspensions intact.
    const bool before = getFlag(wflag::kEventsSuspended);
    setFlag(wflag::kEventsSuspended, on);
    return before;
}

void WindowSourceEditor::onInit() {
    ResEditWindowBase::onInit();
    loadResourceString(qk::ImmutableString(kPaneResource));
    editor = findWidget<ZRTextEditor>(makeZRID("edit"));
    if (editor == nullptr) return;
    editor->setStyleEdit(&document);
    editor->addCompletionProvider(new ResourceCompletionProvider(document));
    // The highlighter is linked to the editor and the comment lines before the document gets it,
    // so it has its sources by the time it is asked for colours.
    highlighter.link(editor, &document.getCommentLines(), &document);
    document.addSyntaxHighlighter(&highlighter, true);
    editor->setCaretStyle(CaretStyle::Block);
    highlighter.onStyleChanged(&document, editor);
    // A null origin never equals this pane, so the first colouring and highlight are not skipped.
    onStructureChanged(nullptr);
}

// ---- Notifications --------------------------------------------------------------------

void WindowSourceEditor::onSourceLoaded(ResEditWindowBase* origin) { onStructureChanged(origin); }
void WindowSourceEditor::onNodeAdded(ResEditWindowBase* origin) { onStructureChanged(origin); }
void WindowSourceEditor::onValueChanged(ResEditWindowBase* origin) { onStructureChanged(origin); }

// Notifications that this pane emitted itself are ignored: doRefresh and flushPendingRefresh have
// already recoloured the text by then.
void WindowSourceEditor::onStructureChanged(ResEditWindowBase* origin) {
    if (origin == this || editor == nullptr) return;
    recolour();
    {
        // The text may be shorter now: the scroll position is clamped again.
        SuppressEvents blocked(*this);
        const ScrollInfo info = editor->getScrollInfo();
        editor->scrollTo({info.x.position, info.y.position}, true);
        editor->invalidate();
    }
    // recolour dropped the node highlight, so it is set again from the current selection.
    onSelectedWidgetChanged(origin);
}

void WindowSourceEditor::onSelectedWidgetChanged(ResEditWindowBase* origin) {
    if (editor == nullptr) return;
    ZRNode* node = document.getNodeFromWidget(document.getPrimarySelectedWidget());
    TextOfs start;
    // The node's offset counts from the start of the whole source and has to be turned into a
    // block and a position in it. If that fails, or the widget has no node, the old highlight is
    // removed rather than left on unrelated text.
    if (node == nullptr || !document.textOfsSetGlobalOfs(start, node->getPosition().nameOffset, true)) {
        highlighter.clearNodeHighlight();
        editor->setActiveIndentLevel(-1);
        editor->invalidate();
        return;
    }
    const ParserPosition& p = node->getPosition();
    highlighter.setNodeHighlight(start, p.nameLength);
    // The anchor is the end of the node's name: a name of 8 characters at offset 120 gives 128.
    // handleChanged resets it to -1, since typing makes parsed offsets stale.
    editor->indentGuides.activeAnchorOffset = p.nameOffset + p.nameLength;
    editor->setActiveIndentLevel(node->getDepth());
    editor->invalidate();
    // The view moves only for a selection made elsewhere. Scrolling while the user is typing here,
    // or during a refresh, would pull the text away from the caret.
    if (origin != this && !editorHasFocus() && !eventsBlocked()) scrollLineIntoView(*start.block);
}

void WindowSourceEditor::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ResEditWindowBase::onPaddingRectChanged(oldPaddingRect);
    if (editor != nullptr)
        highlighter.highlightColor = editor->getCSSVarColor("--text-editor-node-highlight", highlighter.highlightColor);
}

// ---- Parsing -----------------------------------------------------------------------------

void WindowSourceEditor::recolour() {
    highlighter.clearNodeHighlight();
    highlighter.updateFragmentColors(document.getRoot(), document);
}

void WindowSourceEditor::refreshSyntaxAfterParse() { recolour(); }

void WindowSourceEditor::flushPendingRefresh() {
    if (!textChanged) return;
    SuppressEvents blocked(*this);
    // On failure textChanged stays set, so the timer that is still running does a full parse
    // later. On success that timer finds the flag cleared and only brings selection and highlight
    // up to date.
    if (!document.refreshFromSourceIncremental()) return;
    recolour();
    textChanged = false;
    // The parse replaced every node: the other panes must let go of the old
    // ones before a selection sends them looking for one.
    document.structureChanged.emit(this);
}

void WindowSourceEditor::reparseSource() {
    {
        SuppressEvents blocked(*this);
        document.refreshFromSource();
    }
    recolour();
    textChanged = false;
}

void WindowSourceEditor::cancelRefresh() {
    // Zero stands for no timer, which is also what hasPendingRefresh tests.
    if (refreshTimer != 0) async::EventLoop::current().clearTimeout(refreshTimer);
    refreshTimer = 0;
}

// The order matters: the text is parsed first so that the caret lookup sees the new nodes, the
// selection is set silently, and the panes then rebuild with it in place. Obsolete widgets are
// cleared last, after the panes have been told of the new structure.
void WindowSourceEditor::doRefresh() {
    refreshTimer = 0;
    if (textChanged) reparseSource();
    SuppressEvents blocked(*this);
    selectWidgetAtCaret(false);
    document.structureChanged.emit(this);
    onSelectedWidgetChanged(this);
    document.clearObsoleteWidgets();
}

// ---- Events ------------------------------------------------------------------------------

bool WindowSourceEditor::eventsBlocked() const { return getFlag(wflag::kEventsSuspended); }

// The editor must not be null here; callers have checked it.
bool WindowSourceEditor::editorHasFocus() const {
    const ZRWidget* focused = ZRWidget::getFocusedWidget();
    return focused != nullptr && (focused == editor || editor->isAncestorOf(focused));
}

bool WindowSourceEditor::editorHoldsCapture() const {
    const ZRWidget* captured = ZRWidget::getCapturedWidget();
    return captured != nullptr && (captured == editor || editor->isAncestorOf(captured));
}

void WindowSourceEditor::selectWidgetAtCaret(bool notify) {
    // The editor's events are held back so that selecting a widget cannot return as another caret
    // change. With no widget at the caret the selection stays as it is.
    SuppressEvents blocked(*editor);
    if (ZRWidget* widget = document.findWidgetFromCaretPosition()) document.setSelectedWidget(widget, this, notify);
}

void WindowSourceEditor::caretPositionChanged() {
    if (editor != nullptr) selectWidgetAtCaret(true);
}

bool WindowSourceEditor::onEvent(const WidgetEvent& event) {
    // Tested for every target, because a selection drag may end outside the editor. handleMouseUp
    // returns false, so the release still reaches the handling below.
    if (event.type == EventType::MouseUp && handleMouseUp()) return true;
    if (editor != nullptr && event.target == editor) {
        switch (event.type) {
        case EventType::Changed: return handleChanged(event);
        case EventType::Edit: return handleEdit(event);
        case EventType::DragEnter:
        case EventType::DragOver:
        case EventType::DragLeave: return handleDrag(event);
        case EventType::DragDrop: return handleDragDrop(event);
        default: break;
        }
    }
    return ResEditWindowBase::onEvent(event);
}

bool WindowSourceEditor::handleMouseUp() {
    if (selectOnMouseUp) {
        selectOnMouseUp = false;
        caretPositionChanged();
    }
    return false;
}

bool WindowSourceEditor::handleChanged(const WidgetEvent&) {
    document.updateSourceFromStyleEdit();
    textChanged = true;
    editor->indentGuides.activeAnchorOffset = -1;
    // Each change restarts the delay, so a burst of typing is parsed once: keys at 0, 100 and 200
    // ms lead to one refresh at about 350 ms.
    cancelRefresh();
    refreshTimer = async::EventLoop::current().setTimeout([this] { doRefresh(); }, kRefreshDelayMs);
    return true;
}

bool WindowSourceEditor::handleEdit(const WidgetEvent& event) {
    const auto what = uint32_t(event.value);
    if (what != ZREditFieldCustom::kCaretChangedId && what != ZREditFieldCustom::kSelectionChangedId) return false;
    // A selection still being dragged picks its widget at the release.
    if (editorHoldsCapture()) selectOnMouseUp = true;
    else caretPositionChanged();
    return true;
}

bool WindowSourceEditor::handleDrag(const WidgetEvent& event) {
    DragDrop* drag = DragDrop::fromEvent(event);
    const bool usable = drag != nullptr && ((drag->getFileList() != nullptr && !drag->getFileList()->empty()) ||
                                            drag->getString() != nullptr);
    if (!usable) {
        editor->setState(WidgetState::DropTarget, false);
        return false;
    }
    drag->setAcceptedDropEffect(1);
    editor->setState(WidgetState::DropTarget, event.type != EventType::DragLeave);
    return true;
}

// Opening a dropped file or text goes through the main window, which asks
// about unsaved changes first; without one the drop only ends.
bool WindowSourceEditor::handleDragDrop(const WidgetEvent&) {
    editor->setState(WidgetState::DropTarget, false);
    return true;
}

// ---- Scrolling ---------------------------------------------------------------------------

void WindowSourceEditor::scrollLineIntoView(const TextBlock& block) {
    const qk::DimensionConverter dims = editor->dimConv();
    // Adding half of srcDpi rounds to the nearest pixel: from 96 to 120 DPI, 30 units give (3600 +
    // 48) / 96 = 38. Equal or unset DPI skips the division, which also avoids dividing by zero.
    const int margin = dims.srcDpi == 0 || dims.srcDpi == dims.dstDpi
                           ? kMarginDesignUnits
                           : (kMarginDesignUnits * dims.dstDpi + dims.srcDpi / 2) / dims.srcDpi;
    StyleEdit& engine = document;
    const int top = engine.paddingTop + block.ypos - margin;
    // More room is kept below the line than above. With margin 30, no padding, a block at 500 of
    // height 20 and a view 400 high at scroll 0, bottom is 640 and y becomes 240.
    const int bottom = engine.paddingTop + block.ypos + block.height + 4 * margin;
    int y = engine.scrollY;
    if (top < y) y = top;
    else if (bottom > y + engine.layoutHeight) y = bottom - engine.layoutHeight;
    // Horizontally the target is the start of the lines, so a view scrolled to the right goes
    // back. With paddingLeft 10 and margin 30, left is -20, which the clamp below turns into 0.
    const int left = engine.paddingLeft - margin;
    const int visibleWidth = engine.layoutWidth - engine.gutterWidth;
    int x = engine.scrollX;
    if (left < x) x = left;
    else if (left + margin + 1 > x + visibleWidth) x = left + margin + 1 - visibleWidth;
    engine.setScrollPos({std::max(0, x), std::max(0, y)}, true);
}

} // namespace zr
