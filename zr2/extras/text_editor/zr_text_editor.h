#pragma once

#include "completion/completion_controller.h"
#include "text_editor/completion_anchor.h"
#include "text_editor/completion_view_menu.h"
#include "text_editor/gutter_columns.h"
#include "text_editor/indent_guide_highlighter.h"
#include "text_editor/line_highlighter.h"
#include "text_editor/styleedit_document.h"
#include "zr/text/zr_edit_field.h"

#include <vector>

namespace zr {

class CompletionProvider;
class SearchBox;

// The code editor: a multiline edit field with a current-line highlight,
// indent guides, a gutter of line numbers, an inline find box and a
// completion popup. It may show a text engine owned by someone else.
class ZRTextEditor : public ZREditField, public ICompletionAnchor {
    ZR_TYPED_OBJECT(ZRTextEditor, ZREditField)

public:
    ZRTextEditor();
    ~ZRTextEditor() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRTextEditor"; }

    void setCurrentLineHighlight(bool on);
    bool getCurrentLineHighlight() const { return lineHighlighter.getList() != nullptr; }
    void setShowIndentGuides(bool on);
    bool getShowIndentGuides() const { return indentGuides.getList() != nullptr; }
    void setShowLineNumbers(bool on);
    bool getShowLineNumbers() const { return lineNumbers.getList() != nullptr; }
    void setCaretStyle(CaretStyle style);
    CaretStyle getCaretStyle() const { return edit->caret.style; }
    void setActiveIndentLevel(int level) { indentGuides.activeIndentLevel = level; }
    int getActiveIndentLevel() const { return indentGuides.activeIndentLevel; }
    void updateCaretColor();

    // Null returns to the field's own engine; the caller keeps ownership.
    void setStyleEdit(StyleEdit* engine);
    StyleEdit* getStyleEdit() const { return edit; }

    SearchBox* getSearchBox() const { return searchBox; }
    void showHideSearchWindow(bool show);
    bool isSearchWindowVisible() const;
    virtual void layoutSearchBox();

    // The editor deletes the providers it is given.
    void addCompletionProvider(CompletionProvider* provider);
    void ensureCompletionWired();
    CompletionController& getCompletionController() { return completion; }
    CompletionViewMenu& getCompletionPopup() { return popup; }

    ZRWidget* completionHostWidget() override { return this; }
    ZRWidget* completionAligner() override { return &aligner; }
    qk::DimensionConverter completionDimConv() override { return dimConv(); }
    CompletionRowStyle completionRowStyle() override;
    int completionContentWidth() override;
    void positionCompletionAligner() override;

    bool onEvent(const WidgetEvent& event) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;
    bool applyCSSLayoutAffecting(const css::ComputedStyle* style) override;
    bool onKeyPressed(Key key, ModifierKeys modifiers, int extra) override;
    bool onKeyChar(int character, ModifierKeys modifiers) override;
    void drawGutterBg(DrawList* list, const qk::RectT<int>& rect) override;

    // Public: the pane that owns the editor sets the guides' anchor.
    decorators::IndentGuideHighlighter indentGuides;

private:
    int px(int designUnits) const;
    void linkDecorators(StyleEdit& engine, bool numbers, bool highlight, bool guides, bool markers);
    void unlinkDecorators(StyleEdit& engine);
    void textChangedForCompletion();

    decorators::LineHighlighter lineHighlighter;
    decorators::LineNumberDecorator lineNumbers;
    decorators::GutterPadding gutterPadding;
    SearchBox* searchBox = nullptr;
    ZRWidget aligner;
    CompletionController completion;
    StyleEditDocument document;
    CompletionViewMenu popup;
    std::vector<CompletionProvider*> providers;
    bool completionWired = false;
};

// Makes "ZRTextEditor" creatable by name; safe to call more than once.
void registerTextEditorWidgets();

} // namespace zr
