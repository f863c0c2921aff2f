#include "zr/devtools/debug_info/zr_render_stats.h"

#include "qk/string/format.h"
#include "zr/containers/window_settings.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_separator.h"
#include "zr/devtools/debug_info/plot.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/render_stats_window_factory.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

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
    return qk::sPrintf("%dkB / %dkB", int(second >> 10), int(first >> 10));
}

ZRBaseWindow* makeRenderStatsWindow() {
    return new RenderStatsWindow();
}

} // namespace

RenderStatsWindow::RenderStatsWindow() {
    setCacheDrawList(false);
    addCSSClass(makeZRID("overlay-window"));
    setPaintNoBackground(false);
    setWindowSettings(0x612);
    setText(qk::ImmutableString("Render stats"));

    auto* outer = addBox(this, LayoutAxis::X, 10);
    outer->setGravity(Gravity::All);
    outer->setCrossAxisSize(CrossAxisSize::Available);
    auto* table = addBox(outer, LayoutAxis::Y, 3);
    addRow(table, "FPS", "text_fps", Fps);
    addRow(table, "Frame (ms)", "text_frame_time", FrameTime);
    addTo(table, new ZRSeparator());
    addRow(table, "Draw Calls", "text_draw_calls", DrawCalls);
    addRow(table, "Triangles", "text_triangles", Triangles);
    addTo(table, new ZRSeparator());
    addRow(table, "Cmd Mem", "text_cmdlist_mem", CommandMemory);
    addRow(table, "VB Mem", "text_vb_mem", VertexMemory);
    addRow(table, "IB Mem", "text_ib_mem", IndexMemory);
    addTo(table, new ZRSeparator());
    addRow(table, "DL Cache", "text_cacheon", DrawListCache);

    plotHolder = addTo(outer, new ZRWidget());
    plotHolder->setID(makeZRID("plot_container"));
    plotHolder->setGravity(Gravity::All);
    LayoutParams params;
    params.prefWidth = 300;
    plotHolder->setLayoutParams(params);
    plot = addTo(plotHolder, new Plot());
    plot->setGravity(Gravity::All);

    auto* close = addTo(outer, new ZRButton());
    close->setID(makeZRID("close_button"));
    close->addCSSClass(makeZRID("glyph-btn"));
    close->setText(qk::ImmutableString("\xEF\x80\x8D"));

    // One period of a sine until real frame times replace it.
    for (int i = 0; i < kRingSize; ++i)
        ring[size_t(i)] = std::sin(float(i) * 0.01256f);
    plot->setData(ring.data(), kRingSize, 4);
    plot->setScale(0.0f, 0.04f);
    updateText();
}

void RenderStatsWindow::addRow(ZRWidget* table, const char* caption, const char* id, Value value) {
    auto* row = addBox(table, LayoutAxis::X, 10);
    addLabel(row, caption, TextAlign::Left);
    labels[value] = addLabel(row, "", TextAlign::Right);
    labels[value]->setID(makeZRID(id));
}

void RenderStatsWindow::setRenderStats(const RenderStats& stats) {
    if (std::memcmp(&stats, &cached, sizeof(RenderStats)) != 0) {
        cached = stats;
        updateText();
    }
    ring[size_t(ringIndex)] = float(ProcessEnv::ms_processEnv.deltaTime);
    ringIndex = (ringIndex + 1) % kRingSize;
    plot->setStartIndex(ringIndex);
    plot->invalidate();
}

void RenderStatsWindow::updateText() {
    const auto set = [this](Value v, const qk::ImmutableString& text) { labels[v]->setText(text); };
    set(Fps, qk::sPrintf("%.1f", double(cached.framesPerSecond)));
    set(FrameTime, qk::sPrintf("%.2f", ProcessEnv::ms_processEnv.deltaTime * 1000.0));
    set(DrawCalls, qk::sPrintf("%d", int(cached.drawCalls)));
    set(Triangles, qk::sPrintf("%d", int(cached.triangles)));
    set(CommandMemory, memoryText(cached.commandListBytes, cached.commandListUsedBytes));
    set(VertexMemory, memoryText(cached.vertexPoolBytes, cached.vertexUsedBytes));
    set(IndexMemory, memoryText(cached.indexBufferBytes, cached.indexUsedBytes));
    set(DrawListCache, qk::ImmutableString(ZRSystem::getOptions().cacheDrawLists ? "ON" : "OFF"));
}

bool RenderStatsWindow::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Click && event.target != nullptr &&
        event.target->getID() == makeZRID("close_button")) {
        ZRSystem::getOptions().showRenderStats = false;
        close();
        return true;
    }
    if (event.type == EventType::MouseDown && event.count > 0 && event.count % 2 == 0 &&
        event.target == this) {
        const bool shown = plotHolder->getVisibility() != Visibility::Gone;
        plotHolder->setVisibility(shown ? Visibility::Gone : Visibility::Visible);
        return true;
    }
    return ZRWindow::onEvent(event);
}

void RenderStatsWindow::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) {
    setRenderStats(ZRSystem::getRenderStats());
    ZRWindow::onPaint(list, props, clip);
    // The figures change every frame.
    invalidate();
}

void installRenderStatsWindow() {
    setRenderStatsWindowFactory(&makeRenderStatsWindow);
}

} // namespace zr
