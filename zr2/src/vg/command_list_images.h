#pragma once

#include "vg/command_list.h"

namespace vg {

// Replays the atlas or texture picture at offset (types 24 to 36), drawing
// the pending run unless the next command continues it.
void replayImageCommand(Context* ctx, const CommandList* list, uint32_t offset);

} // namespace vg
