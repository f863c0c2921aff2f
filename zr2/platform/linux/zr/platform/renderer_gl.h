#pragma once

#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "vg/command_list.h"
#include "vg/damage_tracker.h"
#include "vg/vg_context.h"
#include "zr/graphics/render/layer_pool.h"
#include "zr/platform/draw_covers.h"
#include "zr/platform/gl_programs.h"
#include "zr/platform/renderer_i.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace zr {

class GLDevice;
class WindowImageSink;

// The OpenGL renderer: GLSL programs per draw kind with their blend
// variants, sampler objects, textures and GPU meshes for the vector
// renderer, the encoding of its draw commands, off-screen render targets,
// post and compute shaders. Every target keeps row 0 at the top, so pixels
// read back come out top row first. All calls on the thread whose GL
// context is current; failures are logged to standard error, never thrown.
class RendererGL : public RendererI, public RendererViewportI {
public:
    static constexpr uint16_t kInvalid = 0xFFFF;
    static constexpr uint32_t kDefaultBlendKey = 0x67170000u;

    // Takes the device, which must be current; stencil clipping decides
    // whether clip paths are drawn through a stencil plane.
    RendererGL(std::unique_ptr<GLDevice> device, bool stencilClip);
    ~RendererGL() override;
    RendererGL(const RendererGL&) = delete;
    RendererGL& operator=(const RendererGL&) = delete;

    // The vector renderer context whose images and buffers this renderer
    // serves, and the backend table to install into it. Attach null before
    // destroying the context: targets still alive then keep no image.
    void attach(vg::Context* context);
    vg::Backend vgBackend();

    const char* name() const { return "OpenGL"; }
    // Per-frame reset of the attached vector renderer context, then the
    // diagnostics line when due.
    void frame() override;

    // Platform windows. A window's frame is drawn into an off-screen target
    // of the viewport's pixel size (rows top first) by renderWindow and
    // shown by swapBuffers with the one flipping copy (or through the window
    // image sink, see setWindowImageSink). The target keeps the
    // last frame: the next one draws only the part whose drawing changed
    // (the vector renderer's marks tell which), the rest stays as it was
    // drawn. The layer is the X window id (as a pointer); the device must
    // have been opened on X11.
    void platformCreateWindow(Viewport* viewport) override;
    void platformDestroyWindow(Viewport* viewport) override;
    void platformSetWindowSize(Viewport* viewport, qk::Vec2T<int> size) override;
    void renderWindow(Viewport* viewport, void* layer) override;
    void swapBuffers(Viewport* viewport, void* layer, bool vsync) override;
    // Pictures put through the sink are shown at once, with no refresh to wait for.
    bool presentsWaitForDisplay() const override;
    // The boxes join what the next swap copies from the kept target; each
    // swap copies only what changed since the back buffer was last shown
    // (the driver's buffer age, or a back buffer it keeps), whole otherwise.
    bool exposeWindow(Viewport* viewport, void* layer, std::span<const qk::RectT<int>> boxes) override;
    // Where the device's swaps cannot be told the changed boxes, windows
    // are shown through the sink instead of window surfaces: each present
    // reads the boxes that changed out of the kept target into the sink's
    // picture of the window and has it put only those. Without a sink (the
    // default) such a device swaps the whole window. Set before any window
    // is drawn; the sink outlives the renderer's windows.
    void setWindowImageSink(WindowImageSink* sink) { imageSink = sink; }
    // Draws the viewport's draw list into the open pass.
    void renderDrawData(Viewport* viewport) override;
    // Draws the viewport into a temporary target and reads it back: RGBA,
    // top row first.
    bool readPixels(Viewport* viewport, BitmapData& bitmap) override;
    // True when every main program was built.
    bool ready() const { return initialised; }

    // Capabilities: viewports, rendering of platform windows, off-screen layers.
    uint32_t getCapabilities() const override { return 7; }
    // 4: GLSL 4.30 core.
    int shaderLanguage() const override { return 4; }
    bool computeSupported() const { return glVersion >= 43; }

    void* createTexture(const vg::Image& image, const unsigned char* pixels) override;
    void destroyTexture(void* texture) override;
    void updateTexture(const vg::Image& image, int x, int y, int width, int height, int stride,
                       const unsigned char* pixels) override;
    int getMaxTextureSize() override { return maxTextureSize; }
    bool supportsTextureFormat(uint32_t format) const override;
    void render(vg::Context* context) override;
    void destroyBuffers(vg::Context* context) override;
    void* createMesh(vg::MeshData& mesh) override;
    void destroyMesh(void* mesh) override;

    // A texture array for the glyph grid: pages of width x height in a
    // texture format (0 one channel, 1 RGBA8, ...), the pixels page after
    // page with rows top first (null leaves them undefined). Freed by
    // destroyTexture; null when the sizes are not positive.
    void* createTextureArray(int width, int height, int pages, uint32_t format, const unsigned char* pixels);

