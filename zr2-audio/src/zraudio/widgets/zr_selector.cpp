/*
 * Lets the user pick one option out of a grid by pointer, touch or keys. Pointer positions become
 * an index through indexAt, while arrow keys walk the cells in moveSelection; both lead to select,
 * which bounds the index, stores it and sends Changed. An index of -1 means no option. Values from
 * outside are offset by range.min, which setValueDouble subtracts before selecting. Options may
 * leave the last cells of the grid empty, so code that turns a cell into an index has to compare
 * it with the option count.
 */
#include "zraudio/widgets/zr_selector.h"

#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_detail.h"
#include "zr/runtime/logger.h"
#include "zr/widget/inflate_info.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Default for a missing "selected" attribute. It differs from -1, which a resource may give to ask
// for no selection.
constexpr int kAbsentSelection = -1000000;

} // namespace

ZRSelector::ZRSelector() { setIsFocusable(true); }

ZRSelector::~ZRSelector() = default;

// Null entries become empty texts, so the indices still match the caller's array. The images are
// dropped too, so set them after the options.
void ZRSelector::setOptions(const char* const* texts, int count) {
    options.clear();
    optionImages.clear();
    for (int i = 0; i < count; ++i) {
        const char* t = texts != nullptr && texts[i] != nullptr ? texts[i] : "";
        options.emplace_back(t);
    }
    // Fewer options pull the selection back to the last one, or to -1 when the list is empty. This
    // bypasses select and sends no Changed event.
    if (selected >= count) selected = count - 1;
    recomputeFont();
    invalidate();
}

void ZRSelector::setOptionImages(const char* const* paths, int count) {
    // Sized by the options, not by count: surplus paths are ignored and options without a path get
    // an empty string.
    optionImages.assign(options.size(), qk::ImmutableString());
    for (int i = 0; i < int(options.size()); ++i)
        if (paths != nullptr && i < count && paths[i] != nullptr && paths[i][0] != 0)
            optionImages[size_t(i)] = qk::ImmutableString::borrowStatic(paths[i]);
    invalidate();
}

void ZRSelector::setColumns(int n) {
    columnsWanted = n < 2 ? 1 : n;
    recomputeFont();
    invalidate();
}

void ZRSelector::setFontSize(float size) {
    requestedFontSize = size;
    recomputeFont();
    invalidate();
}

void ZRSelector::setHorizontalFirst(bool on) {
    if (on == rowsFirst) return;
    rowsFirst = on;
    invalidate();
}

void ZRSelector::setPreviousSelected(int i) {
    if (i == previous) return;
    previous = i;
    invalidate();
}

void ZRSelector::ensureParts() {
    if (partsReady) return;
    optionPart.init(this, "ZRSelectorOption", {}, {});
    selectedPart.init(this, "ZRSelectorOption", "selected", {});
    previousPart.init(this, "ZRSelectorOption", "previous", {});
    // Stays false until there is a style context, so the parts are initialized again on later
    // calls until one exists.
    partsReady = getStyleContext() != nullptr;
}

// ---- Grid ----

int ZRSelector::columnCount() const {
    const int count = optionCount();
    // Three options with five columns wanted use three columns. The result is at least 1, so it
    // can serve as a divisor even without options.
    return count <= 0 ? 1 : std::min(columnsWanted, count);
}

int ZRSelector::rowCount() const {
    const int count = optionCount();
    if (count <= 0) return count;
    const int cols = columnCount();
    // Rounds up: 7 options in 3 columns need 3 rows, the last of them partly empty.
    return (count + cols - 1) / cols;
}

ZRSelector::Grid ZRSelector::grid() const {
    const qk::RectT<int> p = getPaddingRect();
    // The margin is a twentieth of the shorter side, held between 2 and 8: 200x100 gives 5, while
    // 30x30 gives 1 and is raised to 2.
    const int m = std::clamp(std::min(p.w, p.h) / 20, 2, 8);
    return {p.x + m, p.y + m, p.w - 2 * m, p.h - 2 * m, m};
}

qk::RectT<int> ZRSelector::contentRect() const {
    const Grid g = grid();
    return {g.x, g.y, g.w, g.h};
}

// Needs at least one option, since rowCount is a divisor in column order and is 0 for an empty
// list. With 7 options in 3 columns, index 5 is column 2, row 1 when rows fill first, and column
// 1, row 2 otherwise.
qk::Vec2T<int> ZRSelector::cellOf(int i) const {
    const int cols = columnCount(), rows = rowCount();
    if (rowsFirst) return {i % cols, i / cols};
    return {i / rows, i % rows};
}

// Inverse of cellOf, but an empty cell gives an index past the last option: 7 options in a 3x3
// grid have nothing at column 1, row 2, which yields 7.
int ZRSelector::indexOfCell(int column, int row) const {
    return rowsFirst ? row * columnCount() + column : column * rowCount() + row;
}

