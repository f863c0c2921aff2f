#pragma once

#include "editor/orv_root.h"
#include "editor/orv_slider.h"
#include "plugin_app_setup.h"
#include "support/scoped_config_home.h"
#include "vg/vg_context.h"
#include "window_app.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/style_environment.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/presets/preset_field.h"
#include "zra/widgets/param_keywords.h"
#include "zra/widgets/svg_panel.h"
#include "zra/widgets/zoom_panel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

// Xlib's macros (None, Bool) break headers after them: include this one last.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

// The instrument's whole editor, opened by its application object in a real
// window on the tests' Xvfb with a real instance and no JACK server, at
// screen scale 1, at scale 2 (Xft.dpi 192) or zoomed 2x.

namespace e2e {

struct Mode {
    int scale;
    double zoom;
    const char* name;
};

template <class T>
T* findFirst(zr::ZRWidget* w) {
    if (w == nullptr) return nullptr;
    if (T* t = zr::typedCast<T>(w)) return t;
    for (zr::ZRWidget* c = w->getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (T* t = findFirst<T>(c)) return t;
    return nullptr;
}

class EditorWindowConcurrent : public WindowApp, public ::testing::WithParamInterface<Mode> {
protected:
    // The standalone host saves its settings files at shut-down.
    zr::test::ScopedConfigHome configHome;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(zra::test::preparePluginApp());
        savedEnvironment = zr::css::styleEnvironment();
        // Fonts, glyphs and the shared atlas as the program's start-up sets
        // them up; the application object adds the instrument's face.
        if (!zr::FontManager::instance().initialized) {
            zr::FontManager::instance().initialize();
            startedFonts = true;
        }
        zr::installFontGlyphBaker();
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The process start-up's image hooks, which the harness leaves out:
        // the plate and the controls are CSS pictures.
        zr::css::StyleEnvironment hooks = savedEnvironment;
        zr::installStyleImageHooks(hooks);
        zr::css::setStyleEnvironment(hooks);
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        app = zr::typedCast<zra::PluginApp>(context->app);
        ASSERT_NE(app, nullptr);
        scale = GetParam().scale;
        setXftDpi(96 * scale);
        open(620 * scale, windowHeight * scale, "", "#root { background-color: #202020 }");
        if (HasFatalFailure()) return;
        // The drawing context exists once the window is open; small pictures
        // (icons, glyphs) go into its atlas.
        zr::ProcessEnv::ms_processEnv.textureAtlas = vgContext->atlas;
        installDriver();
        app->onInitialize();
        instance = app->getInstance();
        ASSERT_NE(instance, nullptr);
        root = zr::typedCast<orvane::OrvRoot>(app->getContent());
        ASSERT_NE(root, nullptr) << "the content is the instrument's root";
        panel = findFirst<zra::SvgPanel>(root);
        zoom = findFirst<kvui::ZoomPanel>(root);
        field = findFirst<zra::PresetField>(root);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(zoom, nullptr);
        ASSERT_NE(field, nullptr);
        ASSERT_NE(root->cpuMeter, nullptr);
        settle();
        ASSERT_FLOAT_EQ(viewport->dpiScale, float(scale));
        waitForPictures();
        if (GetParam().zoom > 1) {
            bool adjusted = false;
            zoom->onZoom({GetParam().zoom, GetParam().zoom}, {0, 0}, false, adjusted);
            settle();
            waitForPictures();
        }
        drainEdits();
    }
    // Without one, the audio device uses the JACK driver: no server runs.
    virtual void installDriver() {}
    // A frame only asks for the devices' round, which the device thread
    // runs in its own time: the test looks once it has.
    int frame() override {
        const int wait = WindowApp::frame();
        for (int i = 0; app != nullptr && i < 1000 && !app->devicesIdle(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return wait;
    }
    void TearDown() override {
        if (app != nullptr && app->getInstance() != nullptr) app->onShutdown();
        WindowApp::TearDown();
        setXftDpi(0);
        zr::ProcessEnv::ms_processEnv.resourcesLoaded = false;
        zr::css::setStyleEnvironment(savedEnvironment);
        zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
        if (startedFonts) zr::FontManager::instance().finalize();
    }
    // The sliders' sprite picture loads in the background.
    void waitForPictures() {
        auto* any = slider("tune-1");
        ASSERT_NE(any, nullptr);
        for (int i = 0; i < 300 && any->getCSSBackgroundFragment() == nullptr; ++i) step(0.01);
        ASSERT_NE(any->getCSSBackgroundFragment(), nullptr);
        settle();
    }
    orvane::OrvSlider* slider(const char* id) const { return zr::typedCast<orvane::OrvSlider>(panel->slotWidget(id)); }
    unsigned paramIndex(const char* keyword) const {
        const zra::PluginDescriptor& d = *instance->descriptor;
        return unsigned(zra::paramIndexFromId(d, zra::paramIdFromKeyword(d, keyword)));
    }
    std::vector<zra::EditEvent> drainEdits() {
        std::vector<zra::EditEvent> out;
        zra::EditEvent e;
        while (instance->popEdit(e)) out.push_back(e);
        return out;
    }
    qk::Vec2T<int> centreOf(const zr::ZRWidget* w) const {
        const qk::RectT<int> r = w->getRectInRoot();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    qk::Vec2T<int> capCentre(const char* id) const {
        orvane::OrvSlider* s = slider(id);
        const qk::RectT<float> cap = s->capBox();
        const qk::RectT<int> r = s->getRectInRoot();
        return {r.x + int(cap.x + cap.w / 2), r.y + int(cap.y + cap.h / 2)};
    }
    // Whether any pixel of the widget's rectangle is near the colour.
    bool shows(const Screenshot& shot, const zr::ZRWidget* w, uint32_t colour, int tolerance) const {
        const qk::RectT<int> r = w->getRectInRoot();
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                if (nearColour(shot.at(x, y), colour, tolerance)) return true;
        return false;
    }
    void clickAt(qk::Vec2T<int> p) { clickSettled(p.x, p.y); }
    void dragCap(const char* id, int dy, int times) {
        const qk::Vec2T<int> c = capCentre(id);
        pointerTo(c.x, c.y);
        settle(2);
        button(1, true);
        settle(2);
        for (int i = 0; i < times; ++i) {
            XTestFakeRelativeMotionEvent(static_cast<Display*>(xDisplay), 0, dy, CurrentTime);
            XSync(static_cast<Display*>(xDisplay), False);
            settle(1);
        }
        button(1, false);
        settle(3);
        step(1.0);
    }
    // One gesture on one parameter: a begin first, an end last.
    void expectOneGesture(const std::vector<zra::EditEvent>& edits, unsigned index) {
        ASSERT_GE(edits.size(), 3u);
        int begins = 0, ends = 0;
        for (const zra::EditEvent& e : edits) {
            EXPECT_EQ(e.paramIndex, index);
            begins += e.kind == zra::EditEvent::BeginGesture;
            ends += e.kind == zra::EditEvent::EndGesture;
        }
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(edits.front().kind, zra::EditEvent::BeginGesture);
        EXPECT_EQ(edits.back().kind, zra::EditEvent::EndGesture);
        EXPECT_EQ(instance->openUiGestures, 0);
    }

    zr::css::StyleEnvironment savedEnvironment;
    bool startedFonts = false;
    int scale = 1;
    // The panel fits the width (620 / 2618 at scale 1); at scale 2 the
    // window still fits the tests' 1280 x 1024 screen up to a height of 500.
    int windowHeight = 210;
    zra::PluginApp* app = nullptr;
    zra::PluginInstance* instance = nullptr;
    orvane::OrvRoot* root = nullptr;
    zra::SvgPanel* panel = nullptr;
    kvui::ZoomPanel* zoom = nullptr;
    zra::PresetField* field = nullptr;
};

inline void PrintTo(const Mode& mode, std::ostream* out) {
    *out << mode.name;
}

const auto kModes = ::testing::Values(Mode{1, 1.0, "x1"}, Mode{2, 1.0, "hidpi2"}, Mode{1, 2.0, "zoom2"});
inline std::string modeName(const ::testing::TestParamInfo<Mode>& info) {
    return info.param.name;
}

} // namespace e2e