    // Draws a grid of glyph cells into the open pass, one instanced quad per
    // cell. Cells are six floats each (pixel position, two reserved, glyph
    // index, page); a cell that is all zero draws nothing. Glyph infos are
    // six floats per glyph (atlas position, size, origin from the cell
    // position). layout: canvas size, viewport offset, viewport size;
    // atlas: page size; scroll: scroll offset, all in pixels. The texture
    // array's sample is written unchanged (blended over the target). False,
    // drawing nothing, without an open pass, cells, the glyph program or a
    // texture array.
    bool renderGlyphs(const float* cells, uint32_t cellCount, const float* glyphInfos, uint32_t glyphFloats,
                      void* atlasTexture, const float layout[6], const float atlas[2], const float scroll[2]);

    // Blend key: factors in bits 16-31 (source RGB highest), composite
    // flags in bits 0-15.
    static uint32_t blendKey(const vg::CompositeOperationState& state);
    // The program for a draw kind under a blend key; the base program for
    // the default key, for a kind without its own descriptor and when a
    // variant cannot be built. 0 when the slot has no program.
    unsigned pipelineForBlend(gl::ShaderType type, uint32_t key);
    unsigned pipeline(gl::ShaderType type) const { return programs[static_cast<int>(type)]; }
    size_t blendVariantCount() const { return variants.size(); }
    // Sampler slot of effective image flags.
    static uint32_t samplerSlot(uint32_t imageFlags);

    // Render targets; handles are slot + 1, kInvalid on failure.
    uint16_t createRenderTarget(const RenderTargetSpec& spec) override;
    bool destroyRenderTarget(uint16_t target) override;
    bool resizeRenderTarget(uint16_t target, uint16_t width, uint16_t height) override;
    qk::Vec2T<int> getRenderTargetSize(uint16_t target) const override;
    // The vector renderer image that samples the target.
    uint16_t getRenderTargetTexture(uint16_t target) const override;
    // RGBA bytes, top row first; false for a bad handle.
    bool readRenderTarget(uint16_t target, std::vector<uint8_t>& rgba);

    // Copies a target into a framebuffer upside down: the last step before
    // a window shows the picture, whose rows GL counts from the bottom.
    // 0 is the bound surface's default framebuffer.
    bool presentTarget(uint16_t target, unsigned framebuffer, int width, int height);
    // Only those boxes of it (top left origin) when the sizes agree.
    bool presentTarget(uint16_t target, unsigned framebuffer, int width, int height,
                       std::span<const vg::PixelRect> boxes);
    // Presents a target in a window surface of the device (see
    // GLDevice::createWindowSurface) and swaps; false when either is missing.
    bool presentToSurface(uint16_t target, void* surface, int width, int height, bool vsync);
    // The GL framebuffer object that draws into a target; 0 when invalid.
    unsigned targetFramebuffer(uint16_t target) const;

    // Opens a pass on a target that the next vector renderer flushes draw
    // into (endViewport of an immediate-mode frame, for instance).
    // The stencil plane is cleared unless asked not to.
    bool beginTargetPass(uint16_t target, uint32_t clearColor, bool clear, bool clearStencil = true);
    void endTargetPass();
    // Plays a command list into a target of the given size (the target's
    // own when not positive).
    void renderCommandListToTarget(vg::CommandListHandle list, uint16_t target, qk::Vec2T<int> size,
                                   float scale, uint32_t clearColor, bool clear);
    // The same for a draw list's command list; nothing for a list that has
    // none.
    void renderDrawListToTarget(DrawList* list, uint16_t target, qk::Vec2T<int> size, float scale,
                                qk::Color clearColor, bool clear) override;

    // Post and compute texts are GLSL 4.30 core without a version line;
    // ZR_VERTEX, ZR_FRAGMENT or ZR_COMPUTE is defined for the stage being
    // built and its entry becomes main.
    uint16_t createPostShader(const PostShaderSpec& spec) override;
    bool destroyPostShader(uint16_t shader) override;
    void applyPostShader(const PostShaderApply& apply) override;

    uint16_t createGpuBuffer(uint32_t size) override;
    bool destroyGpuBuffer(uint16_t buffer) override;
    void updateGpuBuffer(uint16_t buffer, const void* data, uint32_t size, uint32_t offset) override;
    // Copies a buffer's bytes back; false for a bad handle or range.
    bool readGpuBuffer(uint16_t buffer, void* data, uint32_t size, uint32_t offset);

    uint16_t createComputeShader(const ComputeShaderSpec& spec) override;
    bool destroyComputeShader(uint16_t shader) override;
    void dispatchCompute(const ComputeDispatch& dispatch) override;

