#pragma once

#include "completion/completion_item.h"
#include "text_editor/completion_anchor.h"

#include "zr/model/string_item.h"

namespace zr {

// The image id a row carries for an item kind; unknown kinds read as Text.
ZRID completionKindId(CompletionItemKind kind);
// The icon's CSS class of a row's image id, 0 when it names no kind.
ZRID completionKindClass(ZRID kindId);

// The popup's rows: label, detail and kind of each ranked item, built as
// icon, label and right-aligned detail in one horizontal box.
class CompletionItemSource : public StringItemSource {
    ZR_TYPED_OBJECT(CompletionItemSource, StringItemSource)

public:
    void setRowStyle(const CompletionRowStyle& style, const qk::DimensionConverter& conv) {
        rowStyle = style;
        dimConv = conv;
    }
    const CompletionRowStyle& getRowStyle() const { return rowStyle; }
    void addRow(const CompletionItem& item);

    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;

    static constexpr ZRID kIconId = makeZRID("completion-row-icon");
    static constexpr ZRID kLabelId = makeZRID("label");
    static constexpr ZRID kDetailId = makeZRID("detail");

private:
    CompletionRowStyle rowStyle;
    qk::DimensionConverter dimConv{96, 96};
};

} // namespace zr
