#pragma once

namespace zra {

struct PluginDescriptor;

// The standalone program's set-up before the first window: the window opens
// at the editor's default size. Answers the first window's instance data
// (none).
void* standaloneApplicationInitialize(const PluginDescriptor& descriptor);
// Clean-up after the native context is gone; nothing is left to do.
void standaloneApplicationShutdown();

} // namespace zra
