/*
 * Stores flex settings as packed bit fields and publishes them as properties. Settings of the box
 * go through setField, those of a child through setItemField into one 64-bit value kept with the
 * child. Each getter unpacks with the shift and width its setter used, so the two have to change
 * together. The per-child methods are static and need just the child, not its box.
 */
#include "zr/layout/zr_flex_box.h"

#include "zr/layout/item_data_bits.h"
#include "zr/layout/layout_properties.h"

#include <algorithm>

namespace zr {
namespace {

// Each shift is the sum of the widths below it: 16, 16, 16, 12 and 4 bits fill the 64 exactly.
// Widening one field moves those above it and also calls for a new kDefaultFlexItemData, where
// 0x0100 at bit 16 is shrink 1.0 and 0xffff at bit 32 is basis -1.
constexpr int kGrowShift = 0, kShrinkShift = 16, kBasisShift = 32, kOrderShift = 48, kAlignSelfShift = 60;

// Negative factors and NaN count as 0 (NaN would make the cast undefined).
int64_t factorBits(float factor) {
    if (!(factor > 0.0f))
        return 0;
    // The cap is what 255.99 itself gives: 255.99 * 256 = 65533.44, cut to 65533. Without a cap,
    // 256 would become 65536, which needs a 17th bit.
    if (factor > 255.99f)
        return 65533;
    // 1.5 is stored as 384. The fraction is dropped, so 0.1 becomes 25 and reads back as about
    // 0.098, and a factor below 1/256 becomes 0.
    return int64_t(factor * 256.0f);
}

} // namespace

// The container gets the same default that getItemData falls back on for a child without data.
ZRFlexBox::ZRFlexBox() : ZRLayoutContainer(kDefaultFlexItemData) {}

ZRFlexBox::~ZRFlexBox() = default;

// Two bits leave room for four enum values and three bits for eight; a longer enum needs a wider
// field here and in the header's getters.
void ZRFlexBox::setDirection(FlexDirection direction) { setField(kDirectionShift, 2, int(direction)); }
void ZRFlexBox::setWrap(FlexWrap wrap) { setField(kWrapShift, 2, int(wrap)); }
void ZRFlexBox::setJustifyContent(FlexJustify justify) { setField(kJustifyShift, 3, int(justify)); }
void ZRFlexBox::setAlignItems(FlexAlignItems align) { setField(kAlignItemsShift, 3, int(align)); }
void ZRFlexBox::setAlignContent(FlexAlignContent align) { setField(kAlignContentShift, 3, int(align)); }

void ZRFlexBox::setFlexGrow(ZRWidget* child, float grow) { setItemField(child, kGrowShift, 16, factorBits(grow)); }
void ZRFlexBox::setFlexShrink(ZRWidget* child, float shrink) {
    setItemField(child, kShrinkShift, 16, factorBits(shrink));
}
// Not clamped, unlike the order: values from -32768 to 32767 read back unchanged.
void ZRFlexBox::setFlexBasis(ZRWidget* child, int basis) { setItemField(child, kBasisShift, 16, basis); }
void ZRFlexBox::setAlignSelf(ZRWidget* child, FlexAlignSelf align) {
    setItemField(child, kAlignSelfShift, 4, int(align));
}
void ZRFlexBox::setOrder(ZRWidget* child, int order) {
    // Clamped to what 12 signed bits can hold, so 5000 is kept as 2047 instead of losing its high
    // bits and sorting somewhere else.
    setItemField(child, kOrderShift, 12, std::clamp(order, -2048, 2047));
}

float ZRFlexBox::getFlexGrow(ZRWidget* child) {
    return float(unsignedBits(getItemData(child), kGrowShift, 16)) / 256.0f;
}
float ZRFlexBox::getFlexShrink(ZRWidget* child) {
    return float(unsignedBits(getItemData(child), kShrinkShift, 16)) / 256.0f;
}
// Has to be read as signed: the stored 0xffff then gives -1 for auto, where an unsigned read would
// give 65535.
int ZRFlexBox::getFlexBasis(ZRWidget* child) { return signedBits(getItemData(child), kBasisShift, 16); }
FlexAlignSelf ZRFlexBox::getAlignSelf(ZRWidget* child) {
    return FlexAlignSelf(unsignedBits(getItemData(child), kAlignSelfShift, 4));
}
int ZRFlexBox::getOrder(ZRWidget* child) { return signedBits(getItemData(child), kOrderShift, 12); }

namespace {

// Registers two groups. The first seven properties belong to the box and name it as their owner;
// the last five belong to a child, use the static per-child accessors and pass true as the final
// argument.
void addFlexProperties(WidgetTypeProperties& props) {
    static auto direction =
        makeProperty("direction", &ZRFlexBox::setDirection, &ZRFlexBox::getDirection, "ZRFlexBox");
    describeLayoutProperty(props, direction, "Direction", "Main axis direction for flex layout.");
    static auto wrap = makeProperty("wrap", &ZRFlexBox::setWrap, &ZRFlexBox::getWrap, "ZRFlexBox");
    describeLayoutProperty(props, wrap, "Wrap", "Whether flex items wrap onto multiple lines.");
    static auto justify =
        makeProperty("justify-content", &ZRFlexBox::setJustifyContent, &ZRFlexBox::getJustifyContent, "ZRFlexBox");
    describeLayoutProperty(props, justify, "Justify Content", "Distribution of items along the main axis.");
    static auto alignItems =
        makeProperty("align-items", &ZRFlexBox::setAlignItems, &ZRFlexBox::getAlignItems, "ZRFlexBox");
    describeLayoutProperty(props, alignItems, "Align Items", "Default cross-axis alignment for items.");
    static auto alignContent =
        makeProperty("align-content", &ZRFlexBox::setAlignContent, &ZRFlexBox::getAlignContent, "ZRFlexBox");
    describeLayoutProperty(props, alignContent, "Align Content", "Distribution of lines along the cross axis.");
    static auto mainGap = makeProperty("main-gap", &ZRFlexBox::setMainGap, &ZRFlexBox::getMainGap, "ZRFlexBox");
    describeLayoutProperty(props, mainGap, "Main Gap", "Gap between items along the main axis.");
    static auto crossGap = makeProperty("cross-gap", &ZRFlexBox::setCrossGap, &ZRFlexBox::getCrossGap, "ZRFlexBox");
    describeLayoutProperty(props, crossGap, "Cross Gap", "Gap between lines along the cross axis.");

    static auto grow = makeProperty("flex-grow", &ZRFlexBox::setFlexGrow, &ZRFlexBox::getFlexGrow);
    describeLayoutProperty(props, grow, "Flex Grow", "Flex grow factor for this item.", true);
    static auto shrink = makeProperty("flex-shrink", &ZRFlexBox::setFlexShrink, &ZRFlexBox::getFlexShrink);
    describeLayoutProperty(props, shrink, "Flex Shrink", "Flex shrink factor for this item.", true);
    static auto basis = makeProperty("flex-basis", &ZRFlexBox::setFlexBasis, &ZRFlexBox::getFlexBasis);
    describeLayoutProperty(props, basis, "Flex Basis", "Initial main size before flex distribution (-1 = auto).", true);
    static auto alignSelf = makeProperty("align-self", &ZRFlexBox::setAlignSelf, &ZRFlexBox::getAlignSelf);
    describeLayoutProperty(props, alignSelf, "Align Self", "Cross-axis alignment override for this item.", true);
    static auto order = makeProperty("order", &ZRFlexBox::setOrder, &ZRFlexBox::getOrder);
    describeLayoutProperty(props, order, "Order", "Layout order override for this item.", true);
}

} // namespace

WidgetTypeProperties& ZRFlexBox::staticTypeProperties() {
    // Built on the first call and then shared by all flex boxes, starting from ZRWidget's
    // properties.
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        addFlexProperties(built);
        return built;
    }();
    return properties;
}

} // namespace zr
