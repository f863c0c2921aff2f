/*
 * Takes the card's preferred size from its first child and fits that child to the padding rect on
 * each resize.
 */
#include "zraudio/widgets/analyzer_card.h"

namespace zr {

PreferredSize ZRAnalyzerCard::onCalculatePreferredContentSize(SizeConstraints constraints) {
    ZRWidget* child = getFirstChild();
    return child != nullptr ? child->getPreferredSize(constraints) : PreferredSize{};
}

void ZRAnalyzerCard::onResized(qk::Vec2T<int> oldSize) {
    ZRAnalyzerLayer::onResized(oldSize);
    if (ZRWidget* child = getFirstChild()) child->setRect(getPaddingRect());
}

} // namespace zr
