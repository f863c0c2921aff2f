#include "zr/platform/backend_i.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"

#include <utility>

// The facade's forwards to a context's services and to the platform's
// clipboard image.

namespace zr {

ContextSignals& ZRSystem::getContextSignals() {
    return getContextSignals(ms_currentContext);
}

ContextSignals& ZRSystem::getContextSignals(Context* context) {
    return context->signals;
}

float ZRSystem::getUserScale() {
    return getUserScale(ms_currentContext);
}

float ZRSystem::getUserScale(Context* context) {
    return context != nullptr ? context->getUserScale() : 1.0f;
}

void ZRSystem::setUserScale(float scale) {
    setUserScale(ms_currentContext, scale);
}

void ZRSystem::setUserScale(Context* context, float scale) {
    if (context != nullptr) context->setUserScale(scale);
}

void ZRSystem::cancelWindowClose(ZRBaseWindow* window) {
    cancelWindowClose(ms_currentContext, window);
}

void ZRSystem::cancelWindowClose(Context* context, ZRBaseWindow* window) {
    if (context != nullptr) context->cancelClose(window);
}

bool ZRSystem::startFileDrag(std::span<const qk::ImmutableString> paths, ZRWidget* source) {
    return startFileDrag(ms_currentContext, paths, source);
}

bool ZRSystem::startFileDrag(Context* context, std::span<const qk::ImmutableString> paths, ZRWidget* source) {
    return context != nullptr && context->startFileDrag(paths, source);
}

bool ZRSystem::openFileDialog(const FileDialog& dialog) {
    return openFileDialog(ms_currentContext, dialog);
}

bool ZRSystem::openFileDialog(Context* context, const FileDialog& dialog) {
    return context != nullptr && context->openFileDialog(dialog);
}

void MessageBox::show(ZRWidget* owner, qk::Function<void(MessageBoxButton)> callback) const {
    ZRSystem::showMessageBox(*this, owner, std::move(callback));
}

void ZRSystem::showMessageBox(const MessageBox& box, ZRWidget* owner, qk::Function<void(MessageBoxButton)> callback) {
    showMessageBox(ms_currentContext, box, owner, std::move(callback));
}

void ZRSystem::showMessageBox(Context* context, const MessageBox& box, ZRWidget* owner,
                              qk::Function<void(MessageBoxButton)> callback) {
    if (context != nullptr)
        context->showMessageBox(box, owner, std::move(callback));
    else if (callback)
        callback(MessageBoxButton::None);
}

bool ZRSystem::loadCustomMouseCursor(MouseCursor& cursor, std::string_view path) {
    return loadCustomMouseCursor(ms_currentContext, cursor, path);
}

bool ZRSystem::loadCustomMouseCursor(Context* context, MouseCursor& cursor, std::string_view path) {
    cursor = MouseCursor{};
    return context != nullptr && context->loadCustomMouseCursor(cursor, path);
}

void ZRSystem::freeCustomMouseCursor(MouseCursor& cursor) {
    if (ms_currentContext != nullptr) ms_currentContext->freeCustomMouseCursor(cursor);
}

bool ZRSystem::setApplicationIcon(std::string_view path) {
    return setApplicationIcon(ms_currentContext, path);
}

bool ZRSystem::setApplicationIcon(Context* context, std::string_view path) {
    return context != nullptr && context->setApplicationIcon(path);
}

bool ZRSystem::hasClipboardImage() {
    BackendI* backend = ms_processEnv->backend;
    return backend != nullptr && backend->appHasClipboardImage();
}

ClipboardImage ZRSystem::getClipboardImage() {
    BackendI* backend = ms_processEnv->backend;
    return backend != nullptr ? backend->appGetClipboardImage() : ClipboardImage{};
}

} // namespace zr
