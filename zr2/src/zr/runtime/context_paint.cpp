/*
 * Decides in two passes over the viewports which of them paint this frame, then records their draw
 * lists anew. The first pass secures a draw list, marks what is dirty and notes clean viewports
 * whose repaint counter is still short; the second paints both kinds. A paint raises the counter,
 * so one change is painted on several frames in a row when the process-wide repaint count asks for
 * it. frameViewport instead takes a single viewport through size, scale, styles, root passes and
 * paint, and ends in the same paintViewport.
 */
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/frame_rate.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/style_context.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

// The context's paint pass: which viewports paint again this frame, and the
// single-viewport frame of live resizing.

namespace zr {

namespace {

bool rootNeedsRepaint(const ZRWidget* root) {
    return root->getFlag(wflag::kNeedsPaint) || root->getFlag(wflag::kChildNeedsPaint);
}

// Gives the viewport a draw list when it has none; false while none can be
// had (no renderer yet, or every list is taken).
bool ensureDrawList(DrawListManager& lists, Viewport* v) {
    // A handle can outlive its list, so one that is no longer live is replaced just like a missing
    // one.
    if (v->drawList == kNoDrawList || !lists.isLive(v->drawList)) v->drawList = lists.alloc(2);
    return v->drawList != kNoDrawList;
}

} // namespace

void Context::drawFrameRateOverlay(DrawList* list, const Viewport* v) const {
    const auto position = FrameRatePosition(std::clamp(options.frameRatePosition, 0, 3));
    drawFrameRate(list, v, position, {options.frameRateInsetX, options.frameRateInsetY});
}

uint32_t Context::repaintFrameCount() const {
    return ProcessFrameState::instance().repaintFrameCount;
}

// Clean needs both an unmarked viewport and root, and a live list with kRecorded set.
// paintViewport sets that flag last, so a list without it still has to be painted.
bool Context::viewportIsClean(const Viewport* v, uint32_t) const {
    if (v->needsPaint || rootNeedsRepaint(v->root)) return false;
    if (v->drawList == kNoDrawList) return false;
    auto& lists = const_cast<DrawListManager&>(drawLists);
    return lists.isLive(v->drawList) && (lists.list(v->drawList)->flags & DrawList::kRecorded) != 0;
}

void Context::invokePaint() {
    const uint32_t repaintFrames = repaintFrameCount();
    minPaintCount = repaintFrames;
    needPaint = false;
    paintedThisFrame = false;
    bool anyMarked = false;
    bool anyCleanBehind = false;
    // Either condition marks clean viewports too, which also starts their repaint counters again
    // from 0.
    const bool forceAll = ProcessFrameState::instance().continuousRepaint || immediateFrames > 0;
    ViewportMgr& mgr = viewportMgr();
    mgr.forEachViewport([&](Viewport& vp) {
        Viewport* v = &vp;
        // Set again below for the viewports this frame paints; a frame
        // that paints none must not leave last frame's mark behind.
        v->paintedThisFrame = false;
        if (!v->isPaintable()) {
            v->needsPaint = false;
            return;
        }
        // Nothing to paint into: the viewport neither paints nor keeps the
        // frame awake. Its marks stay, so the first frame with a list
        // paints it.
        if (!ensureDrawList(drawLists, v)) return;
        if (!forceAll && viewportIsClean(v, repaintFrames)) {
            minPaintCount = std::min(minPaintCount, v->repaintCounter);
            anyCleanBehind |= v->repaintCounter < repaintFrames;
            return;
        }
        v->needsPaint = true;
        // With a repaint count of 2, the paint below takes the counter from 0 to 1. Next frame the
        // viewport is clean but behind, so it paints again and reaches 2; after that it rests
        // until something marks it.
        v->repaintCounter = 0;
        minPaintCount = 0;
        anyMarked = true;
    });
    if (!anyMarked && !anyCleanBehind) return;
    ++paintFrameCount;
    mgr.forEachViewport([&](Viewport& v) {
        if (v.isPaintable() && drawLists.isLive(v.drawList) && (v.needsPaint || v.repaintCounter < repaintFrames)) {
            paintViewport(&v);
            paintedThisFrame = true;
        } else {
            v.needsPaint = false;
            v.paintedThisFrame = false;
        }
    });
}

void Context::paintViewport(Viewport* v) {
    if (!ensureDrawList(drawLists, v)) {
        v->paintedThisFrame = false;
        return;
    }
    DrawList* list = drawLists.list(v->drawList);
    list->reset();
    list->contentHash = paintFrameCount;
    v->lastPaintFrame = paintFrameCount;
    PaintProps props;
    props.textColor = styleContext != nullptr ? styleContext->rootStyle.color.value : 0xFF838383u;
    props.noDrawListCache = options.cacheDrawLists ? 0 : 1;
    props.pixelSnap = uint32_t(viewportTextPixelSnap(v->effectiveDpi()));
    // Cleared before painting, so that a mark set by a widget, a listener or the application
    // during the paint survives into the next frame.
    v->needsPaint = false;
    v->paintedThisFrame = true;
    ++v->paintSerial;
    ZRWidget::ms_paintStamp = uint32_t(paintFrameCount);
    v->root->invokePaint(list, props);
    signals.afterViewportPaint.emit(list, v);
    if (appBase != nullptr) appBase->onPaint(list, v);
    if (options.showFrameRate) drawFrameRateOverlay(list, v);
    // Flags still raised after the root has painted ask for another frame. invokePaint clears
    // needPaint at its start, so the request made here is not lost.
    if (rootNeedsRepaint(v->root)) {
        v->needsPaint = true;
        needPaint = true;
    }
    list->flags |= DrawList::kRecorded;
    if (v->repaintCounter < repaintFrameCount()) ++v->repaintCounter;
}

void Context::frameViewport(Viewport* v, uint32_t) {
    if (v == nullptr || inFrame || v->root == nullptr) return;
    SanctionedMeasureScope measuring;
    v->needsPaint = true;
    v->root->setRect(v->rootRect());
    v->root->invokeUIScaleUpdate(v->effectiveUIScale(), false);
    syncRootFontSize();
    const Viewport* main = getMainViewport();
    // When the style version differs from the recorded one, the main root updates its styles ahead
    // of this viewport; if v is the main viewport, the call below already does it.
    if (styleContext != nullptr && styleContext->version != rootFontSeenGeneration && main != nullptr &&
        main->root != nullptr && main->root != v->root)
        main->root->invokeCSSUpdatesInternal(nullptr, FontSpec());
    v->root->invokeCSSUpdatesInternal(nullptr, FontSpec());
    runRootPasses(v);
    paintViewport(v);
    paintedThisFrame = v->paintedThisFrame;
}

} // namespace zr
