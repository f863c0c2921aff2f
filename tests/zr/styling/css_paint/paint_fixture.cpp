/*
 * Turns recorded draw lists into pictures on the CPU, so that paint tests can read single pixels.
 * A test records into the list, render replays it into a captured frame, and rasteriseColor blends
 * the frame's triangles into premultiplied floats. The functions types, payload and count walk the
 * raw command buffer instead. The manager works on the context, so SetUp creates the context first
 * and TearDown destroys it last.
 */
#include "paint_fixture.h"

#include "vg/command_list.h"
#include "vg/command_list_replay.h"
#include "vg/vg_context.h"
#include "zr/runtime/zr_system.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace csspainttest {

// Divides the colour by alpha before rounding: a stored red of 0.25 at alpha 0.5 becomes 0.5,
// which gives byte 128. Coordinates are not checked.
qk::Color Picture::color(int x, int y) const {
    const float* p = &rgba[4 * (size_t(y) * width + x)];
    const float a = p[3];
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    // An empty pixel has no colour to recover, and dividing by its alpha would fail.
    if (a <= 0) return qk::Color(0u);
    return qk::Color(byte(p[0] / a), byte(p[1] / a), byte(p[2] / a), byte(a));
}

// Cairo's ARGB32 is premultiplied too, so the channels are stored without dividing by alpha.
std::string Picture::save(const std::string& name) const {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo chooses the row length, which may exceed 4 * width.
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float* p = &rgba[4 * (size_t(y) * width + x)];
            auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
            const uint32_t word = byte(p[3]) << 24 | byte(p[0]) << 16 | byte(p[1]) << 8 | byte(p[2]);
            std::memcpy(data + y * stride + 4 * x, &word, 4);
        }
    // Cairo must be told that the pixels were written behind its back before it reads them.
    cairo_surface_mark_dirty(surface);
    const std::string path = name + ".png";
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

namespace {

// The colour of a multi-stop gradient at a point, straight RGBA.
void multiStopColor(const vg::Gradient& g, float x, float y, float out[4]) {
    // Only the transformed y matters, as the gradient runs along that axis.
    const float ty = g.matrix[1] * x + g.matrix[4] * y + g.matrix[7];
    // With extent[0] 10 and feather 40, a ty of 30 gives t = 0.5.
    float t = (ty - g.extent[0]) / g.feather;
    // A t of 1.25 wraps to 0.25 when repeating and otherwise stays at 1.
    t = g.repeat ? t - std::floor(t) : std::clamp(t, 0.0f, 1.0f);
    // The caller passes only gradients with at least one stop, which keeps n - 1 a valid index.
    const int n = std::min<int>(g.stopCount, 8);
    // The last colour stands unless a segment below reaches t.
    const float* c = g.stopColors[n - 1];
    if (t <= g.stopOffsets[0]) {
        c = g.stopColors[0];
    } else {
        for (int i = 0; i + 1 < n; ++i) {
            const float o0 = g.stopOffsets[i], o1 = g.stopOffsets[i + 1];
            if (o1 < t) continue;
            // Stops at nearly the same offset make a hard edge: the later colour is taken, as the
            // gap is too small to divide by.
            if (o1 - o0 <= 1e-5f) {
                c = g.stopColors[i + 1];
                break;
            }
            // Between stops at 0.2 and 0.6, a t of 0.3 gives k = 0.25.
            const float k = (t - o0) / (o1 - o0);
            for (int ch = 0; ch < 4; ++ch)
                out[ch] = g.stopColors[i][ch] + (g.stopColors[i + 1][ch] - g.stopColors[i][ch]) * k;
            return;
        }
    }
    std::copy(c, c + 4, out);
}

} // namespace

