/*
 * Runs vector drawing through the GL renderer without a window and hands the pixels back for tests
 * to compare or save. SetUp opens the device, then the renderer, context and target, each built on
 * the one before. draw paints one frame into that target and returns it through read. Replayed
 * layers get their targets from acquireLayer, which records them for TearDown to destroy.
 */
#include "gl_fixture.h"

#include "zr/platform/gl_device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <png.h>

namespace gltest {

int maxDifference(const Picture& a, const Picture& b) {
    int worst = 0;
    for (size_t i = 0; i < std::min(a.rgba.size(), b.rgba.size()); ++i)
        worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    // Buffers of unequal length count as the worst difference, so a 4 x 4 picture (64 bytes)
    // against a 4 x 5 one (80 bytes) gives 255 even where the shared bytes agree.
    return a.rgba.size() == b.rgba.size() ? worst : 255;
}

std::string savePicture(const Picture& picture, const std::string& suffix) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name =
        info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "picture";
    // Names of parameterised tests contain slashes, which fopen would take as directories.
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string path = name + suffix + ".png";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop pngInfo = png_create_info_struct(png);
    // libpng reports an error by jumping back here with a non-zero value, which skips the writing
    // but still reaches the cleanup below.
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, pngInfo, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, pngInfo);
        for (int y = 0; y < picture.height; ++y)
            png_write_row(png, const_cast<png_bytep>(picture.at(0, y)));
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &pngInfo);
    std::fclose(file);
    return path;
}

void GLFixture::SetUp() {
    // Mesa's surfaceless platform and its software rasteriser: no X server
    // and no GPU needed.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    // The final 0 keeps a value already set in the environment, so a run can choose another
    // platform or driver. Both must be set before the device is opened.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    std::string error;
    std::unique_ptr<zr::GLDevice> device = zr::GLDevice::open(&error);
    // The skip returns from SetUp with renderer still null, which is how TearDown knows there is
    // nothing to release.
    if (device == nullptr) GTEST_SKIP() << "no EGL device: " << error;
    renderer = std::make_unique<zr::RendererGL>(std::move(device), true);
    ASSERT_TRUE(renderer->ready());
    vg::ContextConfig config;
    config.layerAcquire = &GLFixture::acquireLayer;
    config.layerAcquireUser = this;
    ctx = openContext(*renderer, allocator, &config);
    zr::RenderTargetSpec spec;
    spec.width = spec.height = kSize;
    spec.stencil = true;
    target = renderer->createRenderTarget(spec);
    ASSERT_NE(target, zr::RendererGL::kInvalid);
}

void GLFixture::TearDown() {
    if (renderer == nullptr) return;
    renderer->destroyRenderTarget(target);
    for (uint16_t t : layerTargets)
        renderer->destroyRenderTarget(t);
    // The context goes before the renderer because it returns its images through the renderer's
    // backend table.
    closeContext(*renderer, ctx);
    renderer.reset();
}

vg::Context* openContext(zr::RendererGL& renderer, vgu::DefaultAllocator& allocator,
                         const vg::ContextConfig* config) {
    vg::Context* ctx = vg::createContext(&allocator, config);
    renderer.attach(ctx);
    const vg::Backend table = renderer.vgBackend();
    vg::setBackend(ctx, &table);
    // Begins the first frame; draw calls this again after its pass, so a frame is open whenever a
    // test creates images or paints.
    vg::frame(ctx);
    return ctx;
}

void closeContext(zr::RendererGL& renderer, vg::Context* ctx) {
    // Targets a test left behind must not reach into a destroyed context;
    // the context still hands its own images back through the table.
    renderer.attach(nullptr);
    vg::destroyContext(ctx);
}

bool GLFixture::acquireLayer(void* user, uint16_t width, uint16_t height, uint32_t flags, uint64_t,
                             uint16_t* target, uint16_t* image, bool* reused) {
    auto* self = static_cast<GLFixture*>(user);
    zr::RenderTargetSpec spec;
    spec.width = width;
    spec.height = height;
    // Layers get a stencil only when this flag bit is set, while the fixture's own target has one
    // in every case.
    spec.stencil = (flags & 4u) != 0;
    const uint16_t handle = self->renderer->createRenderTarget(spec);
    if (handle == zr::RendererGL::kInvalid) return false;
    // Recorded because nothing is reused: each call adds a target that lives until TearDown, and
    // tests can count layers by this list's size.
    self->layerTargets.push_back(handle);
    *target = handle;
    *image = self->renderer->getRenderTargetTexture(handle);
    *reused = false;
    return true;
}

Picture GLFixture::read(uint16_t handle) {
    Picture picture;
    const qk::Vec2T<int> size = renderer->getRenderTargetSize(handle);
    picture.width = size.x;
    picture.height = size.y;
    renderer->readRenderTarget(handle, picture.rgba);
    return picture;
}

Picture GLFixture::draw(const std::function<void(vg::Context*)>& paint, uint32_t clearColor) {
    renderer->beginTargetPass(target, clearColor, true);
    vg::beginViewport(ctx, kSize, kSize, 1.0f);
    paint(ctx);
    // The viewport must end inside the target pass, and the read-back waits until the pass is
    // closed.
    vg::endViewport(ctx);
    renderer->endTargetPass();
    vg::frame(ctx);
    return read(target);
}

} // namespace gltest
