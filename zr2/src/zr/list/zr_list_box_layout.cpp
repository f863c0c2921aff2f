/*
 * Stacks the rows of a list box vertically and hands them the box whose columns they share. During
 * processing, resizing and measuring, the current box lies on a per-thread stack, where nested
 * layouts find it before they handle their own rows. Pushes and pops have to pair up, so
 * processing remembers its push in a flag and the other passes use a scope object. A changed
 * column version makes the next validation lay the rows out again, and the root layout also paints
 * the rules between columns.
 */
#include "zr/list/zr_list_box_layout.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/list/list_column_rule.h"
#include "zr/list/list_hit_area.h"
#include "zr/list/zr_list_box_base.h"
#include "zr/list/zr_list_row.h"

#include <algorithm>

namespace zr {

namespace {

void setUpBox(ZRListBoxLayout& box) {
    box.setAxis(LayoutAxis::Y);
    box.setMainAxisDistribution(LayoutDistribution::Preferred);
    box.setCrossAxisSize(CrossAxisSize::Available);
    box.setMainAxisAlign(MainAxisAlign::Start);
    box.setCrossAxisAlign(CrossAxisAlign::Start);
    box.setPaintOverflowFadeout(false);
    box.setLayoutOverflow(LayoutOverflow::Clip);
}

// Pushes a list box for the rows below while it lives.
struct StackScope {
    explicit StackScope(ZRListBoxBase* box) : pushed(box != nullptr) {
        if (pushed) ZRListBoxLayout::contextState().push_back(box);
    }
    ~StackScope() {
        if (pushed && !ZRListBoxLayout::contextState().empty()) ZRListBoxLayout::contextState().pop_back();
    }
    // A copy would pop the same entry a second time.
    StackScope(const StackScope&) = delete;
    StackScope& operator=(const StackScope&) = delete;
    bool pushed;
};

// Children that are not rows are skipped, so other widgets may lie between the rows.
void setRowListBox(ZRWidget* child, ZRListBoxBase* box) {
    if (auto* row = typedCast<ZRListRow>(child)) row->setListBox(box);
}

// Calls fn(i, x) for every gap between two laid-out neighbours: i is the
// column left of the gap, x the left edge of the next column.
template <class Fn> void forEachLaidOutGap(const ListColumns& cols, Fn fn) {
    // A negative first column means that none is laid out. Otherwise fn runs once per laid-out
    // column after the first: with columns 0, 1 and 3 laid out and 2 not, it gets (0, x of 1) and
    // (2, x of 3).
    if (cols.firstLaidOutColumn < 0) return;
    for (int i = cols.firstLaidOutColumn; i < cols.lastLaidOutColumn; ++i)
        if (cols.columns[size_t(i) + 1].laidOut) fn(i, cols.columns[size_t(i) + 1].x);
}

} // namespace

ZRListBoxLayout::ZRListBoxLayout() : ZRBoxLayout(LayoutAxis::Y) {
    setUpBox(*this);
}

ZRListBoxLayout::ZRListBoxLayout(ZRListBoxBase* box, bool root) : ZRBoxLayout(LayoutAxis::Y), listBox(box), isRoot(root) {
    setUpBox(*this);
}

ZRListBoxLayout::~ZRListBoxLayout() {
    if (listBox != nullptr && !isRoot) listBox->unregisterListLayout(this);
    listBox = nullptr;
    detachRows();
}

std::vector<ZRListBoxBase*>& ZRListBoxLayout::contextState() {
    thread_local std::vector<ZRListBoxBase*> stack;
    return stack;
}

void ZRListBoxLayout::detachRows() {
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) setRowListBox(c, nullptr);
    // Forgets the column version, so validateLayout finds a difference once there is a list box
    // again.
    layoutVersion = 0xFFFF;
}

void ZRListBoxLayout::setListBoxForChildRows() {
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) setRowListBox(c, listBox);
}

void ZRListBoxLayout::setListBox(ZRListBoxBase* box) {
    if (box == listBox) return;
    if (listBox != nullptr) listBox->unregisterListLayout(this);
    // The new box is not stored here: this method relies on registerListLayout, which has friend
    // access, to set listBox before the rows are given it.
    listBox = nullptr;
    if (box != nullptr) box->registerListLayout(this);
    setListBoxForChildRows();
    layoutVersion = 0xFFFF;
}

// Called at the start of processing, resizing and measuring, because any of them may be the first
// to reach a nested layout. An empty stack leaves the present box in place; a different box on top
// replaces it.
void ZRListBoxLayout::adoptFromStack() {
    if (isRoot) return;
    const std::vector<ZRListBoxBase*>& stack = contextState();
    if (stack.empty() || stack.back() == nullptr || stack.back() == listBox) return;
    setListBox(stack.back());
}

void ZRListBoxLayout::onProcess(const ProcessProps& props) {
    adoptFromStack();
    if (listBox != nullptr) {
        contextState().push_back(listBox);
        // The push outlives this call, so the flag records it for onProcessAfterChildren. Testing
        // listBox there instead would unbalance the stack if the box changed in between.
        stackPushed = true;
    }
    ZRBoxLayout::onProcess(props);
}