    // Objects the renderer holds on the GPU, for leak checks and the
    // diagnostics line.
    struct Counts {
        uint32_t textures = 0;
        uint32_t meshes = 0;
        uint32_t targets = 0;
        uint32_t postShaders = 0;
        uint64_t frameBufferBytes = 0;
    };
    Counts counts() const;
    // The line written when ZR_RENDERER_GL_DEBUG is on, at most once a second.
    std::string diagnosticsLine() const;
    // Writes the line to standard error when diagnostics are on and a
    // second has passed since the last one; true when it wrote.
    bool maybeLogDiagnostics(double nowSeconds, bool enabled);
    // Whether ZR_RENDERER_METAL_DEBUG asks for diagnostics (read once).
    static bool diagnosticsRequested();

private:
    struct Texture;
    struct Mesh;
    struct WindowData;
    struct Target;
    struct PostShader;
    struct GpuBuffer;
    struct ComputeShader;
    struct Variant {
        gl::ShaderType type;
        uint32_t key;
        unsigned program;
    };

    // The pass clear of a viewport and its command list (kInvalid
    // handle when it has no live draw list).
    struct ViewportFrame;
    // The window frame being drawn into its kept target: what it may keep,
    // and whether the draw has taken it up.
    struct WindowFrame {
        WindowData* window = nullptr;
        bool kept = false;
        uint32_t stamp = 0;
        uint32_t clearColor = 0;
        bool clear = false;
        bool consumed = false;
    };
    // At the start of a window frame's draw: the part to draw, after the
    // frame's marks; empty when nothing changed. clearPart: whether the part
    // is to be cleared before it is drawn.
    vg::PixelRect beginWindowDraw(vg::Context* ctx, bool& clearPart);
    void clearRect(const vg::PixelRect& rect, uint32_t clearColor);
    void clearStencilRect(const vg::PixelRect& rect);
    static ViewportFrame viewportFrame(const Viewport& viewport);
    // The window's road to the screen for a native window: the sink's
    // picture where allowed and needed, else a window surface; false when
    // there is neither. The window is shown whole at its next present.
    bool openWindowRoad(WindowData& window, void* layer, bool sinkAllowed);
    void closeWindowRoad(WindowData& window);
    // Shows the window's changed boxes through the sink; false when the sink
    // cannot show this window (it takes a surface from then on).
    bool putThroughSink(WindowData& window, qk::Vec2T<int> size);
    // Copies boxes of a target into 0xAARRGGBB memory at their places.
    void readTargetBoxes(uint16_t target, std::span<const vg::PixelRect> boxes, uint8_t* pixels, size_t stride);
    void drawViewportFrame(const ViewportFrame& frame);
    bool readTarget(uint16_t target, unsigned char* rgba);

    void initRenderer();
    void initGlyphPipeline();
    void shutdownGlyphPipeline();
    void shutdownRenderer();
    // Deletes the GL buffers of meshes destroyed since the last call; runs
    // where the renderer's context is current.
    void deleteOrphanBuffers();
    unsigned buildProgram(gl::ShaderType type, bool premultiply, bool luminanceAlpha);
    unsigned sampler(uint32_t slot);
    static void logError(const char* what, const std::string& detail);

    // Frame data and encoding.
    void uploadFrame(vg::Context* ctx);
    // Commands [first, end) that belong to the layer (255: the target
    // itself), passing over those of its child layers.
    void encodeDrawCommands(vg::Context* ctx, uint32_t first, uint32_t end, uint8_t layer, float scale);
    void encodeLayerPasses(vg::Context* ctx, float scale);
    // The first command of [first, end) in `layer`'s own list that a box
    // must draw: the last one that paints the whole box opaque (first when
    // none does, or when a callback lies under it).
    uint32_t firstShownCommand(const vg::Context* ctx, uint32_t first, uint32_t end, uint8_t layer,
                               const float box[4], float scale) const;
    // Whether the command paints every pixel of the box opaque.
    bool coversBox(const vg::Context* ctx, uint32_t command, const float box[4], float scale) const;
    // Whether a cover samples a layer's target that is opaque where it looks.
    bool showsOpaqueLayer(const vg::Context* ctx, const vg::DrawCommand& cmd, const DrawCover& cover) const;
    // Records after a layer's pass whether its target came out opaque.
    void noteLayerOpacity(const vg::Context* ctx, const vg::Layer& layer, uint8_t index, float scale);
    bool openLayerPass(uint16_t target, bool clear);
    bool ensureBlurPipeline();
    void blurLayerTarget(const vg::Layer& layer);
    void encodeClips(vg::Context* ctx, const vg::DrawCommand& cmd, float scale);
    void drawCommand(vg::Context* ctx, const vg::DrawCommand& cmd);
    void drawResident(vg::Context* ctx, const vg::DrawCommand& cmd);
    // The scissor of a command's box, within limit (target pixels: left,
    // top, right, bottom) when given; false when nothing is left.
    bool setScissor(const uint16_t scissor[4], float scale, const float* limit = nullptr);
    // The target pixels of a rounded-rect clip whose corners are square and
    // whose edges fall between whole pixels; false for any other clip.
    bool squareClipRect(const vg::Context* ctx, uint32_t clip, float rect[4]) const;
    void setUniforms(vg::Context* ctx, const vg::DrawCommand& cmd, gl::ShaderType type);
    void useProgram(gl::ShaderType type);
    void bindImage(vg::Context* ctx, uint16_t image, uint16_t overrideFlags);
    void bindFrameArrays();
    void drawIndexed(vg::Context* ctx, const vg::DrawCommand& cmd);
    void setProjection(int width, int height);
    void setupRenderState(int width, int height);
    void setStencilState(int state, int reference);