int ZRSelector::indexAt(qk::Vec2T<int> point) const {
    const Grid g = grid();
    if (optionCount() <= 0 || g.w < 1 || g.h < 1) return -1;
    const int cols = columnCount(), rows = rowCount();
    // Widened to 64 bits so the product cannot overflow. The clamp assigns points in the margin or
    // beyond the widget to the nearest column, so callers that care about leaving the widget test
    // inside first.
    const int column = std::clamp(int(int64_t(cols) * (point.x - g.x) / g.w), 0, cols - 1);
    const int row = std::clamp(int(int64_t(rows) * (point.y - g.y) / g.h), 0, rows - 1);
    const int index = indexOfCell(column, row);
    return index < optionCount() ? index : -1;
}

// ---- Selection ----

void ZRSelector::select(int candidate, bool pending) {
    candidate = std::max(candidate, allowNone ? -1 : 0);
    // Without options there is no upper bound, so a selection can be set before the options
    // arrive; setOptions trims it then.
    if (optionCount() > 0) candidate = std::min(candidate, optionCount() - 1);
    if (candidate == selected) return;
    selected = candidate;
    invalidate();
    // Sent after the new index is stored, so a listener that reads the selection sees the new one.
    // An unchanged index returns earlier and sends nothing.
    WidgetEvent changed(EventType::Changed);
    changed.pending = pending;
    invokeEvent(changed);
}

void ZRSelector::setValueDouble(double v) {
    // A NaN names no option; bounded first, the index is an int whatever
    // the caller passes.
    if (std::isnan(v)) return;
    // With range.min 10, the value 12 selects option 2. Rounding also absorbs the small error of
    // adding and subtracting the minimum.
    select(roundPx(std::clamp(v - range.min, -1e9, 1e9)), false);
}

void ZRSelector::applySelection(int index, bool pending) { select(index, pending); }

void ZRSelector::moveSelection(int dx, int dy) {
    const int count = optionCount();
    if (count <= 0) return;
    // With nothing selected, the walk starts at the previous option, or at the first if there is
    // none. The index is bounded below because previous is stored unchecked.
    int start = selected >= 0 ? selected : previous >= 0 ? previous : 0;
    start = std::min(start, count - 1);
    const int cols = columnCount(), rows = rowCount();
    qk::Vec2T<int> c = cellOf(start);
    // Steps over empty cells, trying no more than the number of cells. With 7 options in 3 columns
    // and rows filling first, Right from index 6 passes the empty cells 7 and 8 and wraps to 0.
    for (int attempt = 0; attempt < cols * rows; ++attempt) {
        if (dy != 0) {
            c.y += dy;
            // Running off the bottom continues at the top of the next column; horizontal steps
            // wrap into the next row likewise.
            if (c.y >= rows) c = {(c.x + 1) % cols, 0};
            else if (c.y < 0) c = {(c.x + cols - 1) % cols, rows - 1};
        } else {
            c.x += dx;
            if (c.x >= cols) c = {0, (c.y + 1) % rows};
            else if (c.x < 0) c = {cols - 1, (c.y + rows - 1) % rows};
        }
        const int index = indexOfCell(c.x, c.y);
        if (index < count) {
            // Passes through the value path, so a key step is reported with pending false,
            // whatever pointerMarksPending says.
            setValueDouble(range.min + index);
            return;
        }
    }
}

// ---- Input ----

bool ZRSelector::inside(const WidgetEvent& e) const {
    return e.targetX >= 0 && e.targetX < rect.w && e.targetY >= 0 && e.targetY < rect.h;
}

bool ZRSelector::onPointerMove(const WidgetEvent& e) {
    const int over = inside(e) ? indexAt({e.targetX, e.targetY}) : -1;
    if (over != hovered) {
        hovered = over;
        invalidate();
    }
    // While the pointer is captured, pointerOption handles the drag for the same event, so
    // selecting here as well would apply two sets of rules.
    if (!hoverSelects || getCapturedWidget() == this) return false;
    if (over >= 0) {
        const int clamped = std::min(over, optionCount() - 1);
        if (clamped != selected) select(clamped, pointerMarksPending);
    } else if (allowNone) {
        // Reached outside the widget and also over an empty cell; a press on an empty cell, by
        // contrast, leaves the selection alone.
        select(-1, pointerMarksPending);
    }
    return false;
}

bool ZRSelector::pointerOption(const WidgetEvent& e) {
    if (!(e.button == MouseButton::Left || e.touch || isTouchEventType(e.type))) return false;
    const bool press = e.type == EventType::MouseDown || e.type == EventType::TouchDown;
    const bool drag = (e.type == EventType::MouseMove || e.type == EventType::TouchMove) && isPointerHeld(e);
    if (!press && !drag) return false;
    // Must come before indexAt, which would map the outside point to an edge cell. Without
    // allowNone that mapping is used, and the drag keeps following the nearest option.
    if (drag && allowNone && !inside(e)) {
        select(-1, pointerMarksPending);
        return true;
    }
    const int over = indexAt({e.targetX, e.targetY});
    // An empty cell consumes the event without changing the selection.
    if (over < 0) return true;
    const int clamped = std::min(over, optionCount() - 1);
    if (clamped != selected) select(clamped, pointerMarksPending);
    return true;
}

