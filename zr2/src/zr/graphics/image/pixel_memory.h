#pragma once

#include <cstddef>

namespace zr {

// Memory of pixel buffers: decoded images, their decoders' own buffers and
// the bitmaps that adopt them. Large blocks are mapped from the system on
// their own and unmapped when freed. Through malloc, freeing a block it had
// mapped makes it keep blocks of that size in the heap from then on, so that
// every thread that decodes a large image (the pool's) would leave its arena
// holding megabytes after the block is gone; a plug-in's threads end with
// the editor, and the arenas stay with the host. Small blocks come from
// malloc. A block from one of these goes back only through pixelFree, and
// keeps 16-byte alignment.
void* pixelAlloc(size_t bytes);
// As realloc: the first min(old, bytes) bytes kept; null, with the block
// untouched, when memory runs out. A null block allocates.
void* pixelRealloc(void* block, size_t bytes);
void pixelFree(void* block);

} // namespace zr
