// An SVG panel widget painted by the GL renderer against cairo's rendering
// of the same parsed shapes.
#include "gl_fixture.h"
#include "gl_viewport_scene.h"
#include "support/temp_path.h"

#include "support/fake_backend.h"
#include "zr/controls/zr_svg_widget.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/image/svg_rasterizer.h"
#include "zr/runtime/process_env.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace gltest {
namespace {

// Equal to the width and height in the SVG below, so the widget and cairo both draw at scale 1 and
// pixels can be compared one to one.
constexpr int kPanel = 64;

// Opaque throughout, so the two pictures compare without blending rules.
const char* const kPanelSvg =
    R"~(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64">)~"
    R"~(<linearGradient id="fade" x1="0" y1="0" x2="1" y2="0">)~"
    R"~(<stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient>)~"
    R"~(<rect width="64" height="64" fill="#ffffff"/>)~"
    R"~(<rect x="4" y="4" width="56" height="14" fill="url(#fade)"/>)~"
    R"~(<circle cx="20" cy="40" r="12" fill="#20c040" stroke="#000000" stroke-width="2"/>)~"
    R"~(<path d="M40 26 L60 26 L60 58 L40 58 Z M46 32 L54 32 L54 52 L46 52 Z" fill="#e0a000" fill-rule="evenodd"/>)~"
    R"~(<g class="page-2"><rect x="0" y="0" width="64" height="64" fill="#ff00ff"/></g>)~"
    R"~(</svg>)~";

// Puts the fixture's renderer and a fake backend into the process environment, so the widget
// paints as it would in a running program. Both are borrowed pointers and must be taken out again
// before the fixture goes away.
class GLSvgPanel : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be tested for here before the renderer is used.
        if (IsSkipped() || HasFatalFailure()) return;
        zr::ProcessEnv::ms_processEnv.backend = &backend;
        zr::ProcessEnv::ms_processEnv.renderer = renderer.get();
        context = zr::ZRSystem::createContext(nullptr);
        ASSERT_NE(context, nullptr);
        zr::ZRSystem::setCurrentContext(context);
        // The file system is a process-wide singleton that outlives each test, so it is
        // initialised by the first test that finds it empty.
        if (zr::VirtualFileSystem::instance().getFileSystems().empty()) zr::VirtualFileSystem::instance().initialize();
        scene = std::make_unique<ViewportScene>(ctx);
        path = zr::test::tempPath("gl_svg_panel.svg");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a widget loads it.
        std::ofstream(path) << kPanelSvg;
    }
    // Runs even when SetUp stopped early, hence the null check on the context. The scene is reset
    // by hand because its member destructor would run after GLFixture::TearDown, and the context
    // is destroyed while the renderer and backend are still registered.
    void TearDown() override {
        scene.reset();
        if (context != nullptr) {
            zr::ZRSystem::destroyContext(context);
            zr::ZRSystem::setCurrentContext(nullptr);
        }
        zr::ProcessEnv::ms_processEnv.renderer = nullptr;
        zr::ProcessEnv::ms_processEnv.backend = nullptr;
        std::remove(path.c_str());
        GLFixture::TearDown();
    }
    // The widget painted into a viewport's list and read back.
    Picture paint(zr::ZRSVGWidget& widget) {
        zr::DrawList* list = scene->lists.list(scene->viewport.drawList);
        // Tests paint several times into the same list, so what the last paint left must go first.
        list->reset();
        scene->viewport.clearColor = qk::Color(0xFF000000u);
        zr::PaintProps props;
        widget.onPaint(list, props, {0, 0, kPanel, kPanel});
        zr::BitmapData bitmap;
        Picture picture;
        // On a failed read the picture goes back with no pixels, so callers should check rgba
        // before using at().
        if (!renderer->readPixels(&scene->viewport, bitmap)) return picture;
        picture.width = bitmap.width;
        picture.height = bitmap.height;
        picture.rgba.assign(bitmap.pixels, bitmap.pixels + size_t(bitmap.width) * bitmap.height * 4);
        return picture;
    }
    // cairo's picture of the widget's parsed document, less the shapes of
    // one class when given.
    Picture cairoReference(const zr::ZRSVGWidget& widget, const std::string& hiddenClass = "") {
        // A copy, so erasing shapes leaves the widget's own document whole. The widget must have
        // loaded a document before this is called.
        zr::svg::Document shown = *widget.getDocument();
        if (!hiddenClass.empty())
            std::erase_if(shown.shapes, [&](const zr::svg::Shape& s) { return s.classes.find(hiddenClass) != std::string::npos; });
        Picture picture;
        picture.width = picture.height = kPanel;
        picture.rgba.resize(size_t(kPanel) * kPanel * 4);
        EXPECT_TRUE(zr::svg::rasterize(shown, 0, 0, 1, picture.rgba.data(), kPanel, kPanel, kPanel * 4));
        return picture;
    }
    // Edges are antialiased differently (the renderer's fringe reaches half
    // a pixel further), so only pixels away from every edge of the
    // reference count; there shapes, colours and the gradient must agree.
    static bool interior(const Picture& p, int x, int y) {
        // Border pixels are left out because the loop below reads all eight neighbours.
        if (x == 0 || y == 0 || x == p.width - 1 || y == p.height - 1) return false;
        // Must stay above the gradient's own slope: 255 levels over 56 pixels is about 4.6 a
        // pixel, so the fade counts as interior while shape outlines do not.
        constexpr int kEdgeStep = 24;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                for (int c = 0; c < 3; ++c)
                    if (std::abs(int(p.at(x + dx, y + dy)[c]) - int(p.at(x, y)[c])) > kEdgeStep) return false;
        return true;
    }
    void expectClose(const Picture& got, const Picture& expected) {
        // A failed ASSERT leaves this function but not the calling test, which carries on with its
        // next statement.
        ASSERT_EQ(got.width, expected.width);
        ASSERT_EQ(got.height, expected.height);
        constexpr int kTolerance = 6;
        int worst = 0, compared = 0;
        for (int y = 0; y < got.height; ++y)
            for (int x = 0; x < got.width; ++x) {
                if (!interior(expected, x, y)) continue;
                ++compared;
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(got.at(x, y)[c]) - int(expected.at(x, y)[c])));
            }
        // Guards against passing with hardly anything compared: of 4096 pixels, more than 2048
        // must be interior.
        EXPECT_GT(compared, got.width * got.height / 2);
        EXPECT_LE(worst, kTolerance) << "saved " << savePicture(got, ".gl") << " and "
                                     << savePicture(expected, ".cairo");
    }

    zr::test::FakeBackend backend;
    zr::Context* context = nullptr;
    std::unique_ptr<ViewportScene> scene;
    std::string path;
};

