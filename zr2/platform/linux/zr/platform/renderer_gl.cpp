/*
 * Builds the GL objects the renderer draws with, creates and updates textures and meshes, and
 * frees them at the end. Construction compiles the base programs, and pipelineForBlend later adds
 * programs for composite flags on demand, cached by type and key. The vector renderer reaches the
 * texture and mesh methods through the table from vgBackend. GL work needs the device's context to
 * be current, so destroyMesh only queues its buffer and deleteOrphanBuffers does the deleting. The
 * texture methods unbind what they bound and reset boundTexture, which mirrors the current
 * binding.
 */
#include "zr/platform/renderer_gl.h"

#include "zr/platform/gl_device.h"
#include "zr/platform/renderer_gl_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace zr {

namespace gl {

namespace {

// Returns a compiled shader that the caller owns, or 0 with the driver's log in error. A failed
// shader is deleted here, so the caller has nothing to release.
GLuint compileStage(GLenum stage, const std::string& source, std::string* error) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char log[1024] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    if (error != nullptr) *error = log[0] != 0 ? log : "(no error)";
    glDeleteShader(shader);
    return 0;
}

// Takes over the stages: they are deleted whether or not the link succeeds.
GLuint linkStages(std::initializer_list<GLuint> stages, std::string* error) {
    GLuint program = glCreateProgram();
    for (GLuint s : stages)
        glAttachShader(program, s);
    glLinkProgram(program);
    // A shader still attached is only marked for deletion, and GL frees it together with the
    // program.
    for (GLuint s : stages)
        glDeleteShader(s);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    char log[1024] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    if (error != nullptr) *error = log[0] != 0 ? log : "(no error)";
    glDeleteProgram(program);
    return 0;
}

} // namespace

GLuint linkProgram(const std::string& vertex, const std::string& fragment, std::string* error) {
    GLuint vs = compileStage(GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) return 0;
    GLuint fs = compileStage(GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        // linkStages, which would have deleted the vertex shader, is not reached on this path.
        glDeleteShader(vs);
        return 0;
    }
    return linkStages({vs, fs}, error);
}

GLuint linkComputeProgram(const std::string& source, std::string* error) {
    GLuint cs = compileStage(GL_COMPUTE_SHADER, source, error);
    return cs == 0 ? 0 : linkStages({cs}, error);
}

// Maps a texture format number to GL's internal format, transfer format, component type and bytes
// per pixel. Format 0 and unknown numbers become one 8-bit channel.
PixelFormat pixelFormat(uint32_t format) {
    switch (format) {
    case 1:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    case 2:
        return {GL_R16F, GL_RED, GL_HALF_FLOAT, 2};
    case 3:
        return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2};
    case 4:
        // BPTC stores blocks, not pixels, so the last value is no real pixel size; updateTexture
        // returns for this format before dividing by it.
        return {GL_COMPRESSED_RGBA_BPTC_UNORM, GL_RGBA, GL_UNSIGNED_BYTE, 1};
    default:
        return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1};
    }
}

} // namespace gl

namespace gl {

// Turns a blend factor number into the GL constant, for example 6 into GL_SRC_ALPHA and 7 into
// GL_ONE_MINUS_SRC_ALPHA. Numbers past the table give GL_ONE.
GLenum blendFactorOf(uint32_t index) {
    static const GLenum kFactors[] = {GL_ZERO,
                                      GL_ONE,
                                      GL_SRC_COLOR,
                                      GL_ONE_MINUS_SRC_COLOR,
                                      GL_DST_COLOR,
                                      GL_ONE_MINUS_DST_COLOR,
                                      GL_SRC_ALPHA,
                                      GL_ONE_MINUS_SRC_ALPHA,
                                      GL_DST_ALPHA,
                                      GL_ONE_MINUS_DST_ALPHA,
                                      GL_SRC_ALPHA_SATURATE};
    return index <= 10 ? kFactors[index] : GL_ONE;
}

// Doubles from 64 KiB until the need fits, so 70000 bytes give 131072. A buffer sized this way
// need not grow with each slightly larger frame.
uint32_t streamCapacity(uint64_t need) {
    uint64_t size = 65536;
    while (size < need)
        size *= 2;
    return static_cast<uint32_t>(size);
}

} // namespace gl

