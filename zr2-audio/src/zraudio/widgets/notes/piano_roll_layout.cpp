/*
 * Cuts the widget's padded size into rectangles, finds what lies under a point, and keeps zoom and
 * scroll valid as size or UI scale changes. updateLayout writes the rectangles and toolbarItems,
 * which regionAt and toolbarButtonRect then read. On a resize the layout runs before clampView,
 * whose limits depend on the new gridRect. viewReady is set by the first layout that gives the
 * grid some area; until then clampView and onUIScaleChanged leave the view alone.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include "zraudio/widgets/notes/zr_piano_roll_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

// The piano roll's regions, toolbar items and the first view.

namespace zr {

namespace {

struct ToolbarEntry {
    ZRPianoRoll::Cmd command;
    uint8_t icon;
    bool gap;
};

// The toolbar's buttons from the left; the ghost panel button sits at the right end.
constexpr ToolbarEntry kToolbar[] = {
    {0, 0, false},   {0, 1, false},   {0, 2, false},   {145, 3, false}, {0, 4, false},   {8, 5, false},
    {158, 6, true},  {159, 7, false}, {160, 8, false}, {161, 9, false}, {162, 10, false}, {163, 11, false},
    {164, 12, false}, {165, 13, false}, {166, 14, false}, {167, 15, false}, {176, 16, true}, {112, 18, false},
};
constexpr ZRPianoRoll::Cmd kGhostPanelCommand = 179;
constexpr uint8_t kGhostPanelIcon = 19;

// Right and bottom edges are exclusive, so adjoining regions never share a pixel and an empty
// rectangle contains nothing.
bool contains(const qk::RectT<int>& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

} // namespace

void ZRPianoRoll::updateLayout() {
    // Cleared before the size check, so a widget without area has no region left that a point
    // could hit.
    for (Rect* r : {&toolbarRect, &colorTabRect, &hScrollRect, &vZoomRect, &rulerRect, &keysRect, &gridRect,
                    &vScrollRect, &separatorRect, &laneHeaderRect, &laneRect, &laneZoomRect, &ghostPanelRect,
                    &titleRect, &hintRect, &penColorRect, &portaButtonRect, &slideButtonRect})
        *r = {};
    toolbarItems.clear();
    const Rect pad = getPaddingRect();
    const int w = pad.w, h = pad.h;
    if (w < 1 || h < 1) return;
    const int t = units(26), s = units(14), r = units(30), k = units(keyboardStyle == 4 ? 96 : 64);
    const int v = units(14), p = units(5), minGrid = units(40);
    if (laneHeight < 1) laneHeight = units(96);
    int lane = laneVisible ? laneHeight : 0;
    const int avail = h - (t + s + r) - p;
    // The lane gives way to keep minGrid for the grid: with 200 left, a minimum of 40 and a lane
    // of 180, it gets 160. laneHeight itself stays, so the full lane returns when there is room.
    if (avail - minGrid < lane) lane = avail > minGrid ? avail - minGrid : 0;
    const int g = std::max(w - v - k, 0), gh = std::max(avail - lane, 0), y0 = t + s + r;
    const int gridY = swapPanels ? y0 + lane + p : y0;
    const int sepY = swapPanels ? y0 + lane : y0 + gh;
    const int laneY = swapPanels ? y0 : y0 + gh + p;
    toolbarRect = {0, 0, w, t};
    colorTabRect = {0, t, k, s + r};
    hScrollRect = {k, t, g, s};
    vZoomRect = {k + g, t, v, s + r};
    rulerRect = {k, t + s, g, r};
    keysRect = {0, gridY, k, gh};
    gridRect = {k, gridY, g, gh};
    vScrollRect = {k + g, gridY, v, gh};
    separatorRect = {0, sepY, w, p};
    laneHeaderRect = {0, laneY, k, lane};
    laneRect = {k, laneY, g, lane};
    laneZoomRect = {k + g, laneY, v, lane};
    if (ghostPanelVisible) {
        // One title row and one row per ghost, 18 units each, as paintGhostPanel draws them: two
        // ghosts take 60 units.
        const int rows = 6 + 18 * (int(model->ghosts.size()) + 1);
        ghostPanelRect = {k + g - units(150) - units(4), gridY + units(4), units(150), std::min(units(rows), gh)};
    }
    int x = 2;
    for (const ToolbarEntry& e : kToolbar) {
        if (e.gap) x += units(8);
        toolbarItems.push_back({e.command, e.icon, {x, 0, t, t}});
        x += t;
    }
    toolbarItems.push_back({kGhostPanelCommand, kGhostPanelIcon, {w - t - 2, 0, t, t}});
    titleRect = {x + units(10), 0, units(190), t};
    // Ends short of the button at the right end. A narrow widget makes the width negative, which
    // paintToolbar's width test turns away.
    hintRect = {x + units(190) + units(16), 0, w - t - units(16) - x - units(190) - units(8), t};
    const Rect& c = colorTabRect;
    const int button = units(22);
    penColorRect = {c.x + units(3), c.y + units(3), c.w - button - units(8), c.h - units(6)};
    portaButtonRect = {c.x + c.w - button - units(2), c.y + units(2), button, c.h / 2 - units(2)};
    slideButtonRect = {c.x + c.w - button - units(2), c.y + c.h / 2, button, c.h / 2 - units(2)};
    // Needs a grid with area, since centreKeyRange reads gridRect.h. The scroll of 59 rows stays
    // in force when there are no notes to centre on.
    if (!viewReady && w - v - k > 0 && avail - lane > 0) {
        viewReady = true;
        pxPerTick = double(units(24)) / double(seq::kSixteenthTicks);
        rowHeight = units(14);
        rowHeightExact = rowHeight;
        scrollTick = 0;
        scrollY = 59.0 * rowHeight;
        centreKeyRange();
    }
    if (panel != nullptr) {
        Rect pr = panel->getRect();
        if (pr.x + pr.w > w) pr.x = w - pr.w;
        if (pr.y + pr.h > h) pr.y = h - pr.h;
        pr.x = std::max(pr.x, 0);
        pr.y = std::max(pr.y, 0);
        panel->setRect(pr);
    }
}

// Centres the middle of the notes' key range in the grid; looks at about
// 4000 notes at most.
void ZRPianoRoll::centreKeyRange() {
    const std::vector<seq::RollNote>& notes = model->notes;
    if (notes.empty()) return;
    const size_t step = notes.size() > 4000 ? notes.size() / 4000 : 1;
    int low = kTopKey, high = 0;
    for (size_t i = 0; i < notes.size(); i += step) {
        low = std::min(low, int(notes[i].key));
        high = std::max(high, int(notes[i].key));
    }
    // Row tops lie at (kTopKey - key) * rowHeight; half a row more and half the grid less puts the
    // middle of that row in the middle of the grid.
    scrollY = rowHeight / 2 + (kTopKey - (low + high) / 2) * rowHeight - gridRect.h / 2;
}

void ZRPianoRoll::clampView() {
    if (gridRect.w <= 0 || !viewReady) return;
    const double most = double(units(600)) / double(seq::kSixteenthTicks);
    const double least = double(gridRect.w) / (4000.0 * double(seq::kQuarterNoteTicks));
    pxPerTick = std::clamp(pxPerTick, least, most);
    // Comes before the scrollY limit, which depends on rowHeight.
    rowHeight = std::clamp(rowHeight, units(5), units(48));
    scrollTick = std::max(scrollTick, 0.0);
    // When all rows fit, the limit would be negative; the inner max keeps the bounds of clamp in
    // order and the scroll at 0.
    scrollY = std::clamp(scrollY, 0.0, std::max(0.0, double(kKeyCount * rowHeight - gridRect.h)));
}

void ZRPianoRoll::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    updateLayout();
    clampView();
}

// The framework hands over the new scale; the view remembers the one its
// sizes were made for. The exact heights make a round trip of scales land
// on the same rounded sizes.
void ZRPianoRoll::onUIScaleChanged(float scale) {
    ZRWidget::onUIScaleChanged(scale);
    const float previous = std::exchange(viewUIScale, scale);
    if (previous <= 0 || !viewReady) return;
    const double ratio = double(scale) / double(previous);
    if (ratio <= 0 || ratio == 1) return;
    // Kept as rows because heights are rounded: 10 rows of 14 are 140, and at 1.25 times the scale
    // they are 180, not 175.
    const double rows = rowHeight < 1 ? 0 : scrollY / rowHeight;
    pxPerTick *= ratio;
    // The unrounded size carries over: 15 halved is 7.5, stored as 8, and doubling gives 15 again,
    // not 16. If size is more than half a pixel away from exact, something else has set it and
    // size is the new start.
    auto rescale = [ratio](int& size, double& exact) {
        exact = ratio * (std::fabs(exact - size) > 0.5 ? double(size) : exact);
        size = std::max(1, int(std::lround(exact)));
    };
    rescale(rowHeight, rowHeightExact);
    // A height of 0 is skipped, as the minimum of 1 would keep updateLayout from filling in its
    // default.
    if (laneHeight > 0) rescale(laneHeight, laneHeightExact);
    scrollY = rows * rowHeight;
    invalidate();
}

ZRPianoRoll::Region ZRPianoRoll::regionAt(int x, int y) const {
    // Tested first because the panel lies over the grid.
    if (contains(ghostPanelRect, x, y)) return GhostPanel;
    const std::pair<const Rect*, Region> regions[] = {
        {&toolbarRect, Toolbar},   {&colorTabRect, ColorTab},     {&hScrollRect, HScroll},
        {&vZoomRect, VZoom},       {&rulerRect, Ruler},           {&keysRect, Keys},
        {&gridRect, Grid},         {&vScrollRect, VScroll},       {&separatorRect, Separator},
        {&laneHeaderRect, LaneHeader}, {&laneRect, Lane},         {&laneZoomRect, LaneZoom},
    };
    for (const auto& [rect, region] : regions)
        if (contains(*rect, x, y)) return region;
    return None;
}

ZRPianoRoll::Rect ZRPianoRoll::toolbarButtonRect(Cmd command) const {
    // Several buttons have command 0, so it names no single rectangle.
    if (command == 0) return {};
    for (const ToolbarItem& item : toolbarItems)
        if (item.command == command) return item.rect;
    return {};
}

} // namespace zr
