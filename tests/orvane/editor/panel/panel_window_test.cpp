#include "editor/orv_cap.h"
#include "editor/orv_plate.h"
#include "editor/orvane_sprites.h"
#include "editor/orv_slider.h"
#include "editor/orvane_resources.h"
#include "editor/slot_factory.h"
#include "engine/orvane_dsp.h"
#include "engine/param_table.h"
#include "qk/memory/temp_buffer.h"
#include "window_app.h"
#include "zr/file/virtual_file_system.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/style_environment.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/editor_context.h"
#include "zra/widgets/param_binder.h"
#include "zra/widgets/sprite_table.h"
#include "vg/vg_context.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/render/layer_pool.h"
#include "zr/runtime/process_env.h"
#include "zra/widgets/svg_panel_builder.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

// The shipped panel document built into a window with the instrument's
// factory and a parameter binder on a real instance: the caps stand where
// the instance's values put them, and an XTest drag of a slider becomes a
// parameter edit in the instance. A failing test leaves its frame as a PNG.

namespace e2e {
namespace {

const char* const kSheet = "#root { background-color: #000000 }"
                           ".orv-plate { background-image: url(/resources/orvane/plate.png) }"
                           ".orv-plate-other { background-image: url(/resources/orvane/controls.png) }"
                           ".orv-controls { background-image: url(/resources/orvane/controls.png) }";

constexpr uint32_t kCapRedRgb = 0xA33F45;

// The plate's picture drawn straight into the window, without the layer the
// plate keeps it in: what the plate must show.
class DirectPlate : public zr::ZRWidget {
public:
    DirectPlate() { setPaintNoBackground(true); }
    std::string_view cssTypeName() const override { return "OrvPlate"; }
    void onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) override {
        const zr::BitmapFragment* fragment = getCSSBackgroundFragment();
        if (fragment == nullptr) return;
        const kvui::SpriteSheet* sheet = orvane_sprites::kTable.find(fragment->id);
        const float w = sheet != nullptr ? sheet->fullW : float(fragment->size.x);
        const float h = sheet != nullptr ? sheet->fullH : float(fragment->size.y);
        kvui::drawPart(list, &orvane_sprites::kTable, fragment, 0, 0, float(getRect().w), float(getRect().h), 0, 0, w,
                       h, 0xFFFFFFFFu);
    }
};

// Pixels of two pictures of one size that differ by more than `steps` in
// any channel; every pixel when the sizes differ.
long pixelsApart(const Screenshot& a, const Screenshot& b, int steps = 1) {
    if (a.width != b.width || a.height != b.height) return long(std::max(a.rgb.size(), b.rgb.size()));
    long n = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) n += nearColour(a.rgb[i], b.rgb[i], steps) ? 0 : 1;
    return n;
}
constexpr uint32_t kLit = 0xF0B030;

class PanelWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        savedEnvironment = zr::css::styleEnvironment();
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::css::StyleEnvironment hooks = savedEnvironment;
        zr::installStyleImageHooks(hooks);
        zr::css::setStyleEnvironment(hooks);
        setXftDpi(96);
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        registerOrvaneResources("/resources");
        entry.descriptor = &zra::pluginDescriptor;
        entry.createProcessor = []() -> zra::Processor* { return new orvane::OrvaneDSP; };
        ASSERT_TRUE(instance.init(entry));
        open(1000, 320, "ZRWidget\n\tid host\n\tlp\n\t\twidth 1000\n\t\theight 320\n", kSheet);
        if (HasFatalFailure()) return;
        settle();
        qk::TempBuffer file;
        ASSERT_TRUE(file.appendFile("/resources/orvane/orvane-render.svg"));
        svg = std::string(file.view());
        binder.init(&instance);
        zra::EditorContext ctx;
        ctx.instance = &instance;
        ctx.binder = &binder;
        user.instance = &instance;
        user.svgText = svg;
        // The slot outlines of the document carry the class the editor hides.
        zra::SvgPanelStyle style;
        style.hiddenClasses = "no-render";
        panel = zra::buildSvgPanel(ctx, qk::ImmutableString("/resources/orvane/orvane-render.svg"), style,
                                   &orvane::slotFactory, &user);
        ASSERT_NE(panel, nullptr);
        plate = new orvane::OrvPlate();
        plate->addCSSClass(zr::makeZRID("orv-plate"));
        zr::ZRWidget* host = widget("host");
        host->addChildRelative(plate, zr::WidgetZRel::Before, nullptr);
        host->addChildRelative(panel, zr::WidgetZRel::Before, nullptr);
        plate->setRect({0, 0, 1000, 320});
        panel->setRect({0, 0, 1000, 320});
        settle();
        auto* any = zr::typedCast<orvane::OrvSlider>(panel->slotWidget("volume"));
        ASSERT_NE(any, nullptr);
        for (int i = 0; i < 200 && any->getCSSBackgroundFragment() == nullptr; ++i) step(0.01);
        ASSERT_NE(any->getCSSBackgroundFragment(), nullptr);
        settle();
    }
    void TearDown() override {
        binder.shutdown();
        WindowApp::TearDown();
        instance.shutdown();
        zr::css::setStyleEnvironment(savedEnvironment);
        setXftDpi(0);
    }
    // A slot's design point in window pixels.
    qk::Vec2T<int> toWindow(double x, double y) const {
        const double s = panel->scale();
        const qk::RectT<int> r = panel->getRectInRoot();
        return {r.x + int(std::lround(x * s)), r.y + int(std::lround(y * s))};
    }
    // Where a slider's cap centre stands in the window for a value.
    qk::Vec2T<int> capCentre(const char* id) {
        auto* s = zr::typedCast<orvane::OrvSlider>(panel->slotWidget(id));
        const qk::RectT<float> cap = s->capBox();
        const qk::RectT<int> r = s->getRectInRoot();
        return {r.x + int(cap.x + cap.w / 2), r.y + int(cap.y + cap.h / 2)};
    }

    zr::css::StyleEnvironment savedEnvironment;
    zra::PluginEntry entry;
    zra::PluginInstance instance;
    zra::ParamBinder binder;
    orvane::SlotFactoryUser user;
    std::string svg;
    zra::SvgPanel* panel = nullptr;
    orvane::OrvPlate* plate = nullptr;
};

TEST_F(PanelWindowConcurrent, CapsStandWhereTheInstancesValuesPutThem) {
    // Filter range defaults to 0: its cap at the bottom of its travel
    // (design y 60 + 260 = 320); volume defaults to 1: at the top (502 + 40).
    // Within a pixel: slots are placed on whole pixels.
    const auto expectNear = [](qk::Vec2T<int> a, qk::Vec2T<int> b, const char* what) {
        EXPECT_LE(std::abs(a.x - b.x), 1) << what << " x " << a.x << " vs " << b.x;
        EXPECT_LE(std::abs(a.y - b.y), 1) << what << " y " << a.y << " vs " << b.y;
    };
    const qk::Vec2T<int> range = capCentre("filter-range");
    expectNear(range, toWindow(1885 + 30, 320), "range");
    expectNear(capCentre("volume"), toWindow(2400 + 30, 542), "volume");
    const Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(range.x, range.y), kCapRedRgb, 12))
        << std::hex << shot.at(range.x, range.y) << " " << saveLastFrame("range");
    // Voice 1 is on by default, voice 2 off; register 2 of 0..4 is chosen.
    const auto centre = [&](const char* id) {
        const qk::RectT<int> r = panel->slotWidget(id)->getRectInRoot();
        return shot.at(r.x + r.w / 2, r.y + r.h / 2);
    };
    EXPECT_TRUE(nearColour(centre("voice-1-on"), kLit, 10)) << std::hex << centre("voice-1-on") << " " << saveLastFrame("on");
    EXPECT_FALSE(nearColour(centre("voice-2-on"), kLit, 40)) << saveLastFrame("off");
    EXPECT_TRUE(nearColour(centre("reg-1-2"), kLit, 10)) << saveLastFrame("reg");
    EXPECT_FALSE(nearColour(centre("reg-1-1"), kLit, 40)) << saveLastFrame("reg-other");
    // Beside a slider's cap the plate shows, not the hidden slot outline.
    const qk::Vec2T<int> track = toWindow(1885 + 5, 100);
    EXPECT_FALSE(nearColour(shot.at(track.x, track.y), 0xFF00FF, 60)) << saveLastFrame("outline");
}

