/*
 * Reads flex settings from a layout node: onInflate takes the box's own keys, onInflateChild the
 * keys a child carries for its parent. Current values go in as fallbacks, so what was set before
 * stays for keys the node lacks. Base widget inflation runs last, even without a node.
 */
#include "zr/layout/layout_inflate.h"
#include "zr/layout/zr_flex_box.h"

namespace zr {

void ZRFlexBox::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        setDirection(inflateEnum(node, "direction", getDirection(), logger));
        setWrap(inflateEnum(node, "wrap", getWrap(), logger));
        setJustifyContent(inflateEnum(node, "justify-content", getJustifyContent(), logger));
        setAlignItems(inflateEnum(node, "align-items", getAlignItems(), logger));
        setAlignContent(inflateEnum(node, "align-content", getAlignContent(), logger));
        // Gaps are fetched as text because inflateGap does the conversion; empty text leaves the
        // present gap alone.
        if (auto text = node->getValueStringRaw("main-gap", {}, logger); !text.empty())
            setMainGap(inflateGap(text));
        if (auto text = node->getValueStringRaw("cross-gap", {}, logger); !text.empty())
            setCrossGap(inflateGap(text));
    }
    ZRWidget::onInflate(info);
}

// Flex settings come from the child's keys; the base's gravity placement does not apply.
void ZRFlexBox::onInflateChild(ZRWidget* child, const InflateInfo& info) {
    ZRNode* node = info.node;
    if (node == nullptr)
        return;
    Logger& logger = inflateLogger(info);
    // The fallbacks come from the child's stored flex data, so a node that sets only flex-grow
    // changes nothing else.
    const float grow = node->getValueFloat("flex-grow", getFlexGrow(child), logger);
    const float shrink = node->getValueFloat("flex-shrink", getFlexShrink(child), logger);
    const int basis = node->getValueInt("flex-basis", getFlexBasis(child), logger);
    const FlexAlignSelf align = inflateEnum(node, "align-self", getAlignSelf(child), logger);
    const int order = node->getValueInt("order", getOrder(child), logger);
    setFlexGrow(child, grow);
    setFlexShrink(child, shrink);
    setFlexBasis(child, basis);
    setAlignSelf(child, align);
    setOrder(child, order);
}

} // namespace zr
