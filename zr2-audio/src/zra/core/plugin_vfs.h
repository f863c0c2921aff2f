#pragma once

namespace zra {

// A plug-in instance may run in a host before any editor has set up the
// virtual file system; then it registers the real disk over "./" so that
// presets and state files work. Does nothing when a file system exists.
// That file system is released when the library is unloaded or the process
// exits, whichever comes first.
void ensureFallbackFileSystem();
// Unregisters and deletes the file system ensureFallbackFileSystem made, if
// it is still registered; nothing else is touched.
void releaseFallbackFileSystem();

} // namespace zra
