#include "vg/util/fons_atlas.h"
#include "zr/containers/zr_base_window.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/platform/backend_i.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// The services a context offers the rest of the framework through the
// system facade: user scale, closing, the glyph atlas, the refocus widget,
// cursors, icon, file dialogs, message boxes and outgoing file drags.

namespace zr {

namespace {

// Bits of the platform's optional services (PlatformIO::platformFeatures).
constexpr uint32_t kFeatureFileDrag = 1u << 6;
constexpr uint32_t kFeatureFileDialog = 1u << 7;
constexpr uint32_t kFeatureMessageBox = 1u << 11;

bool platformOffers(const ProcessEnv* env, uint32_t feature) {
    return env != nullptr && (env->io.platformFeatures & feature) != 0;
}

} // namespace

void Context::setUserScale(float scale) {
    // NaN takes the smallest scale.
    scale = scale > 128.0f ? 128.0f : (scale >= 1.0f / 128.0f ? scale : 1.0f / 128.0f);
    viewportMgr().forEachViewport([scale](Viewport& v) {
        if (v.userScale != scale) v.userScale = scale;
    });
}

float Context::getUserScale() const {
    const Viewport* main = getMainViewport();
    return main != nullptr ? main->userScale : 1.0f;
}

void Context::closeViewport(Viewport* viewport) {
    if (viewport == nullptr) return;
    Viewport* main = getMainViewport();
    if (appBase != nullptr && viewport == main) {
        bool cancel = false;
        appBase->onClose(AppCloseSource::Window, cancel);
        if (cancel) return;
    }
    // A viewport made for one window goes with that window; the windows of
    // any other close first, any of them may refuse, and the main
    // viewport's end asks the process to close.
    if (ZRBaseWindow* owner = viewport->getOwningWindowWidget())
        owner->close();
    else
        closer.invokeClose(viewport);
}

void Context::cancelClose(ZRBaseWindow* window) {
    closer.cancelClose(window);
}

void Context::updateTextureAtlas() {
    FontManager::instance().clearUnusedFonts();
    FonsAtlas* atlas = env != nullptr ? env->textureAtlas : nullptr;
    if (atlas != nullptr && atlas->liveCount > 0) atlas->repack();
}

void Context::setRefocusWidget(Viewport* viewport) {
    auto* root = viewport != nullptr ? typedCast<ZRViewportRoot>(viewport->root) : nullptr;
    ZRWidget* focused = WidgetContextState::of(this)->focused;
    if (root != nullptr && focused != nullptr && root->isAncestorOf(focused)) root->setRefocusWidget(focused);
}

bool Context::loadCustomMouseCursor(MouseCursor& cursor, std::string_view path) {
    cursor = MouseCursor{};
    if (backend == nullptr) return false;
    File file;
    const bool opened = file.openRead(FilePath(path));
    const auto [bytes, size] = opened ? file.getMemoryFileData() : std::pair<uint8_t const*, uint64_t>{};
    // Only bytes already in memory go over as data; anything else (even a
    // path nothing could open) is left to the native layer by name.
    cursor.customHandle = bytes != nullptr ? backend->appLoadCustomMouseCursorData(bytes, size_t(size))
                                           : backend->appLoadCustomMouseCursor(path);
    return cursor.customHandle != nullptr;
}

void Context::freeCustomMouseCursor(MouseCursor& cursor) {
    if (!cursor.isCustom()) return;
    if (backend != nullptr) backend->appFreeCustomMouseCursor(cursor.customHandle);
    cursor.customHandle = nullptr;
}

bool Context::setApplicationIcon(std::string_view path) {
    if (backend == nullptr) return false;
    File file;
    if (!file.openRead(FilePath(path))) return false;
    const auto [bytes, size] = file.getMemoryFileData();
    if (bytes != nullptr) return backend->appSetApplicationIcon(bytes, size_t(size));
    const uint64_t total = file.size();
    if (total == 0) return false;
    std::vector<uint8_t> buffer(total);
    if (file.read(buffer.data(), 1, buffer.size()) != buffer.size()) return false;
    return backend->appSetApplicationIcon(buffer.data(), buffer.size());
}

bool Context::openFileDialog(const FileDialog& dialog) {
    if (backend == nullptr || !platformOffers(env, kFeatureFileDialog)) return false;
    ZRWidget* owner = dialog.owner.get();
    Viewport* viewport = owner != nullptr ? findViewportOf(owner) : nullptr;
    if (viewport == nullptr) viewport = getMainViewport();
    // A new request replaces the pending one, so the answer goes to it.
    fileDialogCallbacks = dialog;
    fileDialogParams = dialog.params;
    fileDialogOwner = owner;
    if (backend->appOpenFileDialog(viewport, fileDialogParams)) return true;
    // A window that asked for the dialog while closing stays open.
    if (auto* window = typedCast<ZRBaseWindow>(owner)) cancelClose(window);
    return false;
}

void Context::invokeFileDialogClosed(const FileDialogResult& result) {
    // Reset first: the answer may open the next dialog.
    FileDialog pending = fileDialogCallbacks;
    fileDialogCallbacks = FileDialog();
    fileDialogOwner = nullptr;
    pending.invokeCallback(result.accepted, result.paths, result.shown);
}

void Context::showMessageBox(const MessageBox& box, ZRWidget* owner, MessageBoxCallback callback) {
    if (backend == nullptr || !platformOffers(env, kFeatureMessageBox)) {
        if (callback) callback(MessageBoxButton::None);
        return;
    }
    Viewport* viewport = owner != nullptr ? findViewportOf(owner) : nullptr;
    if (viewport == nullptr) viewport = getMainViewport();
    messageBoxCallback = std::move(callback);
    if (!backend->appShowMessageBox(viewport, box.params)) invokeMessageBoxCallback(MessageBoxButton::None);
}

void Context::invokeMessageBoxCallback(MessageBoxButton button) {
    // Taken out first: the callback may open the next box.
    MessageBoxCallback callback = std::move(messageBoxCallback);
    messageBoxCallback = MessageBoxCallback();
    // A second answer, or one with nothing pending, finds no callback.
    if (callback) callback(button);
}

bool Context::startFileDrag(std::span<const qk::ImmutableString> paths, ZRWidget* source) {
    if (backend == nullptr || !platformOffers(env, kFeatureFileDrag)) return false;
    if (!backend->appStartFileDrag(paths)) return false;
    fileDragSource = source;
    if (WidgetContextState* state = WidgetContextState::of(this)) {
        if (state->captured != nullptr) {
            ZRWidget* holder = state->captured;
            state->captured = nullptr;
            ZRWidget::invalidateCaptureChain();
            holder->onCaptureChanged(false);
        }
    }
    return true;
}

} // namespace zr
