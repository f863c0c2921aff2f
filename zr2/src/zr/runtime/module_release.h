#pragma once

namespace zr {

// What the framework leaves in the libraries it draws with once its last
// context has ended: fontconfig's configuration, caches and mappings, and
// cairo's static caches. A plug-in module calls this when the host lets it
// go (no editor open, no thread of the framework running), with an address
// inside the module. A library the process had before the module came is
// the host's too: only the configuration the framework made is dropped
// there. Everything comes back on next use.
void releaseModuleLibraries(const void* moduleAddress);

} // namespace zr
