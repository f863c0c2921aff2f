/*
 * Shows the renderer's figures in a window that keeps itself painting. Each paint fetches the
 * current record, refreshes the labels if it changed, adds the frame time to a ring buffer and
 * asks for the next paint. The plot reads that ring from its oldest sample and sits in a drawer
 * beside the table. The window's width is not free: each process pass fits it to the content, so a
 * sideways drag is turned into a new preferred width for the drawer's content. The widgets exist
 * only after onInit, hence the null checks in methods that may run earlier.
 */
#include "zr/devtools/debug_info/zr_render_stats.h"

#include "qk/string/format.h"
#include "vg/util/fons_atlas.h"
#include "zr/containers/window_settings.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_separator.h"
#include "zr/devtools/debug_info/plot.h"
#include "zr/graphics/font/font_spec.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/render_stats_window_factory.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zr {

namespace {

template <class W> W* addTo(ZRWidget* parent, W* child) {
    parent->addChildRelative(child, WidgetZRel::Before, nullptr);
    return child;
}

ZRBoxLayout* addBox(ZRWidget* parent, LayoutAxis axis, int spacing) {
    auto* box = addTo(parent, new ZRBoxLayout(axis));
    box->setSpacing(spacing);
    return box;
}

ZRLabel* addLabel(ZRWidget* parent, const char* text, TextAlign align) {
    auto* label = addTo(parent, new ZRLabel());
    label->setText(qk::ImmutableString(text));
    label->setTextAlign(align);
    label->setGravity(Gravity::All);
    return label;
}

// A used / capacity pair in kB, the second value of the record first.
qk::ImmutableString memoryText(uint32_t first, uint32_t second) {
    // Shifting by 10 divides by 1024 and rounds down: 204800 and 102912 give "100kB / 200kB".
    return qk::sPrintf("%dkB / %dkB", int(second >> 10), int(first >> 10));
}

// The drawer and the show button are both connected under this id. That link carries the button's
// state to the drawer; onEvent has no case for the button.
constexpr ZRID kPlotShown = makeZRID("CShowPlot1");

ZRButton* addGlyphButton(ZRWidget* parent, const char* id, const char* glyph) {
    auto* button = addTo(parent, new ZRButton());
    button->setID(makeZRID(id));
    button->addCSSClass(makeZRID("glyph-btn"));
    // Changes a copy of the button's own inline spec, so what else it holds is kept.
    FontSpec font = button->getInlineFontSpec();
    font.setFontFamily("FontAwesome");
    font.setSize(12);
    button->setFontSpec(font);
    button->setText(qk::ImmutableString(glyph));
    button->setConsumeMouseMove(true);
    return button;
}

// The window is allocated here and handed over as a raw pointer, so the receiver takes charge of
// it.
ZRBaseWindow* makeRenderStatsWindow() {
    return new RenderStatsWindow();
}

} // namespace

// 500 samples at a step of 0.01256 make 6.28, one full turn. Another ring size needs another step
// to keep the period whole.
RenderStatsWindow::RenderStatsWindow() {
    // One period of a sine until real frame times replace it.
    for (int i = 0; i < kRingSize; ++i)
        ring[size_t(i)] = std::sin(float(i) * 0.01256f);
}

void RenderStatsWindow::onInit() {
    ZRWindow::onInit();
    // The figures change every frame, so a cached list would only be redrawn.
    setCacheDrawList(false);
    addCSSClass(makeZRID("overlay-window"));
    setPaintNoBackground(false);
    setWindowSettings(0x612);
    setText(qk::ImmutableString("Render stats"));
    getResizeHandle()->setVisibility(Visibility::Gone);
    // Creates the drawer and the plot, so it has to run before the lines below use them.
    buildContent();

    drawer->setEasing(qk::Easing::EaseOutQuint);
    drawer->setAnimationDuration(0.8f);
    // The samples are handed over once. Later frames write into the ring and move the start index,
    // so the array must stay in place while the plot exists.
    plot->setData(ring.data(), kRingSize, 4);
    // Frame times are kept in seconds, so the upper end is 40 ms.
    plot->setScale(0.0f, 0.04f);
    // Called by hand to give the plot its accent colour, since earlier calls found no plot yet.
    onPaddingRectChanged(getPaddingRect());
    // Comes last, so that the slide from the 0 set in buildContent already uses the easing and
    // duration above.
    drawer->setValue(1);
}