// The device is moved into the member first, because initRenderer reads both it and glVersion.
// With a null device no GL object is made and ready() stays false.
RendererGL::RendererGL(std::unique_ptr<GLDevice> ownDevice, bool stencilClip)
    : device(std::move(ownDevice)), stencilEnabled(stencilClip) {
    if (device != nullptr) glVersion = device->version();
    initRenderer();
}

RendererGL::~RendererGL() {
    // The deletes that follow act on whichever context is current, so this renderer's own must be
    // made current first.
    if (device != nullptr) device->makeCurrent();
    shutdownRenderer();
}

void RendererGL::logError(const char* what, const std::string& detail) {
    std::fprintf(stderr, "Shader %s error: %s\n", what, detail.c_str());
}

void RendererGL::initRenderer() {
    if (device == nullptr) return;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    maxTextureSize = maxSize >= 16384 ? 16384 : 8192;
    // BPTC compression is core from GL 4.2; older contexts need the extension.
    supportsBC = glVersion >= 42 || epoxy_has_gl_extension("GL_ARB_texture_compression_bptc");

    glGenBuffers(2, uniformBuffers);
    glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffers[0]);
    glBufferData(GL_UNIFORM_BUFFER, gl::kVertexUniformBytes, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, uniformBuffers[1]);
    glBufferData(GL_UNIFORM_BUFFER, gl::kFragmentUniformBytes, nullptr, GL_DYNAMIC_DRAW);
    // Binding points 0 and 1 are the ones buildProgram assigns to the vertex and fragment blocks
    // of each program.
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, uniformBuffers[0]);
    glBindBufferBase(GL_UNIFORM_BUFFER, 1, uniformBuffers[1]);
    glGenVertexArrays(1, &frameVao);
    glGenVertexArrays(1, &residentVao);
    glGenVertexArrays(1, &postVao);
    glGenBuffers(5, frameBuffers);
    glGenBuffers(1, &postUniformBuffer);

    for (int i = 0; i < gl::kShaderTypeCount; ++i) {
        const auto type = static_cast<gl::ShaderType>(i);
        // This slot has no sources here; initGlyphPipeline sets up the glyph grid separately.
        if (type == gl::ShaderType::GlyphInstanced) continue;
        if (type == gl::ShaderType::Clip && !stencilEnabled) continue;
        programs[i] = buildProgram(type, false, false);
        // Leaving here keeps initialised false and skips the glyph pipeline as well. Objects
        // already made are still freed by shutdownRenderer.
        if (programs[i] == 0) return; // later slots stay empty, as the log says
        // The clip program writes no colour variant of its own, so pipelineForBlend hands out its
        // base program under every key.
        hasDescriptor[i] = type != gl::ShaderType::Clip;
    }
    initialised = true;
    initGlyphPipeline();
}

// Returns a linked program with its uniform blocks and sampler wired up, or 0 after logging the
// compile or link error.
unsigned RendererGL::buildProgram(gl::ShaderType type, bool premultiply, bool luminanceAlpha) {
    std::string error;
    GLuint program = gl::linkProgram(gl::vertexSource(type),
                                     gl::fragmentSource(type, premultiply, luminanceAlpha), &error);
    if (program == 0) {
        logError(gl::shaderLabel(type), error);
        return 0;
    }
    const GLuint vertexBlock = glGetUniformBlockIndex(program, "VertexUniforms");
    // The linker may drop a block the shader doesn't use, and its index is then invalid; that is
    // no error.
    if (vertexBlock != GL_INVALID_INDEX) glUniformBlockBinding(program, vertexBlock, 0);
    const GLuint fragmentBlock = glGetUniformBlockIndex(program, "FragmentUniforms");
    if (fragmentBlock != GL_INVALID_INDEX) glUniformBlockBinding(program, fragmentBlock, 1);
    // glUniform1i writes to the program in use, so it has to be bound while the sampler is pointed
    // at texture unit 0.
    glUseProgram(program);
    const GLint samplerLocation = glGetUniformLocation(program, "paintTexture");
    if (samplerLocation >= 0) glUniform1i(samplerLocation, 0);
    glUseProgram(0);
    return program;
}

