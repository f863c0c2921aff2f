/*
 * Turns a capture of the target viewport into a PNG and answers with the path of the written file
 * or with Base64 text. screenshot() captures, dispatchScreenshot() moves the pixels into a shared
 * ShotJob, runShotJob() encodes it and builds the answer, and applyScreenshotResult() delivers it.
 * A ticket in pendingShots() ties the late answer to its driver. Once forgetPendingScreenshots()
 * has removed that entry, the result is dropped without touching the driver.
 */
#include "qk/string/base64.h"
#include "qk/string/format.h"
#include "qk/string/utf8.h"
#include "zr/async/event_loop.h"
#include "zr/async/thread_pool.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/devtools/testing/gui_driver_file_ops.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/image_writer.h"
#include "zr/graphics/render/viewport_capture.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

// Screenshots: the viewport is read back on the UI thread, and the PNG is
// encoded on a pool worker whose answer comes back through the UI thread's
// post list. The driver stops polling until then.

namespace zr {

namespace {

// A job in flight. The pointer may be compared with that of a finished job, but is followed only
// after an entry matched.
struct AsyncShot {
    GUIDriver* driver = nullptr;
    uint32_t ticket = 0;
};

// UI thread only.
std::vector<AsyncShot>& pendingShots() {
    static std::vector<AsyncShot> list;
    return list;
}
// A new number per job tells apart two drivers that happened to get the same address one after the
// other.
uint32_t gTicketCounter = 0;

} // namespace

// Everything the encoder needs, so that a worker can run without reading the driver or the
// viewport.
struct GUIDriver::ShotJob {
    BitmapData bitmap;
    // Empty: the PNG goes inline as Base64.
    std::string path;
    int logicalWidth = 0, logicalHeight = 0;
    float dpr = 1.0f;
};

// Runs on a worker or, without a pool, on the UI thread, and so uses no driver state. A failed
// write is handed back in warning for the caller to log on the UI thread.
std::string GUIDriver::runShotJob(ShotJob& job, std::string& warning) {
    const int w = job.bitmap.width, h = job.bitmap.height;
    std::vector<char> png;
    const bool encoded = encodePng(job.bitmap.pixels, w, h, png, PngSpeed::Fast);
    // The raw pixels are of no more use once encoded; freeing them now keeps them from adding to
    // the Base64 copies below. Width and height were read beforehand for the answer.
    job.bitmap.freeData();
    if (!job.path.empty()) {
        // Written the way answers are, so a link or someone else's file at
        // the path is replaced rather than written through.
        std::string error = "PNG encoding failed";
        if (!encoded || !gui_driver::replaceFile(job.path, {}, std::string_view(png.data(), png.size()), error)) {
            warning = "GUI driver: screenshot not written: " + error;
            return "ERROR failed to write PNG\n";
        }
        char text[640];
        qk::snPrintf(text, sizeof(text), "OK path=%s width=%d height=%d logical_width=%d logical_height=%d dpr=%.3f\n",
                     job.path.c_str(), w, h, job.logicalWidth, job.logicalHeight, double(job.dpr));
        return text;
    }
    if (!encoded) return "ERROR PNG encode failed\n";
    char head[192];
    qk::snPrintf(head, sizeof(head),
                 "OK {\"width\":%d,\"height\":%d,\"logical_width\":%d,\"logical_height\":%d,\"dpr\":%.3f,\"png_b64\":\"", w,
                 h, job.logicalWidth, job.logicalHeight, double(job.dpr));
    std::vector<char> encodedText;
    qk::base64EncodeTo(encodedText, reinterpret_cast<const unsigned char*>(png.data()), (unsigned long)png.size());
    std::string answer = head;
    answer.append(encodedText.data(), encodedText.size());
    answer += "\"}\n";
    return answer;
}

void GUIDriver::applyScreenshotResult(GUIDriver* driver, uint32_t ticket, int64_t request, const std::string& bytes) {
    std::vector<AsyncShot>& list = pendingShots();
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].driver != driver || list[i].ticket != ticket) continue;
        // Order in the list doesn't matter, so the last entry fills the gap.
        list[i] = list.back();
        list.pop_back();
        driver->screenshotPending = false;
        // Uses the request number saved at dispatch, as requestId may have changed since.
        driver->writeResponseBytes(bytes.data(), bytes.size(), request);
        return;
    }
}

