#pragma once

namespace zra {

// A plug-in instance may run in a host before any editor has set up the
// virtual file system; then it registers the real disk over "./" so that
// presets and state files work. Does nothing when a file system exists.
void ensureFallbackFileSystem();

} // namespace zra
