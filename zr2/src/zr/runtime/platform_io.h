#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string_view>

namespace zr {

class ProcessEnv;
class RendererI;

// The platform input state the native layer talks to. For now: what the
// process environment and the system facade need of it (renderer
// capabilities, the clipboard hooks and the immediate-frame count). Input
// entry, buffering and the process frame join it later.
class PlatformIO {
public:
    explicit PlatformIO(ProcessEnv& env) : env(env) {}

    // Platform windows stay allowed only when the renderer has every
    // capability bit that platform viewports require.
    void applyRendererCaps(const RendererI* renderer, uint32_t requiredViewportCaps);
    void reset();

    ProcessEnv& env;
    bool platformWindowsAllowed = true;
    int immediateFrames = 0;

    // Installed by the native layer; null means the process-local clipboard.
    void (*setClipboardTextFn)(void* user, std::string_view text) = nullptr;
    qk::ImmutableString (*getClipboardTextFn)(void* user) = nullptr;
    void* clipboardUser = nullptr;
};

} // namespace zr