// Must run on the UI thread before the driver goes away, since a worker may still post a result
// that carries its pointer.
void GUIDriver::forgetPendingScreenshots() {
    std::vector<AsyncShot>& list = pendingShots();
    std::erase_if(list, [this](const AsyncShot& shot) { return shot.driver == this; });
    screenshotPending = false;
}

void GUIDriver::dispatchScreenshot(BitmapData&& bitmap, Viewport* viewport, const char* path) {
    if (bitmap.width < 1 || bitmap.height < 1) {
        writeResponse("ERROR captured bitmap has zero size");
        return;
    }
    if (bitmap.pixels == nullptr) {
        writeResponse("ERROR capture produced no pixels");
        return;
    }
    auto job = std::make_shared<ShotJob>();
    job->bitmap = std::move(bitmap);
    job->path = path != nullptr ? path : "";
    notePrivateFile(job->path);
    job->logicalWidth = viewport != nullptr ? viewport->size.x : job->bitmap.width;
    job->logicalHeight = viewport != nullptr ? viewport->size.y : job->bitmap.height;
    // Pixels per logical unit: a bitmap 1600 wide for a viewport 800 wide gives 2.0. A width below
    // 1 gives 1.0 instead of a division by zero.
    job->dpr = job->logicalWidth < 1 || job->bitmap.width < 1 ? 1.0f
                                                              : float(job->bitmap.width) / float(job->logicalWidth);
    const int64_t request = requestId;
    const uint32_t ticket = ++gTicketCounter;
    GUIDriver* self = this;
    // The task holds its own reference to the job, so the job is still there for the fallback
    // below when the pool refuses it. The driver pointer is merely passed along by the worker.
    const bool queued = ZRSystem::getThreadPool().enqueue([self, ticket, request, job]() mutable {
        std::string warning;
        std::string bytes = runShotJob(*job, warning);
        job.reset();
        async::EventLoop::postToMainThread(
            [self, ticket, request, bytes = std::move(bytes), warning = std::move(warning)] {
                if (!warning.empty()) warn("%s", warning.c_str());
                applyScreenshotResult(self, ticket, request, bytes);
            });
        // Gets the message loop going so that the posted answer need not wait for the next input.
        ZRSystem::wakeMsgLoop();
    });
    if (!queued) {
        // No pool: encode in this frame.
        std::string warning;
        const std::string bytes = runShotJob(*job, warning);
        if (!warning.empty()) warn("%s", warning.c_str());
        writeResponseBytes(bytes.data(), bytes.size(), request);
        return;
    }
    // The entry may follow enqueue(), because the answer is applied on this same thread and so not
    // before this function has returned.
    pendingShots().push_back({this, ticket});
    screenshotPending = true;
}

void GUIDriver::screenshot(std::string_view args, bool inline64) {
    std::string path;
    if (!inline64) {
        const std::string_view token = nextToken(args);
        // At most 511 bytes, not ending inside a character.
        const int kept = qk::utf8::wholeLength(token.data(), int(std::min<size_t>(token.size(), 511)));
        path = token.empty() ? defaultScreenshotPath() : std::string(token.substr(0, size_t(kept)));
    }
    RendererI* renderer = ZRSystem::getRenderer();
    Viewport* viewport = targetViewport();
    if (renderer == nullptr || viewport == nullptr) {
        writeResponse("ERROR no renderer or viewport");
        return;
    }
    BitmapData bitmap;
    if (!captureViewport(renderer, viewport, bitmap)) {
        writeResponse("ERROR capture failed");
        return;
    }
    // A null path is what selects the Base64 answer.
    dispatchScreenshot(std::move(bitmap), viewport, inline64 ? nullptr : path.c_str());
}

void GUIDriver::cmdScreenshot(std::string_view args) { screenshot(args, false); }
void GUIDriver::cmdScreenshotB64(std::string_view args) { screenshot(args, true); }

} // namespace zr
