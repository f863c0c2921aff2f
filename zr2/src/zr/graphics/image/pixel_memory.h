#pragma once

#include <cstddef>

namespace zr {

// Memory of pixel buffers: decoded images, their decoders' own buffers and
// the bitmaps that own them. Large blocks are mapped from the system on
// their own and unmapped when freed. Through malloc, freeing a block it had
// mapped makes it keep blocks of that size in the heap from then on, so that
// every thread that decodes a large image (the pool's) would leave its arena
// holding megabytes after the block is gone; a plug-in's threads end with
// the editor, and the arenas stay with the host. Small blocks come from
// malloc.
//
// A mapped block carries no header: the process keeps a list of them by
// address. So pixelRealloc and pixelFree take any block from malloc as well,
// and a bitmap may own either. A mapped block must never reach free();
// pixelToHeap turns it into one that may. Blocks keep 16-byte alignment.
// None of these is for the audio thread (the list is behind a lock).
void* pixelAlloc(size_t bytes);
// As realloc: the first min(old, bytes) bytes kept; null, with the block
// untouched, when memory runs out. A null block allocates; a size of 0
// keeps a block of its own.
void* pixelRealloc(void* block, size_t bytes);
void pixelFree(void* block);
// The block as the C library's free() takes it: a block from malloc as it
// is, a mapped one copied whole into malloc'ed memory and unmapped. Null,
// with the block untouched, when the copy cannot be made.
void* pixelToHeap(void* block);

} // namespace zr
