/*
 * Draws a scrolling spectrogram with an optional piano keyboard along its right edge. The
 * processor writes spectrum rows into a ring buffer in memory and counts them. In onProcess the
 * new rows are copied to a texture, and a post shader colours them through a colormap into an
 * offscreen target, which onPaint then puts on screen. The processor holds a raw pointer to the
 * ring, so it has to be pointed elsewhere before that memory is freed. A pair of filters turns the
 * stepwise row count into an even scroll position.
 */
#include "zraudio/widgets/zr_spectrogram.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/graphics/render/layer_pool.h"
#include "zr/platform/renderer_i.h"
#include "zr/runtime/zr_system.h"
#include "zraudio/widgets/piano_keys.h"
#include "zraudio/widgets/spectrogram_colormaps.h"
#include "zraudio/widgets/spectrogram_program.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zr {

namespace {

constexpr TextureFormat kRGBA = 1;
constexpr TextureFlags kRingFlags = 0xA6;
constexpr uint32_t kTargetFlags = 0x56;
constexpr int kFFTLength = 1024;
constexpr double kFallbackRate = 44100.0;
// A gap between two renders longer than this makes the scroll position snap to the newest row
// rather than glide there.
constexpr double kStallSeconds = 0.25;
constexpr double kEncodedFloor = -180.0, kEncodedRange = 192.0;
// Number of passes in which the scroll position is pinned to the newest row. The count runs 3, 2,
// 1, and only the first of these also resets positionFilter.
constexpr int kFullReset = 3;

// Puts the filter in the state it would have after a long run of this one value, so the next
// output starts there without a swing.
void restFilter(ZRSpectrogram::SmoothingFilter& filter, double value, double cutoff) {
    for (auto& stage : filter.stages) stage.y = stage.u = value;
    filter.prevCutoff = cutoff;
    filter.prevInput = value;
}

} // namespace

ZRSpectrogram::ZRSpectrogram() {
    setGravity(Gravity(15));
    ring = std::make_unique<uint8_t[]>(size_t(ringWidth) * size_t(ringRows) * 4); // zeroed
    ringTexture = ZRSystem::createTexture(uint16_t(ringWidth), uint16_t(ringRows), ring.get(), kRGBA, kRingFlags);
    loadColormap();
    processor.setFFTLength(kFFTLength);
    processor.setDataBuffer(ring.get(), ringWidth, ringRows);
    processor.addUser();
}

ZRSpectrogram::~ZRSpectrogram() {
    // The processor is taken off its manager and loses its buffer pointer before the ring is
    // released further down, so it cannot write into freed memory.
    processor.removeFromManager();
    processor.removeUser();
    processor.setDataBuffer(nullptr, 0, 0);
    for (uint16_t* texture : {&ringTexture, &colormapTexture})
        if (*texture != kNone) ZRSystem::destroyTexture(*texture);
    if (postShader != kNone) ZRSystem::destroyPostShader(postShader);
    if (renderTarget != kNone) ZRSystem::destroyRenderTarget(renderTarget);
    ring.reset();
    feed.setSource(nullptr);
}

void ZRSpectrogram::startListenInput(AudioListenerRegistry& registry) {
    listenToRegistry(processor, registry, true);
}

void ZRSpectrogram::startListenOutput(AudioListenerRegistry& registry) {
    listenToRegistry(processor, registry, false);
}

void ZRSpectrogram::setColormapIndex(int index) {
    // Bad indices are ignored and leave the present colormap in place, as does choosing the same
    // one again.
    if (index < 0 || index >= spectrogram::colormapCount() || index == colormapIndex) return;
    colormapIndex = index;
    if (colormapTexture != kNone)
        ZRSystem::updateTexture(colormapTexture, 0, 0, 256, 1, spectrogram::colormapLut(index));
    invalidate();
}

void ZRSpectrogram::setScrollSeconds(double seconds) {
    if (seconds == scrollSeconds) return;
    scrollSeconds = seconds;
    // Before the first sample rate is known the value is just stored; reconfigure runs later, from
    // configureForSampleRate or onProcess.
    if (sampleRate > 0.0) reconfigure();
}

void ZRSpectrogram::configureForSampleRate(double rate) {
    sampleRate = rate > 0.0 ? rate : kFallbackRate;
    processor.setSampleRate(sampleRate);
    reconfigure();
}

