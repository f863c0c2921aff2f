#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/process_frame_state.h"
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

} // namespace

uint32_t Context::repaintFrameCount() const {
    return ProcessFrameState::instance().repaintFrameCount;
}

bool Context::viewportIsClean(const ViewportFrameState* v, uint32_t) const {
    if (v->needsPaint || rootNeedsRepaint(v->root)) return false;
    if (v->drawListHandle == kNoDrawList) return false;
    auto& lists = const_cast<DrawListManager&>(drawLists);
    return lists.isLive(v->drawListHandle) && (lists.list(v->drawListHandle)->flags & DrawList::kRecorded) != 0;
}

void Context::invokePaint() {
    const uint32_t repaintFrames = repaintFrameCount();
    minPaintCount = repaintFrames;
    needPaint = false;
    paintedThisFrame = false;
    bool anyMarked = false;
    bool anyCleanBehind = false;
    const bool forceAll = ProcessFrameState::instance().continuousRepaint || immediateFrames > 0;
    for (ViewportFrameState* v : viewports) {
        // Set again below for the viewports this frame paints; a frame
        // that paints none must not leave last frame's mark behind.
        v->paintedThisFrame = false;
        if (!v->isPaintable()) {
            v->needsPaint = false;
            continue;
        }
        if (!forceAll && viewportIsClean(v, repaintFrames)) {
            minPaintCount = std::min(minPaintCount, v->repaintCounter);
            anyCleanBehind |= v->repaintCounter < repaintFrames;
            continue;
        }
        v->needsPaint = true;
        v->repaintCounter = 0;
        minPaintCount = 0;
        anyMarked = true;
    }
    if (!anyMarked && !anyCleanBehind) return;
    ++paintFrameCount;
    for (ViewportFrameState* v : viewports) {
        if (v->isPaintable() && (v->needsPaint || v->repaintCounter < repaintFrames)) {
            paintViewport(v);
            paintedThisFrame = true;
        } else {
            v->needsPaint = false;
            v->paintedThisFrame = false;
        }
    }
}

void Context::paintViewport(ViewportFrameState* v) {
    if (v->drawListHandle == kNoDrawList || !drawLists.isLive(v->drawListHandle))
        v->drawListHandle = drawLists.alloc(2);
    DrawList* list = v->drawListHandle != kNoDrawList ? drawLists.list(v->drawListHandle) : nullptr;
    if (list != nullptr) {
        list->reset();
        list->contentHash = paintFrameCount;
    }
    PaintProps props;
    props.textColor = styleContext != nullptr ? styleContext->rootStyle.color.value : 0xFF838383u;
    props.noDrawListCache = options.cacheDrawLists ? 0 : 1;
    props.pixelSnap = uint32_t(viewportTextPixelSnap(v->effectiveDpi()));
    v->needsPaint = false;
    v->paintedThisFrame = true;
    // Without a list (the manager is full or has no renderer) nothing is
    // painted.
    if (list != nullptr) {
        v->root->invokePaint(list, props);
        signals.afterViewportPaint.emit(list, v);
        if (appBase != nullptr) appBase->onPaint(list, v->viewport);
    }
    if (rootNeedsRepaint(v->root)) {
        v->needsPaint = true;
        needPaint = true;
    }
    if (list != nullptr) list->flags |= DrawList::kRecorded;
    if (v->repaintCounter < repaintFrameCount()) ++v->repaintCounter;
}

void Context::frameViewport(ViewportFrameState* v, uint32_t) {
    if (v == nullptr || inFrame || v->root == nullptr) return;
    SanctionedMeasureScope measuring;
    v->needsPaint = true;
    v->root->setRect(v->rootRect());
    v->root->invokeUIScaleUpdate(v->effectiveUIScale(), false);
    syncRootFontSize();
    if (styleContext != nullptr && styleContext->version != rootFontSeenGeneration && mainViewport != nullptr &&
        mainViewport->root != nullptr && mainViewport->root != v->root)
        mainViewport->root->invokeCSSUpdatesInternal(nullptr, FontSpec());
    v->root->invokeCSSUpdatesInternal(nullptr, FontSpec());
    runRootPasses(v);
    paintViewport(v);
    paintedThisFrame = true;
}

} // namespace zr
