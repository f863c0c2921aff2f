#pragma once

#include "vg/command_list.h"

#include <cstdint>

// Playing a recorded list into the current viewport with the immediate
// drawing operations. Everything replay changes (state, clip, paints, draw
// commands) is the context's, exactly as if the calls had been made
// directly: a nested list runs on its parent's state. Drawing thread only.

namespace vg {

void submitCommandList(Context* ctx, CommandListHandle handle);
void ctxSubmitCommandList(Context* ctx, CommandListHandle handle);

// One walk over one list: where its list-local paints start in the
// context's tables, and the empty-scissor culling state.
struct ReplayWalk {
    Context* ctx;
    const CommandList* list;
    uint16_t gradientBase;
    uint16_t patternBase;
    bool cull;
    bool skip;
};

ReplayWalk beginReplayWalk(Context* ctx, const CommandList* list, bool cull);
GradientHandle mapGradient(const ReplayWalk& walk, uint32_t word);
ImagePatternHandle mapPattern(const ReplayWalk& walk, uint32_t word);
// Performs the command at offset and answers the offset of the next command
// to visit (a skipped layer jumps past its content).
uint32_t replayCommand(ReplayWalk& walk, uint32_t offset);
// True when the current scissor is less than a pixel wide or high.
bool scissorEmpty(Context* ctx);

} // namespace vg
