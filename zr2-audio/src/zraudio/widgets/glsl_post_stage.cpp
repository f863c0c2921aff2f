/*
 * Builds the triangle from gl_VertexID without vertex data: vertices 0, 1, 2 get v_uv (0, 0), (2,
 * 0), (0, 2).
 */
#include "zraudio/widgets/glsl_post_stage.h"

namespace zr {

const char* const kGlslFullScreenTriangle = R"glsl(
#ifdef ZR_VERTEX
out vec2 v_uv;
void vs_post() {
    int i = gl_VertexID;
    v_uv = vec2(float((i & 1) * 2), float((i >> 1) * 2));
    vec2 p = v_uv * 2.0 - 1.0;
    gl_Position = vec4(p.x, -p.y, 0.0, 1.0);
}
#else
in vec2 v_uv;
#endif
)glsl";

} // namespace zr