TEST_F(PanelWindowConcurrent, DraggingASliderEditsTheInstanceAndClickingACapSwitchesIt) {
    const qk::Vec2T<int> c = capCentre("filter-range");
    pointerTo(c.x, c.y);
    settle(2);
    button(1, true);
    settle(2);
    for (int i = 0; i < 6; ++i) {
        XTestFakeRelativeMotionEvent(static_cast<Display*>(xDisplay), 0, -10, CurrentTime);
        XSync(static_cast<Display*>(xDisplay), False);
        settle(1);
    }
    button(1, false);
    settle(2);
    binder.update();
    instance.flushPendingEdits();
    // Six moves of 10 pixels over a travel of 500 design pixels at the
    // panel's scale.
    const qk::DimensionConverter conv = panel->slotWidget("filter-range")->dimConv();
    const double travel = 500.0 * conv.dstDpi / conv.srcDpi;
    EXPECT_NEAR(instance.params.plainValue(orvane::kFilterRange), 60.0 / travel, 1e-6);
    step(1.0);
    const qk::RectT<int> on = panel->slotWidget("voice-2-on")->getRectInRoot();
    click(on.x + on.w / 2, on.y + on.h / 2);
    settle(2);
    binder.update();
    EXPECT_EQ(instance.params.plainValue(orvane::kVoice2On), 1.0f);
    const Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(on.x + on.w / 2, on.y + on.h / 2), kLit, 10)) << saveLastFrame("switched");
}

