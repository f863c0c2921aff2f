#pragma once

namespace zra {

struct PluginDescriptor;

// The standalone program's set-up before the first window: the window opens
// at the editor's default size. Answers the first window's instance data
// (none).
void* standaloneApplicationInitialize(const PluginDescriptor& descriptor);
// Clean-up after the native context is gone: while a JACK call given up is
// still inside libjack, the process ends here (status 0) rather than run
// exit handlers that may wait on it.
void standaloneApplicationShutdown();

} // namespace zra
