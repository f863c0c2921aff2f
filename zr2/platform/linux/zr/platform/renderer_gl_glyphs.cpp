/*
 * Draws a text grid with a single instanced call: six corner vertices make a unit quad, and each
 * cell record supplies one instance. initGlyphPipeline has to succeed before renderGlyphs does
 * anything, because the program it stores is what renderGlyphs tests. An atlas from
 * createTextureArray is handed back to renderGlyphs as the opaque pointer it returned. Every draw
 * uploads its cells and glyph infos anew through streamInto. The code sets GL state directly, so
 * it also updates the renderer's cached program, blend and sampler fields.
 */
#include "zr/platform/renderer_gl.h"
#include "zr/platform/renderer_gl_records.h"

#include <algorithm>

// The glyph grid: every cell of a text grid drawn as one instance of a unit
// quad, its glyph's place in the atlas pages looked up on the GPU.

namespace zr {

namespace {

// Four floats feed the cell position attribute and two the cell glyph attribute, 24 bytes a cell.
// The attribute stride and the upload size both come from this number, so the attribute setup has
// to change with it.
constexpr uint32_t kCellFloats = 6;

// Streams bytes into a buffer whose store grows to a power of two and is
// re-specified on each use, so that draws still reading the old store keep it.
void streamInto(GLenum target, GLuint buffer, uint32_t& capacity, const void* data, uint64_t bytes) {
    glBindBuffer(target, buffer);
    // The capacity is kept between calls and does not shrink: 70,000 bytes ask for 131,072, and a
    // later call with 100 bytes still allocates 131,072.
    capacity = std::max(capacity, gl::streamCapacity(bytes));
    glBufferData(target, GLsizeiptr(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(target, 0, GLsizeiptr(bytes), data);
}

} // namespace

void RendererGL::initGlyphPipeline() {
    std::string error;
    const GLuint program = gl::linkProgram(gl::glyphVertexSource(), gl::glyphFragmentSource(), &error);
    if (program == 0) {
        // The rest of the renderer works without the glyph grid.
        logError("glyph instanced pipeline", error);
        return;
    }
    // Stored only after a successful link; a zero here is how renderGlyphs knows that the pipeline
    // is missing.
    programs[static_cast<int>(gl::ShaderType::GlyphInstanced)] = program;
    glUseProgram(program);
    // Uniform values belong to the program and persist, so the texture units are set once here:
    // atlas pages on unit 0, glyph infos on unit 1. renderGlyphs must bind to the same units.
    glUniform1i(glGetUniformLocation(program, "atlasPages"), 0);
    glUniform1i(glGetUniformLocation(program, "glyphInfos"), 1);
    const char* const names[4] = {"canvasSize", "viewportOffset", "atlasSize", "scroll"};
    for (int i = 0; i < 4; ++i)
        glyphLocations[i] = glGetUniformLocation(program, names[i]);
    glUseProgram(0);
    currentProgram = 0;

    // Two triangles of the unit square.
    static const float kCorners[12] = {1, 0, 0, 1, 0, 0, 1, 0, 1, 1, 0, 1};
    glGenVertexArrays(1, &glyphVao);
    glGenBuffers(1, &glyphQuadBuffer);
    glGenBuffers(1, &glyphCellBuffer);
    glGenBuffers(1, &glyphInfoBuffer);
    glGenTextures(1, &glyphInfoTexture);
    glBindVertexArray(glyphVao);
    // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the call, so
    // each buffer is bound before its own attributes are described. streamInto later replaces the
    // store but keeps the buffer name, so this vertex array stays valid.
    glBindBuffer(GL_ARRAY_BUFFER, glyphQuadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
    glVertexAttribPointer(gl::GlyphAttrCorner, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(gl::GlyphAttrCorner);
    glBindBuffer(GL_ARRAY_BUFFER, glyphCellBuffer);
    const GLsizei stride = kCellFloats * sizeof(float);
    glVertexAttribPointer(gl::GlyphAttrCellPosition, 4, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(gl::GlyphAttrCellGlyph, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(4 * sizeof(float)));
    for (GLuint a : {gl::GlyphAttrCellPosition, gl::GlyphAttrCellGlyph}) {
        // Divisor 1 advances these attributes once per instance, while the corner attribute
        // advances per vertex; all six vertices of a quad thus read the same cell.
        glVertexAttribDivisor(a, 1);
        glEnableVertexAttribArray(a);
    }
    glBindVertexArray(0);

    glGenSamplers(1, &glyphSampler);
    glSamplerParameteri(glyphSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(glyphSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(glyphSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(glyphSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// GL ignores the name 0 when deleting, so this also works after a failed or partial init, and the
// zeroed fields make a second call delete nothing.
void RendererGL::shutdownGlyphPipeline() {
    if (glyphVao != 0) glDeleteVertexArrays(1, &glyphVao);
    const GLuint buffers[3] = {glyphQuadBuffer, glyphCellBuffer, glyphInfoBuffer};
    glDeleteBuffers(3, buffers);
    if (glyphInfoTexture != 0) glDeleteTextures(1, &glyphInfoTexture);
    if (glyphSampler != 0) glDeleteSamplers(1, &glyphSampler);
    glyphVao = glyphQuadBuffer = glyphCellBuffer = glyphInfoBuffer = glyphInfoTexture = glyphSampler = 0;
    glyphCellBytes = glyphInfoBytes = 0;
}

void* RendererGL::createTextureArray(int width, int height, int pages, uint32_t format,
                                     const unsigned char* pixels) {
    // Format 4 and empty dimensions are refused before any GL object exists. The page count stored
    // in the record is above 0, which is how renderGlyphs tells an array from a plain texture.
    if (device == nullptr || width <= 0 || height <= 0 || pages <= 0 || format == 4) return nullptr;
    const gl::PixelFormat pf = gl::pixelFormat(format);
    auto* texture = new Texture{0, format, width, height, pages};
    glGenTextures(1, &texture->name);
    glBindTexture(GL_TEXTURE_2D_ARRAY, texture->name);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAX_LEVEL, 0);
    // Rows are read tightly packed. With GL's default alignment of 4, a one-byte format 5 pixels
    // wide would be read at 8 bytes a row instead of 5.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GLint(pf.internalFormat), width, height, pages, 0, pf.format, pf.type,
                 pixels);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    ++liveTextures;
    return texture;
}

bool RendererGL::renderGlyphs(const float* cells, uint32_t cellCount, const float* glyphInfos,
                              uint32_t glyphFloats, void* atlasTexture, const float layout[6],
                              const float atlas[2], const float scroll[2]) {
    const GLuint program = programs[static_cast<int>(gl::ShaderType::GlyphInstanced)];
    const auto* pages = static_cast<const Texture*>(atlasTexture);
    // All conditions are checked before any state changes, so a false return leaves the open pass
    // as it was.
    if (!passOpen || program == 0 || cells == nullptr || cellCount == 0 || glyphInfos == nullptr ||
        glyphFloats == 0 || pages == nullptr || pages->pages == 0)
        return false;
    glUseProgram(program);
    currentProgram = program;
    // Alpha has its own factors so that coverage accumulates: source alpha 0.5 over destination
    // alpha 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. The colour factors applied to alpha would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    currentBlend = kDefaultBlendKey | 0xFFFFu;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    setStencilState(0, 0);
    glUniform2f(glyphLocations[0], layout[0], layout[1]);
    glUniform2f(glyphLocations[1], layout[2], layout[3]);
    glUniform2f(glyphLocations[2], atlas[0], atlas[1]);
    glUniform2f(glyphLocations[3], scroll[0], scroll[1]);

    glBindVertexArray(glyphVao);
    streamInto(GL_ARRAY_BUFFER, glyphCellBuffer, glyphCellBytes, cells,
               uint64_t(cellCount) * kCellFloats * sizeof(float));
    streamInto(GL_TEXTURE_BUFFER, glyphInfoBuffer, glyphInfoBytes, glyphInfos,
               uint64_t(glyphFloats) * sizeof(float));
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_BUFFER, glyphInfoTexture);
    // The buffer is read as a texture of single floats, so the shader addresses the glyph infos by
    // float index.
    glTexBuffer(GL_TEXTURE_BUFFER, GL_R32F, glyphInfoBuffer);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, pages->name);
    glBindSampler(0, glyphSampler);
    // Unit 0 now has the glyph sampler, bound behind the cache's back; -1 marks the cached sampler
    // as unknown.
    boundSampler = -1;
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, GLsizei(cellCount));
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    // Later draws of the pass expect the frame's vertex array, not the glyph one.
    glBindVertexArray(frameVao);
    return true;
}

} // namespace zr