TEST_F(PanelWindowConcurrent, ThePlateIsDrawnFromItsPackedCellAtItsOffset) {
    // The plate's one cell was cut from (16, 4) of the 2652 x 804 picture;
    // left of it nothing is drawn, inside it the plate's face.
    const Screenshot shot = capture();
    const double sx = 1000.0 / 2652, sy = 320.0 / 804;
    const int y = int(400 * sy);
    EXPECT_TRUE(nearColour(shot.at(int(8 * sx), y), 0x000000, 4))
        << std::hex << shot.at(int(8 * sx), y) << " " << saveLastFrame("left-of-cell");
    EXPECT_TRUE(nearColour(shot.at(int(30 * sx), y), 0x3B3833, 6))
        << std::hex << shot.at(int(30 * sx), y) << " " << saveLastFrame("face");
    EXPECT_TRUE(nearColour(shot.at(int(20 * sx), y), 0x24221F, 10))
        << std::hex << shot.at(int(20 * sx), y) << " " << saveLastFrame("edge");
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// The plate keeps its picture in a layer of the window's pixels. After a
// change of size or of picture it must show what drawing the picture
// straight into the window shows, and a kept layer must never stand in for
// another look.
TEST_F(PanelWindowConcurrent, ThePlateShowsWhatItsPictureDrawnStraightShowsAfterEachResizeAndChangeOfPicture) {
    // Layers as the program has them, in the process's pool; its targets
    // go with the test's renderer.
    zr::ProcessEnv& env = zr::ProcessEnv::ms_processEnv;
    struct PoolEnd {
        vg::Context* ctx;
        zr::RendererI* renderer;
        ~PoolEnd() {
            zr::LayerPool::instance().setTargetOps(nullptr);
            ctx->config.layerAcquire = nullptr;
            zr::ProcessEnv::ms_processEnv.renderer = renderer;
        }
    } poolEnd{vgContext, env.renderer};
    env.renderer = renderer.get();
    vgContext->config.layerAcquire = &zr::LayerPool::acquireCallback;
    vgContext->config.renderTargetFlippedY = renderer->renderTargetTextureFlippedY();
    const uint32_t madeBefore = zr::LayerPool::instance().created();
    auto* direct = new DirectPlate();
    direct->addCSSClass(zr::makeZRID("orv-plate"));
    widget("host")->addChildRelative(direct, zr::WidgetZRel::Before, panel);
    direct->setRect(plate->getRect());
    direct->setVisibility(zr::Visibility::Gone);
    settle();
    const auto setPicture = [&](const char* cls) {
        for (zr::ZRWidget* w : {static_cast<zr::ZRWidget*>(plate), static_cast<zr::ZRWidget*>(direct)}) {
            w->removeCSSClass(zr::makeZRID("orv-plate"));
            w->removeCSSClass(zr::makeZRID("orv-plate-other"));
            w->addCSSClass(zr::makeZRID(cls));
        }
    };
    const auto setSize = [&](int w, int h) {
        plate->setRect({0, 0, w, h});
        direct->setRect({0, 0, w, h});
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"first", [] {}},
        {"smaller", [&] { setSize(800, 256); }},
        {"other-picture", [&] { setPicture("orv-plate-other"); }},
        {"other-picture-larger", [&] { setSize(1000, 320); }},
        {"first-again", [&] { setPicture("orv-plate"); }},
        {"first-smaller-again", [&] { setSize(800, 256); }},
    };
    Screenshot previous;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        for (int i = 0; i < 200 && (plate->getCSSBackgroundFragment() == nullptr ||
                                    direct->getCSSBackgroundFragment() == nullptr); ++i)
            this->step(0.01);
        settle();
        const Screenshot kept = capture();
        // Painted again unchanged, the plate shows its layer as it is.
        const uint32_t made = zr::LayerPool::instance().created();
        plate->invalidate();
        settle();
        EXPECT_EQ(zr::LayerPool::instance().created(), made) << "the kept layer is shown again";
        EXPECT_EQ(pixelsApart(capture(), kept), 0);
        plate->setVisibility(zr::Visibility::Gone);
        direct->setVisibility(zr::Visibility::Visible);
        settle();
        const Screenshot straight = capture();
        direct->setVisibility(zr::Visibility::Gone);
        plate->setVisibility(zr::Visibility::Visible);
        settle();
        const long apart = pixelsApart(kept, straight);
        std::string saved;
        if (apart != 0) {
            saved = saveLastFrame(std::string(step.name) + "-straight");
            kept.writePng(saved + ".kept.png");
        }
        EXPECT_EQ(apart, 0) << "of " << kept.rgb.size() << " pixels " << saved;
        EXPECT_GT(zr::LayerPool::instance().created(), madeBefore) << "the plate is kept in a layer";
        if (!previous.rgb.empty()) {
            EXPECT_GT(pixelsApart(previous, kept), 0) << "the step changes the picture";
        }
        previous = kept;
    }
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// Every control cell of the sprite picture in a row, drawn through a table
// at one size over the cells' untrimmed rectangles.
class CellRow : public zr::ZRWidget {
public:
    CellRow() { setPaintNoBackground(true); }
    std::string_view cssTypeName() const override { return "OrvPlate"; }
    void onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) override {
        const zr::BitmapFragment* fragment = getCSSBackgroundFragment();
        if (fragment == nullptr) return;
        float x = shift, y = shift, rowHeight = 0;
        for (int i = first; i < end; ++i) {
            const kvui::SpriteSheet::Rect& r = orvane_sprites::s0_src[i];
            const float w = float(r.w) * factor, h = float(r.h) * factor;
            if (x + w > float(getRect().w)) {
                x = shift;
                y += rowHeight + 3;
                rowHeight = 0;
            }
            kvui::drawPart(list, table, fragment, x, y, w, h, float(r.x), float(r.y), float(r.w), float(r.h),
                           0xFFFFFFFFu);
            x += w + 3;
            rowHeight = std::max(rowHeight, h);
        }
    }
    const kvui::SpriteTable* table = &orvane_sprites::kTable;
    float factor = 1, shift = 0;
    int first = 0, end = 0;
};