    std::unique_ptr<GLDevice> device;
    WindowImageSink* imageSink = nullptr;
    vg::Context* vgContext = nullptr;
    int glVersion = 0;
    bool stencilEnabled = true;
    bool initialised = false;
    int maxTextureSize = 8192;
    bool supportsBC = false;

    unsigned programs[gl::kShaderTypeCount] = {};
    bool hasDescriptor[gl::kShaderTypeCount] = {};
    std::vector<Variant> variants;
    unsigned samplers[16] = {};
    unsigned uniformBuffers[2] = {};
    unsigned frameVao = 0;
    unsigned frameBuffers[5] = {}; // positions, colours, texture coordinates, distances, indices
    uint64_t frameBufferBytes[5] = {};
    // The boxes of the last swap, as the driver takes them.
    std::vector<int32_t> presentDamage;
    // The boxes of the last put, as the sink takes them.
    std::vector<qk::RectT<int>> putBoxes;
    std::vector<vg::PixelRect> changedReads;
    bool hasDistances = false;
    std::vector<uint32_t> vertexOffsets;
    // Per draw command of the frame: the box it paints opaque.
    std::vector<DrawCover> covers;

    // Encoding state.
    bool passOpen = false;
    int targetWidth = 0;
    int targetHeight = 0;
    int originX = 0;
    int originY = 0;
    float vertexUniforms[gl::kVertexUniformBytes / 4] = {};
    float fragmentUniforms[gl::kFragmentUniformBytes / 4] = {};
    uint32_t blendKeyCurrent = kDefaultBlendKey;
    unsigned currentProgram = 0;
    uint32_t currentBlend = 0;
    unsigned boundTexture = 0;
    int boundSampler = -1;
    int stencilState = 0;
    int stencilReference = 0;
    uint32_t stencilCounter = 1;
    bool clipByScissor = false; // the command's rounded-rect clip is in the scissor
    WindowFrame windowFrame;
    // While a window frame draws part of its target: every scissor stays
    // inside that part (target pixels: left, top, right, bottom).
    bool drawLimited = false;
    float drawLimit[4] = {};
    Texture* whiteTexture = nullptr;
    unsigned zeroInstanceBuffer = 0;
    unsigned residentVao = 0;

    uint32_t liveTextures = 0;
    // Meshes are destroyed on the vector renderer's worker threads too,
    // where no GL context is current: their buffers wait here for the
    // renderer's thread.
    std::atomic<uint32_t> liveMeshes{0};
    std::mutex orphanMutex;
    std::vector<unsigned> orphanBuffers;

    std::vector<Target> targets;
    std::vector<uint16_t> freeTargets;
    uint16_t passTarget = 0;
    unsigned postUniformBuffer = 0;
    std::vector<PostShader> postShaders;
    std::vector<uint16_t> freePostShaders;
    unsigned postSampler = 0;
    unsigned postVao = 0;
    std::vector<GpuBuffer> gpuBuffers;
    std::vector<uint16_t> freeGpuBuffers;
    std::vector<ComputeShader> computeShaders;
    std::vector<uint16_t> freeComputeShaders;
    double lastDiagnostics = -1.0;
    unsigned blurProgram = 0;
    unsigned blurSampler = 0;
    bool blurFailed = false;
    uint16_t blurScratch = 0xFFFF;

    // The glyph grid: quad corners, streamed cells and glyph records (the
    // latter read through a buffer texture), and its sampler.
    unsigned glyphVao = 0;
    unsigned glyphQuadBuffer = 0;
    unsigned glyphCellBuffer = 0;
    unsigned glyphInfoBuffer = 0;
    unsigned glyphInfoTexture = 0;
    uint32_t glyphCellBytes = 0;
    uint32_t glyphInfoBytes = 0;
    unsigned glyphSampler = 0;
    int glyphLocations[4] = {-1, -1, -1, -1}; // canvas size, viewport offset, atlas size, scroll
};

} // namespace zr
