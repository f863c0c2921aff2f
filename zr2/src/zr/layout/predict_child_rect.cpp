/*
 * Predicts where a box layout would put a child that it does not hold yet. The current children's
 * measures are copied in layout order into a list, with the would-be child inserted at the
 * requested index, and the layout processor's measuring and placing steps run over that list. The
 * placing step reports a rectangle per entry, and only the marked entry's is kept and returned.
 */
#include "zr/layout/layout_processor.h"
#include "zr/layout/zr_box_layout.h"

#include <vector>

namespace zr {

namespace {

// One entry of the predicted run: a child's measure, or the would-be child.
struct PredictSlot {
    PreferredSize size;
    int gravity = 0;
    Visibility visibility = Visibility::Visible;
    double gapDrag = 0;
    bool marked = false;
};

// The entries stand for the children: their stored measure is used under any
// constraints, so nothing is measured a second time.
struct PredictAction {
    const std::vector<PredictSlot>& slots;
    qk::RectT<int> result;

    bool takesPart(int i) const { return slots[size_t(i)].visibility != Visibility::Gone; }
    int gravity(int i) const { return slots[size_t(i)].gravity; }
    PreferredSize measure(int i, SizeConstraints) const { return slots[size_t(i)].size; }
    double gapDragValue(int i) const { return slots[size_t(i)].gapDrag; }
    void place(int i, const qk::RectT<int>& r) {
        if (slots[size_t(i)].marked) result = r;
    }
};

int limit(int v) {
    return std::min(v, int(SizeConstraints::kNone));
}

} // namespace

qk::RectT<int> LayoutProcessor::predictChildRect(const ZRBoxLayout* box, const PredictInput& input, int index) {
    if (box == nullptr || index < 0) return {};
    const qk::RectT<int> padding = box->getPaddingRect();
    if (padding.w < 1 || padding.h < 1) return {};

    Params params = box->makeParams();
    params.availMain = limit(params.axis == LayoutAxis::X ? padding.w : padding.h);
    const SizeConstraints constraints = params.sizeConstraints;

    std::vector<PredictSlot> slots;
    slots.reserve(size_t(box->getChildCount()) + 1);
    const PredictSlot added{input.preferredSize, input.gravity, Visibility::Visible, input.scale, true};
    int position = 0;
    for (ZRWidget* c = box->getFirstInLayoutOrder(); c != nullptr; c = box->getNextInLayoutOrder(c), ++position) {
        // Gone children count as positions too, so index is a place in the layout order and not
        // among the visible children.
        if (position == index) slots.push_back(added);
        slots.push_back({c->getPreferredSize(constraints), int(c->getGravity()), c->getVisibility(),
                         box->getGapDragScale(c), false});
    }
    // An index at or past the end appends: with 3 children, 3 and 7 give the same prediction.
    if (index >= position) slots.push_back(added);

    PredictAction action{slots, {}};
    SizeInfo info;
    const int count = int(slots.size());
    calcPrefSize(action, 0, count, params, info);
    qk::RectT<int> local = padding;
    // The layout steps work in main and cross coordinates, so a vertical box swaps the pairs: {10,
    // 20, 300, 400} becomes {20, 10, 400, 300}.
    if (params.axis == LayoutAxis::Y) local = {padding.y, padding.x, padding.h, padding.w};
    performLayout(action, 0, count, box, local, params, info);
    return action.result;
}

} // namespace zr