// Rows never overlap by more than three quarters of a frame, so a short
// scroll time makes fewer, longer rows of which the window shows a share.
void ZRSpectrogram::reconfigure() {
    // Both figures are samples per row. At 44100 Hz and 0.005 seconds, 220.5 are desired, but with
    // an FFT length of 1024 at least 256 are produced. Rows then come every 256 / 44100 seconds,
    // and windowFraction is about 0.86, so the window shows that share of the ring and the scroll
    // speed stays as asked.
    const double desired = sampleRate * (scrollSeconds > 0.0 ? scrollSeconds : kDefaultRowSeconds);
    const double produced = std::max(desired, processor.getFFTLength() / 4.0);
    processor.rowInterval.store(produced / sampleRate);
    rowSeconds = produced / sampleRate;
    windowFraction = desired / produced;
    // The row timing has changed, so the old prediction is of no use and the position snaps to the
    // newest row.
    resetCount = kFullReset;
}

void ZRSpectrogram::createBufferBitmap(int width, int rows) {
    if (width <= 0 || rows <= 0) return;
    auto fresh = std::make_unique<uint8_t[]>(size_t(width) * size_t(rows) * 4); // zeroed
    // The processor gets the new buffer before the assignment to ring frees the old one. In the
    // reverse order it would hold a dangling pointer for a moment.
    processor.setDataBuffer(fresh.get(), width, rows);
    ring = std::move(fresh);
    ringWidth = width;
    ringRows = rows;
    if (ringTexture != kNone) ZRSystem::destroyTexture(ringTexture);
    ringTexture = ZRSystem::createTexture(uint16_t(width), uint16_t(rows), ring.get(), kRGBA, kRingFlags);
}

void ZRSpectrogram::loadColormap() {
    if (colormapTexture != kNone) ZRSystem::destroyTexture(colormapTexture);
    colormapTexture = ZRSystem::createTexture(256, 1, spectrogram::colormapLut(colormapIndex), kRGBA, kRingFlags);
}

void ZRSpectrogram::uploadRows(int64_t from, int64_t to) {
    // Takes an inclusive last row, while uploadPending wants the row after it.
    if (to >= from) uploadPending(from, to + 1);
}

// Rows [from, to) of the ring's endless row count, in pieces split where
// the ring wraps.
void ZRSpectrogram::uploadPending(int64_t from, int64_t to) {
    if (ring == nullptr || ringTexture == kNone || ringRows <= 0) return;
    // If more rows are waiting than the ring holds, the oldest have been overwritten, so just the
    // last ringRows are sent.
    from = std::max(from, to - ringRows);
    while (from < to) {
        const int start = int(from % ringRows);
        // With 100 ring rows, rows 95 to 107 go up as two pieces: 5 rows at row 95, then 8 rows at
        // row 0.
        const int count = int(std::min<int64_t>(to - from, ringRows - start));
        ZRSystem::updateTexture(ringTexture, 0, start, ringWidth, count, ring.get() + size_t(start) * ringWidth * 4);
        from += count;
    }
}

void ZRSpectrogram::onFeedRestart(double rate) {
    // Leaves the widget's own sampleRate alone; onProcess copies the processor's rate when it
    // finds settingsChanged set.
    processor.setSampleRate(rate);
}

void ZRSpectrogram::onFeedChunk(BufferView<float const> const& chunk) {
    processor.pushAudio(chunk);
}

void ZRSpectrogram::onProcess(const ProcessProps&) {
    feed.poll(*this);
    // The plain load keeps the costlier exchange out of ordinary frames. The flag is cleared
    // before the settings are read, so a change that arrives in between sets it again and is
    // handled on the next pass.
    if (processor.settingsChanged.load(std::memory_order_acquire) && processor.settingsChanged.exchange(false)) {
        const double rate = processor.getSampleRate();
        sampleRate = rate > 0.0 ? rate : kFallbackRate;
        reconfigure();
    }
    if (ring == nullptr || ringTexture == kNone) return;
    // Octaves from the lowest shown frequency up to half the sample rate. The shader tilt and the
    // keyboard both depend on it.
    octaveSpan = std::log2(processor.getSampleRate() * 0.5 / SpectrogramProcessor::kLowestHz);
    const int64_t consumed = processor.bitmap.rowsConsumed.load();
    // Acquire order makes row data that was written before the count was published visible to the
    // upload below.
    const int64_t written = processor.bitmap.rowsWritten.load(std::memory_order_acquire);
    if (consumed < written) uploadPending(consumed, written);
    // Runs even when no row is new, because the picture keeps scrolling between rows.
    renderOffscreen();
    // Stores the count read above rather than a fresh one, so rows written during the upload are
    // still pending next time.
    processor.bitmap.rowsConsumed.store(written);
    newestRow = written - 1;
    invalidateLayout(1);
}

