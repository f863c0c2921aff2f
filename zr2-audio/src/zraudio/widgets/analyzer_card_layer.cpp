/*
 * Hosts the floating panels and keeps them in place over the view they serve. Styles reach them
 * through styleRoot, which is synced before the normal style update and released in the
 * destructor. While a panel is at least partly revealed, onProcess has the stage place the panels
 * again after a move or a resize.
 */
#include "zraudio/widgets/analyzer_card_layer.h"

#include "zraudio/widgets/analyzer_layer.h"
#include "zraudio/widgets/analyzer_stage.h"

namespace zr {

ZRAnalyzerCardLayer::ZRAnalyzerCardLayer(ZRWidget* owner) : owner(owner) {
    setIgnoreDirectInput(true);
}

ZRAnalyzerCardLayer::~ZRAnalyzerCardLayer() {
    styleRoot.release();
}

bool ZRAnalyzerCardLayer::invokeCSSUpdatesInternal(const css::ComputedStyle* parentStyle, FontSpec parentCssFont,
                                                   float letterSpacing, float lineHeight, uint8_t textTransform,
                                                   float wordSpacing) {
    styleRoot.syncFromOuter(*this);
    return ZRWidget::invokeCSSUpdatesInternal(parentStyle, parentCssFont, letterSpacing, lineHeight, textTransform,
                                              wordSpacing);
}

void ZRAnalyzerCardLayer::onProcess(const ProcessProps&) {
    bool shown = false;
    // Stops at the first revealed layer; children of other types don't count.
    for (ZRWidget* child = getFirstChild(); child != nullptr && !shown; child = child->getNextSibling())
        if (auto* layer = typedCast<ZRAnalyzerLayer>(child)) shown = layer->getReveal() > 0.0f;
    if (!shown) return;
    auto* served = typedCast<ZRAnalyzerStage>(stage.get());
    if (served != nullptr && getParent() != nullptr) {
        // Both values are compared with the stored stagePosition and rootSize, so an unmoved view
        // costs no new placing.
        const qk::Vec2T<int> position = served->convertToRoot(qk::Vec2T<int>{0, 0});
        const qk::Vec2T<int> size{getParent()->getRect().w, getParent()->getRect().h};
        if (position != stagePosition || size != rootSize) served->place();
    }
    // Runs on each pass while a panel shows, even if nothing moved.
    invalidateLayout(1);
}

} // namespace zr