bool ZRSelector::onEvent(const WidgetEvent& e) {
    // The result is ignored on purpose of flow: hover is updated first, then the same move reaches
    // pointerOption below as a possible drag.
    if (e.type == EventType::MouseMove) onPointerMove(e);
    if (e.type == EventType::KeyDown) {
        switch (e.key) {
        case Key::Up: moveSelection(0, -1); return true;
        case Key::Down: moveSelection(0, 1); return true;
        case Key::Left: moveSelection(-1, 0); return true;
        case Key::Right: moveSelection(1, 0); return true;
        default: break;
        }
    }
    if (e.type == EventType::Shortcut && uint32_t(e.value) == uint32_t(makeZRID("close")) && allowNone) {
        // Restores the option the preview started from; the popup around
        // the selector closes on the same command.
        setValueDouble(range.min + previous);
        return false;
    }
    return pointerOption(e);
}

void ZRSelector::onHoverChanged(bool isHovered, bool) {
    // Leaving the widget may bring no further move event, so the hovered option is cleared here.
    if (isHovered || hovered < 0) return;
    hovered = -1;
    invalidate();
}

void ZRSelector::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    recomputeFont();
}

// ---- Resources and properties ----

void ZRSelector::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = info.logger != nullptr ? *info.logger : systemLogger();
        setColumns(node->getValueInt("columns", columnsWanted, logger));
        setFontSize(node->getValueFloat("font-size", requestedFontSize, logger));
        setHorizontalFirst(node->getValueBool("horizontal-first", rowsFirst, logger));
        // Has to precede "selected": select admits -1 only when allowNone is set and would
        // otherwise raise it to 0.
        setAllowNoSelection(node->getValueBool("allow-no-selection", allowNone, logger));
        setChangeOnHover(node->getValueBool("change-on-hover", hoverSelects, logger));
        setPointerPending(node->getValueBool("pointer-pending", pointerMarksPending, logger));
        setPreviousSelected(node->getValueInt("previous-selected", previous, logger));
        if (ZRNode* r = node->getNode("range"))
            setValueRange({r->getValueDouble("min", range.min, logger), r->getValueDouble("max", range.max, logger)});
        const int index = node->getValueInt("selected", kAbsentSelection, logger);
        // The attribute is an index, not a value in the range. With range.min 5, index 2 is passed
        // as 7 and comes back as 2.
        if (index != kAbsentSelection) setValueDouble(range.min + index);
    }
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRSelector::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRSelector";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        using S = ZRSelector;
        // The property objects are static, so they outlive the lambda, which runs once on the
        // first call.
        static auto cols = makeProperty("columns", &S::setColumns, &S::columns, kOwner);
        static auto font = makeProperty("font-size", &S::setFontSize, &S::fontSize, kOwner);
        static auto hFirst = makeProperty("horizontal-first", &S::setHorizontalFirst, &S::horizontalFirst, kOwner);
        static auto none = makeProperty("allow-no-selection", &S::setAllowNoSelection, &S::allowNoSelection, kOwner);
        static auto hover = makeProperty("change-on-hover", &S::setChangeOnHover, &S::changeOnHover, kOwner);
        static auto pending = makeProperty("pointer-pending", &S::setPointerPending, &S::pointerPending, kOwner);
        static auto prev = makeProperty("previous-selected", &S::setPreviousSelected, &S::previousSelected, kOwner);
        static auto rangeProp = makeProperty("range", &S::setValueRange, &S::valueRange, kOwner);
        static auto sel = makeProperty("selected", &S::setSelectedIndex, &S::selectedIndex, kOwner);
        cols.displayName = qk::ImmutableString("Columns");
        font.displayName = qk::ImmutableString("Font Size");
        hFirst.displayName = qk::ImmutableString("Horizontal First");
        none.displayName = qk::ImmutableString("Allow No Selection");
        hover.displayName = qk::ImmutableString("Change On Hover");
        pending.displayName = qk::ImmutableString("Pointer Pending");
        prev.displayName = qk::ImmutableString("Previous Selected");
        rangeProp.displayName = qk::ImmutableString("Value Range");
        sel.displayName = qk::ImmutableString("Selected Index");
        built.add(cols);
        built.add(font);
        built.add(hFirst);
        built.add(none);
        built.add(hover);
        built.add(pending);
        built.add(prev);
        built.add(rangeProp);
        built.add(sel);
        return built;
    }();
    return properties;
}

} // namespace zr