// Lays out three columns: the table, the drawer with the plot, and the buttons. The value texts
// are placeholders until updateText first runs.
void RenderStatsWindow::buildContent() {
    auto* outer = addBox(this, LayoutAxis::X, 10);
    outer->setGravity(Gravity::All);
    FontSpec font = outer->getInlineFontSpec();
    font.setSize(11);
    outer->setFontSpec(font);
    outer->setCrossAxisSize(CrossAxisSize::Available);
    auto* table = addBox(outer, LayoutAxis::Y, 3);
    table->setGravity(Gravity(uint8_t(Gravity::Left) | uint8_t(Gravity::Top)));
    addRow(table, "FPS", "text_fps", "60.000000", Fps);
    addRow(table, "Frame (ms)", "text_frame_time", "16.700001", FrameTime);
    addTo(table, new ZRSeparator());
    addRow(table, "Draw Calls", "text_draw_calls", "120", DrawCalls);
    addRow(table, "Triangles", "text_triangles", "100000", Triangles);
    addTo(table, new ZRSeparator());
    addRow(table, "Cmd Mem", "text_cmdlist_mem", "100kB / 200kB", CommandMemory);
    addRow(table, "VB Mem", "text_vb_mem", "100kB / 200kB", VertexMemory);
    addRow(table, "IB Mem", "text_ib_mem", "100kB / 200kB", IndexMemory);
    addTo(table, new ZRSeparator());
    addRow(table, "DL Cache", "text_cacheon", "ON", DrawListCache);
    addRow(table, "Atlas Size", "atlas_size", "256 x 256", AtlasSize);
    addRow(table, "Atlas Entries", "atlas_count", "1000", AtlasEntries);
    addRow(table, "Atlas % Full", "atlas_percent_full", "", AtlasPercentFull);

    auto* drawerBox = addBox(outer, LayoutAxis::X, 0);
    drawer = addTo(drawerBox, new ZRToggleContainer());
    drawer->setID(makeZRID("toggle_container"));
    drawer->setGravity(Gravity::All);
    drawer->setToggle(ZRToggleContainer::Toggle::DrawerLeft);
    drawer->setValue(0);
    drawer->setConnection(kPlotShown, false);
    // Must stay the drawer's first child: onMouseResizeRect finds it by that position and changes
    // the preferred width set here.
    auto* content = addTo(drawer, new ZRWidget());
    LayoutParams params;
    params.prefWidth = 300;
    content->setLayoutParams(params);
    // A sibling of the plot's holder rather than its parent, so the low opacity is not applied to
    // the plot.
    auto* background = addTo(content, new ZRWidget());
    background->setGravity(Gravity::All);
    background->addCSSClass(makeZRID("checkerboard-b"));
    background->setOpacity(0.241808f);
    auto* holder = addTo(content, new ZRWidget());
    holder->setID(makeZRID("plot_container"));
    holder->setGravity(Gravity::All);
    plot = addTo(holder, new Plot());
    plot->setGravity(Gravity::All);

    addButtons(outer);
}

void RenderStatsWindow::addButtons(ZRWidget* parent) {
    auto* column = addBox(parent, LayoutAxis::Y, 0);
    column->setMainAxisDistribution(LayoutDistribution::Available);
    addGlyphButton(column, "close_button", "\xEF\x80\x8D");
    // This inner box aligns its content to the end of the column, which puts the show button at
    // the bottom while the close button stays on top.
    auto* end = addBox(column, LayoutAxis::Y, 0);
    end->setMainAxisAlign(MainAxisAlign::End);
    ZRButton* show = addGlyphButton(end, "show_plot_button", "\xEF\x81\x94");
    show->setToggleMode(true);
    show->setToggleOnMouseDown(true);
    // Agrees with the drawer's own starting value, as the two are connected; onInit opens the
    // drawer afterwards.
    show->setValue(0);
    show->setConnection(kPlotShown, false);
    ZRWidget::setFocusedWidget(show, 0);
}

