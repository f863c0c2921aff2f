/*
 * Gives the style code its hooks for the default and current style context, file reading, warnings
 * and images. The environment pointer is kept in an atomic that the default-context hook reads on
 * each call; both context hooks return null when there is nothing to ask.
 */
#include "zr/runtime/css_style_environment.h"

#include "zr/file/file_system_file_i.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/style_environment.h"

#include <atomic>
#include <memory>

namespace zr {

namespace {

std::atomic<ProcessEnv*> s_env{nullptr};

css::StyleContext* defaultContext() {
    ProcessEnv* env = s_env.load(std::memory_order_acquire);
    return env != nullptr ? env->defaultStyleContext : nullptr;
}

// Always copies: a file's in-memory bytes may belong to the file object.
bool readFile(std::string_view path, std::string& buffer, std::string_view& text) {
    std::unique_ptr<FileSystemFileI> file(VirtualFileSystem::instance().openRead(path));
    if (!file) return false;
    buffer.resize(size_t(file->size()));
    // Trims the buffer to what was really read: 60 bytes out of a reported 100 leave 60. The text
    // is a view into the buffer, so it holds only while the caller leaves the buffer alone.
    buffer.resize(file->read(buffer.data(), 1, buffer.size()));
    text = buffer;
    return true;
}

css::StyleContext* currentContext() {
    Context* ui = ZRSystem::getCurrentContext();
    return ui != nullptr ? ui->styleContext : nullptr;
}

void logWarning(std::string_view text) {
    ZRSystem::getLogger().log(LogLevel::Warning, qk::ImmutableString(text));
}

} // namespace

void installCssStyleEnvironment(ProcessEnv* env) {
    // Stored before the hooks are set, so that defaultContext finds it from its first call;
    // clearing goes the other way round.
    s_env.store(env, std::memory_order_release);
    css::StyleEnvironment hooks;
    hooks.defaultContext = &defaultContext;
    hooks.readFile = &readFile;
    hooks.currentContext = &currentContext;
    hooks.logWarning = &logWarning;
    installStyleImageHooks(hooks);
    css::setStyleEnvironment(hooks);
}

void clearCssStyleEnvironment() {
    css::setStyleEnvironment({});
    s_env.store(nullptr, std::memory_order_release);
}

} // namespace zr