// The magenta rectangle is drawn last and covers the whole panel, so a page that failed to hide
// would show in every compared pixel. Without cacheAsBitmap the widget must not have taken a
// render target.
TEST_F(GLSvgPanel, DirectPaintMatchesCairoWithHiddenPage) {
    zr::ZRSVGWidget widget;
    widget.setImageFilePath(qk::ImmutableString(path));
    ASSERT_NE(widget.getDocument(), nullptr);
    zr::ZRSVGWidget::Params params;
    params.hiddenClasses = "page-2";
    widget.setParams(params);
    expectClose(paint(widget), cairoReference(widget, "page-2"));
    EXPECT_EQ(widget.getRenderTarget(), zr::ZRWidget::kNoHandle);
}

TEST_F(GLSvgPanel, CachedBitmapMatchesCairoAndFollowsPageChanges) {
    zr::ZRSVGWidget widget;
    widget.setImageFilePath(qk::ImmutableString(path));
    ASSERT_NE(widget.getDocument(), nullptr);
    zr::ZRSVGWidget::Params params;
    params.cacheAsBitmap = true;
    widget.setParams(params);
    // Every page shown: the magenta page covers the panel.
    Picture got = paint(widget);
    // Looked up after the paint, which is when the bitmap has to exist.
    ASSERT_NE(widget.getRenderTarget(), zr::ZRWidget::kNoHandle);
    EXPECT_EQ(widget.getRenderTargetSize(), (qk::Vec2T<int>{kPanel, kPanel}));
    // Stops the test before at() reads from an empty picture.
    ASSERT_FALSE(got.rgba.empty());
    EXPECT_EQ(got.at(32, 32)[0], 255);
    EXPECT_EQ(got.at(32, 32)[1], 0);
    // The reference is plain magenta here, so every pixel but the border is compared: 62 x 62, or
    // 3844.
    expectClose(got, cairoReference(widget));
    // Hiding the page re-renders the bitmap: none of the old page remains.
    params.hiddenClasses = "page-2";
    widget.setParams(params);
    expectClose(paint(widget), cairoReference(widget, "page-2"));
    // Everything hidden: nothing is painted and the bitmap is let go.
    params.hiddenClasses = "page-2 never";
    widget.setParams(params);
    widget.clear();
    // The picture is dropped; the paint is there for its effect on the render target handle
    // checked next.
    paint(widget);
    EXPECT_EQ(widget.getRenderTarget(), zr::ZRWidget::kNoHandle);
}

} // namespace
} // namespace gltest
