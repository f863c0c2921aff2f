/*
 * Builds the strip and the single tab of a document tab bar. A tab holds a title button and a
 * close button, and both offer their events to the bar first, which is found by walking up from
 * the button to the tab, its strip and the strip's parent. The title and the modified state are
 * kept on the tab and meet in composeLabel, which writes the text of the title button.
 */
#include "zr/containers/tabs/zr_document_tab_bar.h"

#include <algorithm>

namespace zr {

namespace {

// The modified mark and the space after it.
constexpr std::string_view kModifiedMark = "\xE2\x97\x8F ";

// The bar that owns a tab, through its strip.
ZRDocumentTabBar* barOf(ZRWidget* widget) {
    ZRDocumentTab* tab = ZRDocumentTabBar::tabFromTarget(widget);
    ZRWidget* strip = tab != nullptr ? tab->getParent() : nullptr;
    return strip != nullptr ? typedCast<ZRDocumentTabBar>(strip->getParent()) : nullptr;
}

// Buttons take presses and clicks themselves; the bar sees them first.
bool routeToBar(ZRWidget* widget, const WidgetEvent& event) {
    ZRDocumentTabBar* bar = barOf(widget);
    return bar != nullptr && bar->handleTabInput(event);
}

} // namespace

ZRDocumentTabStrip::ZRDocumentTabStrip() : ZRBoxLayout(LayoutAxis::X) {
    addCSSClass(makeZRID("doc-tab-strip"));
    setMainAxisDistribution(LayoutDistribution::Preferred);
    setMainAxisAlign(MainAxisAlign::Start);
    setCrossAxisAlign(CrossAxisAlign::Gravity);
    setGravity(Gravity::All);
    setLayoutOverflow(LayoutOverflow::Scroll);
}

PreferredSize ZRDocumentTabStrip::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize size = ZRBoxLayout::onCalculatePreferredContentSize(constraints);
    // With a minimum of 0 the bar can make the strip narrower than its tabs, which then overflow
    // and scroll; the large maximum lets it grow with the bar.
    size.minWidth = 0;
    size.maxWidth = 10000;
    return size;
}

ZRDocumentTab::ZRDocumentTab() : ZRBoxLayout(LayoutAxis::X) {
    addCSSClass(makeZRID("doc-tab"));
    setCrossAxisAlign(CrossAxisAlign::Center);
    setGravity(Gravity::TopBottom);
    setLayoutOverflow(LayoutOverflow::Clip);
    titleButton.addCSSClass(makeZRID("doc-tab-title"));
    titleButton.setGravity(Gravity::TopBottom);
    titleButton.setSqueezable(true);
    closeButton.addCSSClass(makeZRID("doc-tab-close"));
    closeButton.setGravity(Gravity::TopBottom);
    titleButton.addEventHandler(&routeToBar, 1);
    closeButton.addEventHandler(&routeToBar, 1);
    addChildRelative(&titleButton, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    addChildRelative(&closeButton, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
}

ZRDocumentTab::~ZRDocumentTab() {
    // The buttons are members, so they leave the child list before their own destructors run.
    if (closeButton.getParent() == this) removeChild(&closeButton, InvokeInfo::Internal);
    if (titleButton.getParent() == this) removeChild(&titleButton, InvokeInfo::Internal);
}

void ZRDocumentTab::setTitleText(std::string_view text) {
    title = qk::ImmutableString(text);
    composeLabel();
}

void ZRDocumentTab::setModified(bool on) {
    if (on == modified) return;
    modified = on;
    composeLabel();
}

void ZRDocumentTab::setSelected(bool on) {
    const ZRID cls = makeZRID("selected");
    if (on)
        addCSSClass(cls);
    else
        removeCSSClass(cls);
}

void ZRDocumentTab::setTabTooltip(std::string_view text) {
    if (text == tooltip.view()) return;
    tooltip = qk::ImmutableString(text);
    titleButton.setTooltipText(tooltip);
    setTooltipText(tooltip);
}

void ZRDocumentTab::composeLabel() {
    if (!modified) {
        titleButton.setText(title);
        return;
    }
    // The mark goes into the button's text alone. The stored title stays bare, so clearing the
    // modified state restores it unchanged.
    std::string text(kModifiedMark);
    text += title.view();
    titleButton.setText(qk::ImmutableString(text));
}

PreferredSize ZRDocumentTab::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize size = ZRBoxLayout::onCalculatePreferredContentSize(constraints);
    // Keeps the strip from squeezing a tab below its label: a minimum of 20 with a preferred width
    // of 120 becomes 120.
    size.minWidth = std::max(size.minWidth, size.prefWidth);
    return size;
}

} // namespace zr
