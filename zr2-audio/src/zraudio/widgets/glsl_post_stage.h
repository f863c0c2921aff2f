#pragma once

namespace zr {

// GLSL 4.30 vertex stage "vs_post" drawing one triangle over the whole
// target; the fragment stage gets v_uv, (0, 0) at clip position (-1, 1).
// GL targets keep row 0 at the top, so that is the bottom left corner of
// the picture: programs that place things by v_uv.y flip it.
extern const char* const kGlslFullScreenTriangle;

} // namespace zr
