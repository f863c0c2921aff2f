#include "text_editor/completion_item_source.h"

#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/text/zr_text_area.h"

#include <algorithm>
#include <array>

namespace zr {

namespace {

constexpr std::array<ZRID, kCompletionItemKindCount> kKindClasses = {
    makeZRID("completion-text"),       makeZRID("completion-keyword"),    makeZRID("completion-property"),
    makeZRID("completion-value"),      makeZRID("completion-enummember"), makeZRID("completion-type"),
    makeZRID("completion-snippet"),    makeZRID("completion-color"),      makeZRID("completion-file"),
    makeZRID("completion-reference"),  makeZRID("completion-field"),      makeZRID("completion-constant"),
};

bool isUnset(const FontSpec& f) {
    return f.bits == 0 && f.family == kFamilyUndefined;
}

// The spec with its size turned from pixels into design units.
FontSpec inDesignUnits(FontSpec spec, const qk::DimensionConverter& conv) {
    if (conv.srcDpi != 0 && conv.dstDpi != 0) {
        const float dp = spec.getSize() * float(conv.srcDpi) / float(conv.dstDpi);
        spec.setSize(std::clamp(dp, 0.0f, 16383.75f));
    }
    return spec;
}

ZRBoxLayout* newRow() {
    auto* row = new ZRBoxLayout(LayoutAxis::X);
    row->setGravity(Gravity::LeftRight);
    row->setMainAxisDistribution(LayoutDistribution::Gravity);
    row->setMainAxisAlign(MainAxisAlign::Start);
    row->setCrossAxisSize(CrossAxisSize::Preferred);
    row->setCrossAxisAlign(CrossAxisAlign::Center);
    auto* icon = new ZRIcon();
    icon->addCSSClass(makeZRID("completion-icon"));
    icon->setID(CompletionItemSource::kIconId);
    row->addChildRelative(icon, WidgetZRel::Before, nullptr);
    auto* label = new ZRTextArea();
    label->setID(CompletionItemSource::kLabelId);
    label->setGravity(Gravity::LeftRight);
    label->setMultiline(false);
    label->setTextAlign(TextAlign::Left);
    label->setSqueezable(true);
    label->setOverflowEllipsis(true);
    label->setTextSelectable(false);
    row->addChildRelative(label, WidgetZRel::Before, nullptr);
    auto* detail = new ZRLabel();
    detail->setID(CompletionItemSource::kDetailId);
    detail->setGravity(Gravity::Right);
    detail->setTextAlign(TextAlign::Right);
    detail->setSqueezable(true);
    detail->setOpacity(0.45f);
    row->addChildRelative(detail, WidgetZRel::Before, nullptr);
    return row;
}

} // namespace

ZRID completionKindId(CompletionItemKind kind) {
    const size_t k = size_t(kind);
    return kKindClasses[k < kKindClasses.size() ? k : 0];
}

ZRID completionKindClass(ZRID kindId) {
    return std::find(kKindClasses.begin(), kKindClasses.end(), kindId) != kKindClasses.end() ? kindId : 0;
}

void CompletionItemSource::addRow(const CompletionItem& item) {
    auto* row = new StringItem(item.label, 0);
    row->auxText = item.detail;
    row->image = completionKindId(item.kind);
    addStringItem(row, true);
}

ZRWidget* CompletionItemSource::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                                 ItemSourceViewer*, int&) {
    if (column != 0 || !index.isValid()) return nullptr;
    const StringItem* item = itemOf(index);
    if (item == nullptr) return nullptr;
    auto* row = typedCast<ZRBoxLayout>(reuse);
    if (row == nullptr || row->findWidget<ZRIcon>(kIconId) == nullptr) row = newRow();
    auto* icon = row->findWidget<ZRIcon>(kIconId);
    auto* label = row->findWidget<ZRTextArea>(kLabelId);
    auto* detail = row->findWidget<ZRLabel>(kDetailId);

    for (ZRID cls : kKindClasses)
        icon->removeCSSClass(cls);
    if (const ZRID cls = completionKindClass(item->image); cls != 0) {
        icon->addCSSClass(cls);
        icon->setVisibility(Visibility::Visible);
    } else {
        icon->setVisibility(Visibility::Gone);
    }

    if (rowStyle.rowHeight > 0) {
        LayoutParams lp;
        lp.setHeight(dimConv.unscaleInt(rowStyle.rowHeight));
        row->setLayoutParams(lp);
    }
    label->setFontSpec(inDesignUnits(rowStyle.font, dimConv));
    if (rowStyle.highlightColor != 0) {
        Highlighter& h = label->getContextHighlighter().highlighter;
        h.style = SyntaxStyle{};
        h.style.color = qk::Color(rowStyle.highlightColor);
        h.alternateStyle = h.style;
    }
    label->setText(item->string);
    detail->setFontSpec(inDesignUnits(isUnset(rowStyle.detailFont) ? rowStyle.font : rowStyle.detailFont, dimConv));
    detail->setText(item->auxText);
    return row;
}

} // namespace zr