void ZRSpectrogram::ensureResources(int width, int height) {
    if (!postShaderCreated) {
        // Set before the attempt, so a shader language without a program is not tried again on
        // each frame. postShader then stays kNone and renderOffscreen stops early.
        postShaderCreated = true;
        if (const char* source = spectrogramProgram(ZRSystem::shaderLanguage())) {
            PostShaderSpec spec;
            spec.source = source;
            spec.sourceLength = uint32_t(std::strlen(source));
            spec.vertexEntry = "vs_post";
            spec.fragmentEntry = "fs_post";
            spec.textureCount = 2;
            spec.uniformSize = sizeof(Uniforms);
            spec.format = 1;
            spec.blendMode = 0;
            postShader = ZRSystem::createPostShader(spec);
        }
    }
    if (width == targetWidth && height == targetHeight && renderTarget != kNone) return;
    if (renderTarget != kNone) ZRSystem::destroyRenderTarget(renderTarget);
    RenderTargetSpec spec;
    spec.width = uint16_t(width);
    spec.height = uint16_t(height);
    spec.format = 1;
    spec.stencil = false;
    spec.imageFlags = kTargetFlags;
    renderTarget = ZRSystem::createRenderTarget(spec);
    // A failed creation records a size of zero, and since the target is still missing, the next
    // call tries again.
    targetWidth = renderTarget != kNone ? width : 0;
    targetHeight = renderTarget != kNone ? height : 0;
}

void ZRSpectrogram::fillUniforms(Uniforms& u, double position) const {
    double winRows = ringRows * windowFraction;
    // Catches a NaN or too small window as well, either of which would spoil the division below,
    // and shows the whole ring instead.
    if (!std::isfinite(winRows) || winRows < 1.0) winRows = ringRows;
    winRows = std::min(winRows, double(ringRows));
    // Continuous mode ends the window at the position; otherwise the window stands still and jumps
    // a full page at a time. For 100 rows and position 250, the first starts at 150 and the second
    // at 200.
    const double start = continuous ? position - winRows : winRows * std::floor(position / winRows);
    u = Uniforms{};
    u.v0 = float(start / ringRows);
    u.winFrac = float(winRows / ringRows);
    u.vmin = float(displayMin);
    u.vrange = float(displayRange);
    u.tilt = float(tiltPerOctave * octaveSpan);
    u.encFloor = float(kEncodedFloor);
    u.encRange = float(kEncodedRange);
    u.stereo = stereo ? 1.0f : 0.0f;
    u.direction = float(direction);
}

void ZRSpectrogram::renderOffscreen() {
    const qk::RectT<int> padding = getPaddingRect();
    if (padding.w < 1 || padding.h < 1 || ring == nullptr || ringTexture == kNone) return;
    ensureResources(padding.w, padding.h);
    if (renderTarget == kNone || postShader == kNone) return;
    double position = processPositionFilter(ZRSystem::getRenderDeltaTime());
    if (!std::isfinite(position)) position = double(newestRow % ringRows);
    Uniforms u;
    fillUniforms(u, position);
    const uint16_t images[2] = {ringTexture, colormapTexture};
    PostShaderApply apply;
    apply.shader = postShader;
    apply.target = renderTarget;
    apply.images = images;
    apply.imageCount = 2;
    apply.uniforms = &u;
    apply.uniformSize = sizeof(Uniforms);
    apply.vertexCount = 3;
    ZRSystem::applyPostShader(apply);
}

double ZRSpectrogram::processPositionFilter(double dt) {
    return processPositionFilter(dt, ZRSystem::getRenderTime());
}

// Rows arrive in steps, so the position is predicted from elapsed time, one row per rowSeconds,
// and a slow correction pulls it toward the row really reached. Returns a row position counted
// from wrapOffset. The caller passes the time in, and predictedPosition and lastRenderTime carry
// over to the next call.
double ZRSpectrogram::processPositionFilter(double dt, double now) {
    if (rowSeconds <= 0.0) return double(newestRow % ringRows);
    // Newest row relative to wrapOffset. The lower bound covers the time before the first row,
    // when newestRow is -1.
    double f = double(std::max<int64_t>(newestRow - wrapOffset, 0));
    if (f > ringRows) {
        // Keep the positions small: move every state back by whole rings.
        const int64_t wraps = int64_t(f / ringRows) * ringRows;
        // With 100 ring rows and f at 250, wraps is 200: f becomes 50 and a prediction of 249.5
        // becomes 49.5. Moving all positions by the same amount keeps the motion even. The
        // correction filter holds differences, which a shift does not alter, so it is left out.
        wrapOffset += wraps;
        predictedPosition -= double(wraps);
        for (auto& stage : positionFilter.stages) {
            stage.y -= double(wraps);
            stage.u -= double(wraps);
        }
        positionFilter.prevInput -= double(wraps);
        f = std::fmod(f, double(ringRows));
    }
    if (lastRenderTime != 0.0 && now - lastRenderTime > kStallSeconds) resetCount = std::max(resetCount, kFullReset);
    double prediction = predictedPosition + (now - lastRenderTime) / rowSeconds;
    // Slower rows get a gentler correction: 0.2 seconds per row gives 0.5, while 0.01 would give
    // 10 and is held at 3.
    const double cutoff = std::clamp(0.1 / rowSeconds, 0.25, 3.0);
    if (!displayFreeze && resetCount > 0) {
        const bool full = resetCount >= kFullReset;
        --resetCount;
        predictedPosition = f;
        // With the prediction set to f there is nothing left to correct, so this filter restarts
        // from zero on each reset pass.
        restFilter(correctionFilter, 0.0, cutoff);
        if (full) restFilter(positionFilter, f, 100.0);
        prediction = f;
    }
    // While frozen, the target is f itself, so the correction's input is zero, and the lower
    // cutoff of 5 lets the position ease to rest.
    const double target = displayFreeze ? f : prediction;
    const double correction = correctionFilter.process(f - target, dt, cutoff);
    const double smoothed =
        positionFilter.process(displayFreeze ? f : target + correction, dt, displayFreeze ? 5.0 : 100.0);
    predictedPosition = target;
    lastRenderTime = now;
    // Held at f or below, because ring rows past the newest one still contain the previous lap.
    return std::min(smooth ? smoothed : f, f);
}

