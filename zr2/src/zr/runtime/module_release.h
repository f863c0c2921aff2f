#pragma once

namespace zr {

// What the framework leaves in the process once its last context has ended:
// in the libraries it draws with, fontconfig's configuration, caches and
// mappings and cairo's static caches; of its own, the process-wide queues of
// posted work and workers, which outlive the static objects on purpose; and
// the free memory of the malloc heaps its threads used, which the C library
// keeps for the next allocation (a thread that ends leaves its arena behind).
// A plug-in module calls this when the host lets it go (no editor open, no
// thread of the framework running), with an address inside the module. A
// library the process had before the module came is the host's too: only
// the configuration the framework made is dropped there. Everything comes
// back on next use.
void releaseModuleLibraries(const void* moduleAddress);

} // namespace zr