// The value label is remembered under its enum index, which is how updateText finds it. Two rows
// with the same value would leave the first one without updates.
void RenderStatsWindow::addRow(ZRWidget* table, const char* caption, const char* id, const char* placeholder,
                               Value value) {
    auto* row = addBox(table, LayoutAxis::X, 10);
    addLabel(row, caption, TextAlign::Left);
    labels[value] = addLabel(row, placeholder, TextAlign::Right);
    labels[value]->setID(makeZRID(id));
}

// The records are compared byte by byte, so a difference in padding would count too; it costs no
// more than one needless refresh of the labels.
void RenderStatsWindow::setRenderStats(const RenderStats& stats) {
    if (std::memcmp(&stats, &cached, sizeof(RenderStats)) != 0) {
        cached = stats;
        updateText();
    }
    ring[size_t(ringIndex)] = float(ProcessEnv::ms_processEnv.deltaTime);
    // After the step the index names the slot to be overwritten next, which is also the oldest
    // sample, so the plot starts there. From slot 499 it goes to 500 % 500 = 0.
    ringIndex = (ringIndex + 1) % kRingSize;
    if (plot == nullptr) return;
    plot->setStartIndex(ringIndex);
    plot->invalidate();
}

// The frame time, the cache option and the atlas are not part of the record, so their labels show
// the values from the moment the record last changed.
void RenderStatsWindow::updateText() {
    const auto set = [this](Value v, const qk::ImmutableString& text) {
        if (labels[v] != nullptr) labels[v]->setText(text);
    };
    set(Fps, qk::sPrintf("%.1f", double(cached.framesPerSecond)));
    set(FrameTime, qk::sPrintf("%.2f", ProcessEnv::ms_processEnv.deltaTime * 1000.0));
    set(DrawCalls, qk::sPrintf("%d", int(cached.drawCalls)));
    set(Triangles, qk::sPrintf("%d", int(cached.triangles)));
    set(CommandMemory, memoryText(cached.commandListBytes, cached.commandListUsedBytes));
    set(VertexMemory, memoryText(cached.vertexPoolBytes, cached.vertexUsedBytes));
    set(IndexMemory, memoryText(cached.indexBufferBytes, cached.indexUsedBytes));
    set(DrawListCache, qk::ImmutableString(ZRSystem::getOptions().cacheDrawLists ? "ON" : "OFF"));
    // Without an atlas its three labels keep their text. The used share is rounded to the nearest
    // percent, so 0.426 shows as 43 %.
    if (const FonsAtlas* atlas = ZRSystem::getTextureAtlas()) {
        set(AtlasSize, qk::sPrintf("%d x %d %s", atlas->width(), atlas->height(), FonsAtlas::formatName(atlas->format)));
        set(AtlasEntries, qk::sPrintf("%d", int(atlas->liveCount)));
        set(AtlasPercentFull, qk::sPrintf("%d %%", int(std::lround(atlas->packer.usedAreaRatio() * 100.0f))));
    }
}

bool RenderStatsWindow::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Click && event.targetId() == makeZRID("close_button")) {
        // The option is cleared along with closing, because the context shows this window for as
        // long as it is on.
        ZRSystem::getOptions().showRenderStats = false;
        close();
        return true;
    }
    // Reacts to the second press of a series, the fourth and so on: a double click toggles the
    // drawer, a third press does nothing, a fourth toggles it back. Presses on a child widget do
    // not count.
    if (event.type == EventType::MouseDown && event.count > 0 && event.count % 2 == 0 && event.target == this) {
        if (drawer != nullptr) drawer->toggleValue();
        return true;
    }
    return ZRWindow::onEvent(event);
}