void ZRListBoxLayout::onProcessAfterChildren() {
    if (stackPushed) {
        if (!contextState().empty()) contextState().pop_back();
        stackPushed = false;
    }
    ZRBoxLayout::onProcessAfterChildren();
}

void ZRListBoxLayout::onResized(qk::Vec2T<int> oldSize) {
    adoptFromStack();
    if (listBox == nullptr) {
        ZRBoxLayout::onResized(oldSize);
        return;
    }
    // The columns come first, so that rows resized by the base call below use the new x positions.
    if (isRoot && getValidateOnResize()) listBox->validateColumnLayout();
    StackScope scope(listBox);
    ZRBoxLayout::onResized(oldSize);
}

PreferredSize ZRListBoxLayout::onCalculatePreferredContentSize(SizeConstraints constraints) {
    adoptFromStack();
    if (!isRoot) {
        PreferredSize ps = ZRBoxLayout::onCalculatePreferredContentSize(constraints);
        // Lets a nested layout grow to the width its columns need: a maximum of 300 becomes 10000,
        // while 12000 stays.
        ps.maxWidth = std::max(ps.maxWidth, 10000);
        return ps;
    }
    if (listBox == nullptr) return ZRBoxLayout::onCalculatePreferredContentSize(constraints);
    PreferredSize ps;
    {
        // The rows are measured before the sums are read, since measuring is when they report
        // their cell sizes to the columns. The height comes from the rows, the width from the
        // columns.
        StackScope scope(listBox);
        ps = ZRBoxLayout::onCalculatePreferredContentSize(constraints);
    }
    const ListColumns::SumPrefSize sum = listBox->getSumColumnsPrefSize();
    ps.minWidth = sum.min;
    ps.prefWidth = sum.pref;
    ps.maxWidth = sum.max;
    return ps;
}

void ZRListBoxLayout::validateLayout(SizeConstraints constraints) {
    // Tested for inequality, not order, so a version counter that wraps round still counts as
    // changed.
    if (listBox != nullptr && listBox->getColumns().layoutVersion != layoutVersion) {
        layoutVersion = listBox->getColumns().layoutVersion;
        ZRBoxLayout::onInvalidateLayout(2); // marks the box dirty without a new pass upwards
    }
    ZRBoxLayout::validateLayout(constraints);
}

void ZRListBoxLayout::onChildAdded(ZRWidget* child, InvokeInfo info) {
    ZRBoxLayout::onChildAdded(child, info);
    setRowListBox(child, listBox);
}

void ZRListBoxLayout::onChildRemove(ZRWidget* child, InvokeInfo info) {
    // The row lets go of the list box while it is still a child, the reverse of the order in
    // onChildAdded.
    setRowListBox(child, nullptr);
    ZRBoxLayout::onChildRemove(child, info);
}

HitStatus ZRListBoxLayout::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    if (getGapDragMode() != LayoutGapDrag::Off) return ZRBoxLayout::getHitStatus(point, touch);
    return hitStatusGrownBySpacing(*this, point, getCalculatedSpacing());
}

void ZRListBoxLayout::paintSpaces(DrawList* list, const qk::RectT<int>& clip, ZRWidget* firstChild) {
    paintColumnSpaces(list, clip);
    ZRBoxLayout::paintSpaces(list, clip, firstChild);
}

void ZRListBoxLayout::paintColumnSpaces(DrawList* list, const qk::RectT<int>&) {
    if (!isRoot || listBox == nullptr || !listBox->getPaintColumnSpaces()) return;
    const int s = listBox->getCalculatedColumnSpacing();
    const GapRule rule = resolveColumnRule(*listBox);
    if (rule.width < 1 || s < 1 || rule.color.a() == 0) return;
    const int w = std::min(rule.width, s);
    const int left = getPadding().left;
    const int h = getRect().h;
    // Column x excludes the padding and marks the right end of the gap. With left 4, s 10, w 2 and
    // x 100 the gap spans 94 to 104 and the rule starts at 4 + 4 - 10 + 100 = 98, in its middle.
    forEachLaidOutGap(listBox->getColumns(),
                      [&](int, int x) { list->fillQuad(qk::RectT<int>{left + (s - w) / 2 - s + x, 0, w, h}, rule.color); });
}

// Same centring for a widget with its own origin: the caller supplies the offset in place of the
// padding, and box must not be null. With spacing 9, a rule of 2, x 50 and offset 0 the rule
// starts at 44, leaving 3 pixels before it and 4 after.
void ZRListBoxLayout::paintColumnGapRules(DrawList* list, ZRWidget* widget, ZRListBoxBase* box, int spacing,
                                          const GapRule& rule, int offset) {
    if (rule.width <= 0 || spacing <= 0 || rule.color.a() == 0) return;
    const int w = std::min(rule.width, spacing);
    const int h = widget->getRect().h;
    forEachLaidOutGap(box->getColumns(), [&](int, int x) {
        list->fillQuad(qk::RectT<int>{offset + (spacing - w) / 2 + x - spacing, 0, w, h}, rule.color);
    });
}

} // namespace zr