Picture rasteriseColor(const vgtest::CapturedFrame& frame) {
    constexpr int kSub = 4;
    Picture out;
    out.width = frame.width, out.height = frame.height;
    const int w = frame.width, h = frame.height;
    std::vector<float> samples(size_t(w) * h * kSub * kSub * 4, 0.0f);
    // Twice the signed area of the triangle a, b, p; the sign tells on which side of the edge p
    // lies.
    auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    // Commands are blended in recorded order, so later ones cover earlier ones.
    for (const vg::DrawCommand& cmd : frame.commands) {
        // Solid paint is the atlas's white texel under vertex colours;
        // multi-stop gradients are evaluated as the GL renderer's shader does.
        const vg::Gradient* gradient = nullptr;
        if (cmd.type == vg::DrawCommand::Type::ColorGradient && cmd.handle < frame.gradients.size() &&
            frame.gradients[cmd.handle].stopCount > 0)
            gradient = &frame.gradients[cmd.handle];
        else if (cmd.type != vg::DrawCommand::Type::Textured && cmd.type != vg::DrawCommand::Type::TexturedDashed)
            continue;
        const vgtest::CapturedVertexBuffer& vb = frame.vertexBuffers[cmd.vertexBufferIndex];
        for (uint32_t i = 0; i + 2 < cmd.numIndices; i += 3) {
            float x[3], y[3], c[3][4];
            bool solid = true;
            for (int k = 0; k < 3; ++k) {
                const uint32_t v = cmd.firstVertex + frame.indices[cmd.firstIndex + i + k];
                const uint32_t v0 = cmd.firstVertex + frame.indices[cmd.firstIndex + i];
                x[k] = vb.positions[2 * v];
                y[k] = vb.positions[2 * v + 1];
                // A triangle is solid when its three corners share one texture coordinate; others
                // sample an image and are skipped unless a gradient paints them.
                solid &= vb.uvs[2 * v] == vb.uvs[2 * v0] && vb.uvs[2 * v + 1] == vb.uvs[2 * v0 + 1];
                qk::Color(vb.colors[v]).toFloat4(c[k]);
            }
            if (!solid && !gradient) continue;
            const float area = edge(x[0], y[0], x[1], y[1], x[2], y[2]);
            if (area == 0.0f) continue;
            // The bounding box in sample units, clipped to the frame so that the loops stay inside
            // the sample array.
            const int sx0 = std::max(0, int(std::floor(std::min({x[0], x[1], x[2]}) * kSub)));
            const int sy0 = std::max(0, int(std::floor(std::min({y[0], y[1], y[2]}) * kSub)));
            const int sx1 = std::min(w * kSub - 1, int(std::ceil(std::max({x[0], x[1], x[2]}) * kSub)));
            const int sy1 = std::min(h * kSub - 1, int(std::ceil(std::max({y[0], y[1], y[2]}) * kSub)));
            for (int sy = sy0; sy <= sy1; ++sy)
                for (int sx = sx0; sx <= sx1; ++sx) {
                    // Samples are taken at their centres: sx 5 lies at 1.375 pixels.
                    const float px = (sx + 0.5f) / kSub, py = (sy + 0.5f) / kSub;
                    // Dividing by the signed area makes the weights positive inside for either
                    // winding.
                    const float w0 = edge(x[1], y[1], x[2], y[2], px, py) / area;
                    const float w1 = edge(x[2], y[2], x[0], y[0], px, py) / area;
                    const float w2 = 1.0f - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0 || (w0 == 0 && w1 == 0)) continue;
                    float src[4];
                    for (int ch = 0; ch < 4; ++ch)
                        src[ch] = w0 * c[0][ch] + w1 * c[1][ch] + w2 * c[2][ch];
                    if (gradient) {
                        float paint[4];
                        multiStopColor(*gradient, px, py, paint);
                        for (int ch = 0; ch < 3; ++ch)
                            src[ch] = paint[ch];
                        // The vertex alpha is kept as a factor, while the vertex colour gives way
                        // to the gradient's.
                        src[3] *= paint[3];
                    }
                    float* s = &samples[4 * (size_t(sy) * w * kSub + sx)];
                    const float a = src[3] * cmd.globalAlpha;
                    // The source is straight and the stored sample premultiplied, so only the
                    // source is scaled by a. Red at half alpha over opaque white gives 1, 0.5,
                    // 0.5.
                    for (int ch = 0; ch < 3; ++ch)
                        s[ch] = src[ch] * a + s[ch] * (1 - a);
                    s[3] = a + s[3] * (1 - a);
                }
        }
    }
    out.rgba.assign(size_t(w) * h * 4, 0.0f);
    // Each pixel is the mean of its 16 samples, so an opaque fill covering 8 of them leaves alpha
    // 0.5.
    for (int y = 0; y < h * kSub; ++y)
        for (int x = 0; x < w * kSub; ++x)
            for (int ch = 0; ch < 4; ++ch)
                out.rgba[4 * (size_t(y / kSub) * w + x / kSub) + ch] +=
                    samples[4 * (size_t(y) * w * kSub + x) + ch] / (kSub * kSub);
    return out;
}

void PaintTest::SetUp() {
    // Room for the composite textures the blending tests create.
    vg::ContextConfig config;
    config.maxImages = 64;
    context = std::make_unique<vgtest::ContextFixture>(&config);
    zr::ZRSystem::ms_currentVgContext = context->ctx;
    manager = std::make_unique<zr::DrawListManager>();
    manager->initialize(context->ctx);
    handle = manager->alloc(2);
}

void PaintTest::TearDown() {
    // Without a rendered picture the width is still 0 and there is nothing to save.
    if (HasFailure() && last.width > 0) {
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        // Names of parameterised tests contain slashes, which would be read as directories in the
        // path.
        std::replace(name.begin(), name.end(), '/', '_');
        std::printf("picture saved as %s\n", last.save(name).c_str());
    }
    manager->freeAll();
    manager->finalize();
    // Cleared before the context goes, so that the global never points at a destroyed one.
    zr::ZRSystem::ms_currentVgContext = nullptr;
    context.reset();
}

std::vector<uint32_t> PaintTest::types() {
    std::vector<uint32_t> out;
    const vg::CommandList* cl = vg::getCommandList(context->ctx, list().commandList);
    // A record is a 16-byte header, with the type at 0 and the payload size at 4, then the
    // payload. A payload of 24 bytes puts the next record 40 bytes on.
    for (uint32_t p = 0; p < cl->commandBufferPos; p += 16 + vg::getAt<uint32_t>(cl->commandBuffer + p, 4))
        out.push_back(vg::getAt<uint32_t>(cl->commandBuffer + p, 0));
    return out;
}

// Sizes vary, so the records before index have to be stepped over one by one. The index must be
// below the number of recorded commands; the result points into the list's own buffer.
const uint8_t* PaintTest::payload(uint32_t index) {
    const vg::CommandList* cl = vg::getCommandList(context->ctx, list().commandList);
    uint32_t p = 0;
    for (uint32_t i = 0; i < index; ++i)
        p += 16 + vg::getAt<uint32_t>(cl->commandBuffer + p, 4);
    return cl->commandBuffer + p + 16;
}

uint32_t PaintTest::count(vg::CommandType type) {
    const std::vector<uint32_t> all = types();
    return uint32_t(std::count(all.begin(), all.end(), uint32_t(type)));
}

Picture PaintTest::render(int width, int height) {
    context->begin(uint16_t(width), uint16_t(height));
    vg::submitCommandList(context->ctx, list().commandList);
    // Kept as a member so that TearDown can save it if the test fails; a later render replaces it.
    last = rasteriseColor(context->end());
    return last;
}

} // namespace csspainttest
