#pragma once

// Everything a caller of the vector renderer draws with.

#include "vg/vg_clip.h"
#include "vg/vg_context.h"
#include "vg/vg_draw.h"
#include "vg/vg_paint.h"
#include "vg/vg_state.h"