void RenderStatsWindow::onProcess(const ProcessProps& props) {
    // The width follows the content as the drawer opens and shuts; the
    // height stays where the user left it.
    const qk::RectT<int> fit = getResizeToFitContentRect(WindowResizeFit::Preferred);
    const qk::RectT<int>& r = getRect();
    // Only a changed position or width sets the rectangle, so a window at rest is left alone. It
    // happens before the base class runs, which then works with the fitted width.
    if (fit.x != r.x || fit.w != r.w) setRect(fit.x, r.y, fit.w, r.h);
    ZRWindow::onProcess(props);
}

// The record is taken before the base class paints, so this paint shows it. One sample enters the
// ring per paint, so the plot advances with paints and not with process passes.
void RenderStatsWindow::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) {
    setRenderStats(ZRSystem::getRenderStats());
    ZRWindow::onPaint(list, props, clip);
    // The figures change every frame.
    invalidate();
}

void RenderStatsWindow::onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) {
    ZRWindow::onPaddingRectChanged(oldPaddingRect);
    // The plot's present colour is the fallback, so a style without the variable changes nothing.
    if (plot != nullptr) plot->setColor(getCSSVarColor("--accent", plot->getColor()));
}

// A drawer still sliding counts as not open.
bool RenderStatsWindow::drawerFullyOpen() const {
    return drawer != nullptr && drawer->getVisibility() != Visibility::Gone && drawer->getDrawerExpansion() >= 1.0;
}

// Until the drawer is fully open there is no width to drag, so the sideways part of a zone is
// removed: the left edge becomes no zone and the top left corner becomes the top edge.
int RenderStatsWindow::hitTestBorder(qk::Vec2T<int> position, bool touch) const {
    using namespace border_zone;
    const int zone = ZRWindow::hitTestBorder(position, touch);
    if (drawerFullyOpen()) return zone;
    switch (zone) {
    case kLeft:
    case kRight:
        return kNone;
    case kTopLeft:
    case kTopRight:
        return kTop;
    case kBottomLeft:
    case kBottomRight:
        return kBottom;
    default:
        return zone;
    }
}

void RenderStatsWindow::onMouseResizeRect(const qk::RectT<int>& proposed) {
    const qk::RectT<int> current = getRect();
    ZRWidget* content = drawer != nullptr ? drawer->getFirstChild() : nullptr;
    // An expansion of up to 0.001 counts as shut. Position and width then stay, and only the
    // vertical part of the drag is used.
    if (content == nullptr || drawer->getVisibility() == Visibility::Gone || drawer->getDrawerExpansion() <= 0.001) {
        setRect(current.x, proposed.y, current.w, proposed.h);
        return;
    }
    const PreferredSize size = content->getPreferredSize(SizeConstraints());
    // Copies the present parameters so that fields other than the width survive.
    LayoutParams params = content->getLayoutParams() != nullptr ? *content->getLayoutParams() : LayoutParams();
    // The window's change in width goes to the content: at a preferred 300 and a window of 600, a
    // proposed 650 gives 350, held between the content's limits. The clamp needs a minimum no
    // larger than the maximum.
    const int width = std::clamp(size.prefWidth + proposed.w - current.w, size.minWidth, size.maxWidth);
    // The measured sizes are pixels while layout parameters are in dips: at two pixels per dip,
    // 350 becomes 175.
    params.prefWidth = content->dimConv().pxToDip(qk::Vec2T<int>{width, 0}).x;
    content->setLayoutParams(params);
    // Measured after the new parameters are in place. It can differ from the proposed width when
    // the clamp above took effect.
    const int fitWidth = getResizeToFitContentRect(WindowResizeFit::Preferred).w;
    int x = current.x;
    // Dragging the left edge inwards moves the window only as far as it shrank.
    if (proposed.x > current.x) x += std::min(proposed.x - current.x, current.w - fitWidth);
    // Example: a window at 100 with width 600 is dragged to 150, but the content allows only 570.
    // It moves by min(50, 30) = 30, and the right edge stays at 700.
    setRect(x, proposed.y, fitWidth, proposed.h);
}

// Hands over a function only; no window is created by this call.
void installRenderStatsWindow() {
    setRenderStatsWindowFactory(&makeRenderStatsWindow);
}

} // namespace zr