void ZRSpectrogram::onResized(qk::Vec2T<int> oldSize) {
    invalidate();
    ZRWidget::onResized(oldSize);
}

void ZRSpectrogram::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    // Nothing to show until onProcess has rendered once into a target.
    if (renderTarget == kNone) return;
    const qk::RectT<int> padding = getPaddingRect();
    list->fillQuad(qk::RectT<float>(float(padding.x), float(padding.y), float(padding.w), float(padding.h)),
                   qk::RectT<float>(0.0f, 0.0f, float(targetWidth), float(targetHeight)),
                   ZRSystem::renderTargetTexture(renderTarget));
    // The keys are placed on a logarithmic frequency axis, so they would not line up with a linear
    // display.
    if (showKeyboard && processor.logScale.load() && octaveSpan > 0.0) paintKeyboard(list, padding);
}

std::optional<int> ZRSpectrogram::noteAtY(int y) const {
    const qk::RectT<int> padding = getPaddingRect();
    // Written as a negated comparison so that a NaN span is refused too.
    if (padding.h <= 0 || !(octaveSpan > 0.0)) return std::nullopt;
    const double fromTop = double(y - padding.y) / padding.h;
    // The top edge is the highest frequency and the bottom edge kLowestHz, evenly spaced in
    // octaves. With a span of 10 octaves, the middle lies 5 octaves up, at 32 times the lowest.
    // This is the inverse of freqToY in paintKeyboard, and the two must change together.
    const double freq = SpectrogramProcessor::kLowestHz * std::exp2(octaveSpan * (1.0 - fromTop));
    return int(std::lround(pianokeys::noteOf(freq)));
}

void ZRSpectrogram::paintKeyboard(DrawList* list, const qk::RectT<int>& padding) {
    const qk::DimensionConverter conv = dimConv();
    const int width = std::min(conv.scaleInt(kKeyboardUnits), padding.w);
    if (width <= 0) return;
    pianokeys::Style style;
    pianokeys::readColors(*this, style);
    pianokeys::fitStrip(style, width, conv.scaleInt(1));
    style.font = getFont();
    std::optional<int> hovered;
    // A captured widget goes before the hovered one, so dragging from another widget across this
    // one lights no key.
    const ZRWidget* active = ZRWidget::getCapturedWidget();
    if (active == nullptr) active = ZRWidget::getHoveredWidget();
    if (active == this) {
        const qk::Vec2T<int> mouse = convertFromRoot(ZRWidget::getMouseMoveRootPos());
        if (padding.contains(mouse)) hovered = noteAtY(mouse.y);
    }
    const double span = octaveSpan, top = padding.y, height = padding.h;
    const auto freqToY = [span, top, height](double f) {
        return std::round(top + height * (1.0 - std::log2(f / SpectrogramProcessor::kLowestHz) / span));
    };
    // Worked back from octaveSpan rather than read from the processor, so this frequency lands
    // exactly on the top edge in freqToY.
    const double nyquist = SpectrogramProcessor::kLowestHz * std::exp2(octaveSpan);
    list->pushState();
    // Keeps keys that reach past the edges inside the padding area; the surrounding push and pop
    // confine the clipping to the keyboard.
    list->intersectScissor(padding);
    pianokeys::draw(list, {padding.x + padding.w - width, padding.y, width, padding.h}, true, freqToY,
                    SpectrogramProcessor::kLowestHz, nyquist, hovered, style);
    list->popState();
}

} // namespace zr