void RendererGL::shutdownRenderer() {
    if (device == nullptr) return;
    // Buffers of meshes destroyed since the last call are still queued and need the context that
    // is current now.
    deleteOrphanBuffers();
    shutdownGlyphPipeline();
    for (size_t i = 0; i < targets.size(); ++i)
        if (targets[i].color != nullptr) destroyRenderTarget(static_cast<uint16_t>(i + 1));
    for (size_t i = 0; i < postShaders.size(); ++i)
        if (postShaders[i].program != 0) glDeleteProgram(postShaders[i].program);
    postShaders.clear();
    for (unsigned& p : programs) {
        if (p != 0) glDeleteProgram(p);
        p = 0;
    }
    for (const Variant& v : variants)
        if (v.program != programs[static_cast<int>(v.type)]) glDeleteProgram(v.program);
    variants.clear();
    for (unsigned& s : samplers) {
        if (s != 0) glDeleteSamplers(1, &s);
        s = 0;
    }
    if (postSampler != 0) glDeleteSamplers(1, &postSampler);
    if (blurSampler != 0) glDeleteSamplers(1, &blurSampler);
    if (blurProgram != 0) glDeleteProgram(blurProgram);
    blurProgram = blurSampler = postSampler = 0;
    blurFailed = false;
    if (whiteTexture != nullptr) destroyTexture(whiteTexture);
    whiteTexture = nullptr;
    if (zeroInstanceBuffer != 0) glDeleteBuffers(1, &zeroInstanceBuffer);
    glDeleteBuffers(5, frameBuffers);
    std::fill(std::begin(frameBufferBytes), std::end(frameBufferBytes), uint64_t(0));
    glDeleteBuffers(2, uniformBuffers);
    glDeleteVertexArrays(1, &frameVao);
    glDeleteVertexArrays(1, &residentVao);
    glDeleteVertexArrays(1, &postVao);
    glDeleteBuffers(1, &postUniformBuffer);
    for (size_t i = 0; i < gpuBuffers.size(); ++i)
        if (gpuBuffers[i].buffer != 0) glDeleteBuffers(1, &gpuBuffers[i].buffer);
    for (size_t i = 0; i < computeShaders.size(); ++i)
        if (computeShaders[i].program != 0) glDeleteProgram(computeShaders[i].program);
    initialised = false;
}

void RendererGL::attach(vg::Context* context) {
    vgContext = context;
}

vg::Backend RendererGL::vgBackend() {
    // The lambdas capture nothing; the renderer travels as userData, so it must outlive every call
    // made through this table.
    vg::Backend b;
    b.userData = this;
    b.createTexture = [](void* user, const vg::Image& image, const uint8_t* pixels) {
        return static_cast<RendererGL*>(user)->createTexture(image, pixels);
    };
    b.destroyTexture = [](void* user, void* texture) {
        static_cast<RendererGL*>(user)->destroyTexture(texture);
    };
    b.updateTexture = [](void* user, const vg::Image& image, int x, int y, int w, int h, int pitch,
                         const uint8_t* data) {
        static_cast<RendererGL*>(user)->updateTexture(image, x, y, w, h, pitch, data);
        return image.texture != nullptr && data != nullptr;
    };
    b.getMaxTextureSize = [](void* user) {
        return static_cast<uint32_t>(static_cast<RendererGL*>(user)->getMaxTextureSize());
    };
    b.render = [](void* user, vg::Context* ctx) { static_cast<RendererGL*>(user)->render(ctx); };
    b.destroyBuffers = [](void* user, vg::Context* ctx) {
        static_cast<RendererGL*>(user)->destroyBuffers(ctx);
    };
    b.createMesh = [](void* user, vg::MeshData& data) {
        return static_cast<RendererGL*>(user)->createMesh(data);
    };
    b.destroyMesh = [](void* user, void* mesh) { static_cast<RendererGL*>(user)->destroyMesh(mesh); };
    return b;
}

