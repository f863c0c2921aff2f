#pragma once

#include "zr/platform/renderer_gl.h"

#include <epoxy/gl.h>
#include <vector>

// Records the renderer keeps per GL object; shared by its source files.

namespace zr {

struct RendererGL::Texture {
    GLuint name = 0;
    uint32_t format = 1;
    int width = 0;
    int height = 0;
    int pages = 0; // a texture array of that many pages; 0 for a plain texture
};

// A mesh the vector renderer writes once into host memory; it goes to the
// GPU at its first draw.
struct RendererGL::Mesh {
    std::vector<uint8_t> bytes;
    uint32_t colorOffset = 0;
    uint32_t indexOffset = 0;
    uint32_t instanceOffset = 0;
    uint32_t indexSize = 2;
    GLuint buffer = 0;
};

// The first command from `command` on that belongs to `layer` itself.
uint32_t nextOwnCommand(const vg::Context* ctx, uint8_t layer, uint32_t command);
// A layer drawn over a copy of what lies beneath it.
bool backdropOf(const vg::Layer& layer);

struct RendererGL::Target {
    Texture* color = nullptr;
    GLuint stencil = 0; // renderbuffer
    GLuint framebuffer = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t format = 1;
    bool hasStencil = false;
    uint32_t imageFlags = 0xA6;
    uint16_t image = 0xFFFF;
    // Set by a layer's pass that left (0, 0, opaqueW, opaqueH) opaque, for
    // the layer of that key.
    bool opaque = false;
    uint64_t opaqueKey = 0;
    uint16_t opaqueW = 0;
    uint16_t opaqueH = 0;
};

struct RendererGL::PostShader {
    GLuint program = 0;
    uint16_t uniformSize = 0;
    uint8_t textureCount = 1;
    uint8_t bufferCount = 0;
    uint8_t bufferStage = 0;
    uint8_t blendMode = 0;
    bool premultiplied = false;
};

struct RendererGL::GpuBuffer {
    GLuint buffer = 0;
    uint32_t size = 0;
};

struct RendererGL::ComputeShader {
    GLuint program = 0;
    uint8_t textureCount = 0;
    uint8_t bufferCount = 0;
};

namespace gl {

// Compiles and links; 0 with the log in error on failure.
GLuint linkProgram(const std::string& vertex, const std::string& fragment, std::string* error);
GLuint linkComputeProgram(const std::string& source, std::string* error);

// Internal format, pixel format and type of a texture format value.
struct PixelFormat {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t bytesPerPixel;
};
PixelFormat pixelFormat(uint32_t format);

// Blend factor index of the vector renderer; indices above 10 are One.
GLenum blendFactorOf(uint32_t index);

// Byte size of a streamed buffer that holds need bytes: a power of two of
// at least 64 KiB.
uint32_t streamCapacity(uint64_t need);

} // namespace gl

} // namespace zr