// The cells as first packed: each one's whole rectangle at its packed place.
struct WholeCells {
    WholeCells() {
        for (int s = 0; s < 2; ++s)
            sheets[s] = orvane_sprites::kSheets[s];
        for (int i = 0; i < 24; ++i) {
            const kvui::SpriteSheet::Cell& c = orvane_sprites::s0_cells[i];
            const kvui::SpriteSheet::Rect& r = orvane_sprites::s0_src[i];
            cells[i] = {uint16_t(c.px - c.ox), uint16_t(c.py - c.oy), uint16_t(r.w), uint16_t(r.h), 0, 0};
        }
        for (kvui::SpriteSheet& sheet : sheets)
            if (sheet.cells == orvane_sprites::s0_cells) sheet.cells = cells;
    }
    kvui::SpriteSheet sheets[2];
    kvui::SpriteSheet::Cell cells[24];
    kvui::SpriteTable table{sheets, 2};
};

// The caps and buttons are packed without their clear margins. Drawn from
// their kept parts they must show what their whole cells show, at the
// sizes the panel draws them at either scale and off the pixel grid: the
// kept part holds every texel the filtering reaches. Only the filter's
// weights may round apart along an edge, by two steps at most, since the
// smaller quad interpolates its texture positions from other corners.
TEST_F(PanelWindowConcurrent, ControlCellsDrawnFromTheirKeptPartsShowWhatTheirWholeCellsShow) {
    constexpr int kSteps = 2;
    const WholeCells whole;
    auto* row = new CellRow();
    row->addCSSClass(zr::makeZRID("orv-controls"));
    widget("host")->addChildRelative(row, zr::WidgetZRel::Before, nullptr);
    row->setRect({0, 0, 1000, 320});
    plate->setVisibility(zr::Visibility::Gone);
    panel->setVisibility(zr::Visibility::Gone);
    for (int i = 0; i < 200 && row->getCSSBackgroundFragment() == nullptr; ++i)
        step(0.01);
    // Each picture drawn afresh over a window shown without the row.
    const auto drawnThrough = [&](const kvui::SpriteTable* table) {
        row->table = table;
        row->setVisibility(zr::Visibility::Visible);
        settle();
        const Screenshot shot = capture();
        row->setVisibility(zr::Visibility::Gone);
        settle();
        return shot;
    };
    struct Pass {
        float factor, shift;
        int first, end;
    };
    // Cells 0 to 11 are the caps and buttons; 0.31 and 0.62 are a slider
    // cap's size at scale 1 and 2.
    const Pass passes[] = {
        {0.31f, 0, 0, 12}, {0.47f, 0.37f, 0, 12}, {0.62f, 0.5f, 0, 6}, {0.62f, 0.25f, 6, 12}};
    for (const Pass& pass : passes) {
        SCOPED_TRACE(testing::Message() << pass.factor << " from " << pass.first);
        row->factor = pass.factor;
        row->shift = pass.shift;
        row->first = pass.first;
        row->end = pass.end;
        const Screenshot wholeShot = drawnThrough(&whole.table);
        const Screenshot kept = drawnThrough(&orvane_sprites::kTable);
        const long lit =
            std::count_if(kept.rgb.begin(), kept.rgb.end(), [](uint32_t c) { return !nearColour(c, 0, 8); });
        EXPECT_GT(lit, 1000) << "the cells are drawn";
        const long apart = pixelsApart(kept, wholeShot, kSteps);
        std::string saved;
        if (apart != 0) {
            saved =
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".kept.png");
            kept.writePng(saved);
            wholeShot.writePng(saved + ".whole.png");
        }
        EXPECT_EQ(apart, 0) << saved;
    }
}

} // namespace
} // namespace e2e