bool RendererGL::supportsTextureFormat(uint32_t format) const {
    return format != 4 || supportsBC;
}

// Packs four factors of four bits each above 16 flag bits. Factors 6, 7, 1 and 7 without flags
// give 0x67170000, which is kDefaultBlendKey; the mask keeps a large factor out of its neighbour's
// bits.
uint32_t RendererGL::blendKey(const vg::CompositeOperationState& s) {
    auto nibble = [](vg::BlendFactor f) { return static_cast<uint32_t>(f) & 0xFu; };
    return (nibble(s.srcRGB) << 28) | (nibble(s.dstRGB) << 24) | (nibble(s.srcAlpha) << 20) |
           (nibble(s.dstAlpha) << 16) | (s.flags & 0xFFFFu);
}

// Looks for the default key first, then the cached variants, and only then builds. The cache is a
// plain list searched in order.
unsigned RendererGL::pipelineForBlend(gl::ShaderType type, uint32_t key) {
    const int slot = static_cast<int>(type);
    if (key == kDefaultBlendKey) return programs[slot];
    for (const Variant& v : variants)
        if (v.type == type && v.key == key) return v.program;
    if (!hasDescriptor[slot]) return programs[slot];
    // Blend factors are pass state in GL: only the composite flags need a
    // program of their own.
    unsigned program = programs[slot];
    if ((key & 0xFFFFu) != 0) {
        // Flag bit 0 asks for premultiplied colour, bit 1 for alpha taken from luminance.
        const unsigned variant = buildProgram(type, (key & 1u) != 0, (key & 2u) != 0);
        if (variant == 0)
            logError("blend-variant pipeline", gl::shaderLabel(type));
        else
            program = variant;
    }
    // The entry is stored even when the build failed, with the base program in it, so the same
    // type and key are not compiled and logged again at each draw.
    variants.push_back({type, key, program});
    return program;
}

// Gathers flag bits 0, 2, 4 and 6 into a slot from 0 to 15. Flags 0x51 give 1 + 4 + 8 = 13:
// nearest filtering, clamped both ways.
uint32_t RendererGL::samplerSlot(uint32_t flags) {
    return (flags & 1u) | ((flags >> 1) & 2u) | ((flags >> 2) & 4u) | ((flags >> 3) & 8u);
}

// Sampler objects are made on first use and kept per slot until shutdown.
unsigned RendererGL::sampler(uint32_t slot) {
    slot &= 15u;
    if (samplers[slot] != 0) return samplers[slot];
    GLuint s = 0;
    glGenSamplers(1, &s);
    const GLint filter = (slot & 1u) != 0 ? GL_NEAREST : GL_LINEAR;
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, (slot & 4u) != 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, (slot & 8u) != 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    samplers[slot] = s;
    return s;
}

// Returns a handle that destroyTexture must free, or null for an empty image or without a device.
// Null pixels leave the contents undefined, to be filled later.
void* RendererGL::createTexture(const vg::Image& image, const unsigned char* pixels) {
    if (device == nullptr || image.width == 0 || image.height == 0) return nullptr;
    const gl::PixelFormat pf = gl::pixelFormat(image.format);
    auto* texture = new Texture{0, image.format, image.width, image.height};
    glGenTextures(1, &texture->name);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    // Without mipmaps the texture is complete only with a single level.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Rows come tightly packed; GL's default alignment of 4 would misread one-channel rows whose
    // width is no multiple of 4.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (image.format == 4) {
        // Each 4x4 block takes 16 bytes and partial blocks count as whole: 10 by 6 pixels make 3
        // by 2 blocks, 96 bytes.
        const GLsizei bytes = GLsizei(((image.width + 3) / 4) * 16) * GLsizei((image.height + 3) / 4);
        if (pixels != nullptr)
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, pf.internalFormat, image.width, image.height, 0, bytes,
                                   pixels);
        else
            glTexStorage2D(GL_TEXTURE_2D, 1, pf.internalFormat, image.width, image.height);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GLint(pf.internalFormat), image.width, image.height, 0, pf.format,
                     pf.type, pixels);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    boundTexture = 0;
    ++liveTextures;
    return texture;
}

void RendererGL::destroyTexture(void* handle) {
    auto* texture = static_cast<Texture*>(handle);
    if (texture == nullptr) return;
    // GL may give the deleted name to a new texture, which must not then pass for the one already
    // bound.
    if (boundTexture == texture->name) boundTexture = 0;
    glDeleteTextures(1, &texture->name);
    delete texture;
    --liveTextures;
}

// Writes a rectangle that must lie wholly inside the texture; anything else is ignored, not
// cropped. The pixels start at the rectangle's first pixel, not the image's.
void RendererGL::updateTexture(const vg::Image& image, int x, int y, int width, int height, int stride,
                               const unsigned char* pixels) {
    auto* texture = static_cast<Texture*>(image.texture);
    if (texture == nullptr || pixels == nullptr || width <= 0 || height <= 0) return;
    if (x < 0 || y < 0 || x + width > texture->width || y + height > texture->height) return;
    const gl::PixelFormat pf = gl::pixelFormat(texture->format);
    if (texture->format == 4) return; // compressed images are written whole at creation
    glBindTexture(GL_TEXTURE_2D, texture->name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL counts the row length in pixels while stride is in bytes: 256 bytes of RGBA8 are 64
    // pixels. The stride should be a whole number of pixels; zero or less means tightly packed
    // rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, stride > 0 ? GLint(uint32_t(stride) / pf.bytesPerPixel) : 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, pf.format, pf.type, pixels);
    // Row length is global unpack state and would skew later uploads that expect packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    boundTexture = 0;
}

// Lays out positions, colours, indices and instances in one zeroed block of memory, each part
// starting at a multiple of 256 bytes, and points data at the parts for the caller to fill. It
// makes no GL call.
void* RendererGL::createMesh(vg::MeshData& data) {
    auto roundUp = [](uint32_t v) { return (v + 255u) & ~255u; };
    auto* mesh = new Mesh;
    // For 100 vertices the 800 position bytes put the colours at 1024, and their 400 bytes end at
    // 1424, so the indices start at 1536.
    mesh->colorOffset = roundUp(data.numVertices * 8);
    mesh->indexOffset = roundUp(mesh->colorOffset + data.numVertices * 4);
    mesh->instanceOffset = roundUp(mesh->indexOffset + data.numIndices * data.indexSize);
    mesh->indexSize = data.indexSize == 4 ? 4 : 2;
    mesh->bytes.assign(mesh->instanceOffset + data.numInstances * 8, 0);
    uint8_t* base = mesh->bytes.data();
    // These pointers lead into mesh->bytes and dangle once that vector is resized or the mesh
    // destroyed.
    data.positions = reinterpret_cast<float*>(base);
    data.colors = reinterpret_cast<uint32_t*>(base + mesh->colorOffset);
    data.indices = base + mesh->indexOffset;
    data.instances = reinterpret_cast<float*>(base + mesh->instanceOffset);
    ++liveMeshes;
    return mesh;
}

void RendererGL::destroyMesh(void* handle) {
    auto* mesh = static_cast<Mesh*>(handle);
    if (mesh == nullptr) return;
    // Can run on a thread without a GL context, so the name is only queued under the lock. A zero
    // name means there is no GL buffer to delete.
    if (mesh->buffer != 0) {
        std::lock_guard lock(orphanMutex);
        orphanBuffers.push_back(mesh->buffer);
    }
    delete mesh;
    --liveMeshes;
}

void RendererGL::deleteOrphanBuffers() {
    std::vector<unsigned> buffers;
    {
        std::lock_guard lock(orphanMutex);
        // Swapping the list out keeps the lock short: other threads can queue more buffers while
        // GL deletes these.
        buffers.swap(orphanBuffers);
    }
    if (!buffers.empty()) glDeleteBuffers(GLsizei(buffers.size()), buffers.data());
}

void RendererGL::destroyBuffers(vg::Context*) {
    // Frame data lives in the renderer's own buffers, re-specified at each
    // upload; the context keeps no GL objects of ours.
}

} // namespace zr
