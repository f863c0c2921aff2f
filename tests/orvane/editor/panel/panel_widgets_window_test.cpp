#include "editor/orv_cap.h"
#include "editor/orv_keys.h"
#include "editor/orv_slider.h"
#include "editor/orvane_resources.h"
#include "engine/orvane_dsp.h"
#include "engine/param_table.h"
#include "window_app.h"
#include "editor/orv_plate.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/image/image_writer.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/runtime/context.h"
#include "zr/runtime/style_image_loader.h"
#include "zr/styling/css/style_environment.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zr/widget/tooltip_manager.h"
#include "zraudio/widgets/zr_scale_container.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

// The instrument's slider, caps and keyboard in a real window on Xvfb,
// drawn from the instrument's sprite picture by the GL renderer and played
// through XTest: a locked-pointer drag, Shift for fine moves, a double
// click and Super+click for the default, toggles and radio buttons, and
// notes from the keys. A failing test leaves its frame as a PNG.

namespace e2e {
namespace {

const char* const kResource = "ZRWidget\n"
                              "\tid host\n"
                              "\tlp\n"
                              "\t\twidth 640\n"
                              "\t\theight 440\n";

const char* const kSheet = "#root { background-color: #202020 }"
                           "#host { background-color: #303030 }"
                           ".orv-controls { background-image: url(/resources/orvane/controls.png) }";

constexpr uint32_t kBackground = 0x303030;
constexpr uint32_t kCapRedRgb = 0xA33F45;
constexpr uint32_t kLit = 0xF0B030;
constexpr uint32_t kUnlitRound = 0x484642;

// The pointer in window coordinates, as the X server has it.
qk::Vec2T<int> pointerInWindow(void* display, unsigned long window) {
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned mask = 0;
    XQueryPointer(static_cast<Display*>(display), window, &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {x, y};
}

zra::PluginEntry orvaneEntry() {
    zra::PluginEntry entry;
    entry.descriptor = &zra::pluginDescriptor;
    entry.createProcessor = []() -> zra::Processor* { return new orvane::OrvaneDSP; };
    return entry;
}

class PanelWidgetsWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        savedEnvironment = zr::css::styleEnvironment();
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The style image loader, as the program's start-up installs it.
        zr::css::StyleEnvironment hooks = savedEnvironment;
        zr::installStyleImageHooks(hooks);
        zr::css::setStyleEnvironment(hooks);
        // Pixel sizes below are at the fixture's density, whatever the
        // server was left with.
        setXftDpi(dpi);
        zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
        if (vfs.getFileSystems().empty()) vfs.initialize();
        registerOrvaneResources("/resources");
        ASSERT_TRUE(instance.init(entry));
        open(660, 460, kResource, kSheet);
        if (HasFatalFailure()) return;
        zr::ZRWidget* host = widget("host");
        slider = new orvane::OrvSlider();
        // A vertical track of 300: value 1 at 40 from the top, 0 at 260.
        slider->travelMax = 40.0 / 300.0;
        slider->travelMin = 260.0 / 300.0;
        slider->param = &orvane::paramDefs()[orvane::kLfoRate];
        slider->defaultValue = 0.25;
        place(host, slider, {20, 20, 60, 300});
        toggle = new orvane::OrvCap();
        place(host, toggle, {120, 20, 50, 50});
        for (int i = 0; i < 3; ++i) {
            auto* radio = new orvane::OrvCap();
            radio->kind = orvane::OrvCap::Radio;
            radio->radioValue = i;
            radios.push_back(radio);
            place(host, radio, {120 + 70 * i, 120, 50, 50});
        }
        keys = new orvane::OrvKeys(41, 44);
        keys->setInstance(&instance);
        place(host, keys, {20, 340, 600, 90});
        slider->setValueDouble(0.5);
        toggle->setValueDouble(0);
        for (orvane::OrvCap* r : radios) r->setValueDouble(0);
        settle();
        // The sprite picture decodes on a worker; bounded wait for it.
        for (int i = 0; i < 200 && slider->getCSSBackgroundFragment() == nullptr; ++i) step(0.01);
        ASSERT_NE(slider->getCSSBackgroundFragment(), nullptr) << "the controls picture loads";
        settle();
    }
    void TearDown() override {
        WindowApp::TearDown();
        instance.shutdown();
        zr::css::setStyleEnvironment(savedEnvironment);
        setXftDpi(0);
    }
    void place(zr::ZRWidget* host, zr::ZRWidget* w, const qk::RectT<int>& r) {
        w->addCSSClass(zr::makeZRID("orv-controls"));
        w->setPaintNoBackground(true);
        host->addChildRelative(w, zr::WidgetZRel::Before, nullptr);
        w->setRect(r);
    }
    qk::RectT<int> inWindow(const zr::ZRWidget* w) const { return w->getRectInRoot(); }
    qk::Vec2T<int> centreOf(const zr::ZRWidget* w) const {
        const qk::RectT<int> r = inWindow(w);
        return {r.x + r.w / 2, r.y + r.h / 2};
    }
    // Relative pointer moves while the pointer is locked, each waited for
    // until it reached the framework: records of other windows (a popup's)
    // may come first, and a frame takes one window's records at a time.
    void moveBy(int dx, int dy, int times) {
        for (int i = 0; i < times; ++i) {
            const int before = movesHeard;
            XTestFakeRelativeMotionEvent(static_cast<Display*>(xDisplay), dx, dy, CurrentTime);
            XSync(static_cast<Display*>(xDisplay), False);
            ASSERT_TRUE(stepUntil([&] { return movesHeard > before; })) << "move " << i;
        }
    }
    void mouseMove(int x, int y, uint32_t modifiers) override {
        ++movesHeard;
        WindowApp::mouseMove(x, y, modifiers);
    }
    // Presses the slider's cap, which locks the pointer.
    void pressCap() {
        const qk::RectT<float> cap = slider->capBox();
        const qk::RectT<int> r = inWindow(slider);
        pointerTo(r.x + int(cap.x + cap.w / 2), r.y + int(cap.y + cap.h / 2));
        settle(2);
        button(1, true);
        settle(2);
    }
    // Presses the slider's cap, moves by dy `times` times and lets go.
    void dragSlider(int dy, int times) {
        pressCap();
        moveBy(0, dy, times);
        button(1, false);
        settle(3);
        // Past the double-click time, so the next press is a new click.
        step(1.0);
    }
    void clickAt(qk::Vec2T<int> p) { clickSettled(p.x, p.y); }
    std::vector<zra::NoteEvent> takeNotes() {
        std::vector<zra::NoteEvent> notes;
        zra::NoteEvent e;
        while (instance.uiNotes.pop(e)) notes.push_back(e);
        return notes;
    }

    int dpi = 96;
    zr::css::StyleEnvironment savedEnvironment;
    zra::PluginEntry entry = orvaneEntry();
    zra::PluginInstance instance;
    orvane::OrvSlider* slider = nullptr;
    orvane::OrvCap* toggle = nullptr;
    std::vector<orvane::OrvCap*> radios;
    orvane::OrvKeys* keys = nullptr;
    // Pointer moves the native side handed on.
    int movesHeard = 0;
};

TEST_F(PanelWidgetsWindowConcurrent, SliderCapIsDrawnWhereItsValuePutsIt) {
    struct Case {
        double value;
        int centreY; // from the slot's top: 260 - 220 x value
    };
    const Case cases[] = {{0.0, 260}, {0.5, 150}, {1.0, 40}};
    for (const Case& c : cases) {
        slider->setValueDouble(c.value);
        settle(2);
        const Screenshot shot = capture();
        const qk::RectT<int> r = inWindow(slider);
        const int x = r.x + 30;
        EXPECT_TRUE(nearColour(shot.at(x, r.y + c.centreY), kCapRedRgb, 12))
            << c.value << ": " << std::hex << shot.at(x, r.y + c.centreY) << " " << saveLastFrame("cap");
        // The cap is 80 long (300 x (1 - 0.733)); well beyond it the track shows.
        const int away = c.centreY > 150 ? c.centreY - 70 : c.centreY + 70;
        EXPECT_TRUE(nearColour(shot.at(x, r.y + away), kBackground, 12))
            << c.value << ": " << std::hex << shot.at(x, r.y + away) << " " << saveLastFrame("track");
    }
}

TEST_F(PanelWidgetsWindowConcurrent, LockedDragMovesByTravelAndPutsThePointerBackOnTheCap) {
    // Up is the raising direction here; the move the slider drops is the
    // lock's own, where the drag stands: all six of the hand's count.
    dragSlider(-10, 6);
    EXPECT_NEAR(slider->getValueDouble(), 0.5 + 60.0 / 500.0, 1e-9);
    EXPECT_FALSE(slider->isMouseLocked());
    EXPECT_FALSE(slider->isPressed());
    const qk::RectT<float> cap = slider->capBox();
    const qk::RectT<int> r = inWindow(slider);
    const qk::Vec2T<int> at = pointerInWindow(xDisplay, viewport->platformHandle);
    EXPECT_EQ(at.y, r.y + int(std::lround(cap.y + cap.h / 2))) << "the pointer comes back on the cap";
    EXPECT_EQ(at.x, r.x + int(cap.x + cap.w / 2)) << "across, where it was pressed";
}

// Moves the program reads together, as on a loaded machine where several
// come between two frames, all count (the drag's first move, which only
// starts it, is the lock's own): the first 40 pixels, then the next 30,
// over the travel of 500.
TEST_F(PanelWidgetsWindowConcurrent, MovesReadTogetherAllCount) {
    pressCap();
    ASSERT_TRUE(slider->isMouseLocked());
    const struct {
        int moves;
        double value;
    } batches[] = {{4, 0.5 + 40.0 / 500.0}, {3, 0.5 + 70.0 / 500.0}};
    for (const auto& batch : batches) {
        const int before = movesHeard;
        for (int i = 0; i < batch.moves; ++i) {
            XTestFakeRelativeMotionEvent(static_cast<Display*>(xDisplay), 0, -10, CurrentTime);
            XSync(static_cast<Display*>(xDisplay), False);
        }
        ASSERT_TRUE(stepUntil([&] { return movesHeard >= before + batch.moves; }));
        EXPECT_EQ(movesHeard, before + batch.moves) << "one record a move";
        EXPECT_NEAR(slider->getValueDouble(), batch.value, 1e-9) << batch.moves << " moves read together";
    }
    button(1, false);
    settle(3);
    EXPECT_FALSE(slider->isPressed());
}

TEST_F(PanelWidgetsWindowConcurrent, ShiftDragsFourTimesFinerAndSmallMovesDoNothing) {
    holdKey(XK_Shift_L, true);
    dragSlider(-10, 6);
    holdKey(XK_Shift_L, false);
    EXPECT_NEAR(slider->getValueDouble(), 0.5 + 60.0 / 2000.0, 1e-9);
    slider->setValueDouble(0.5);
    // Two pixels: still no drag.
    dragSlider(-1, 2);
    EXPECT_DOUBLE_EQ(slider->getValueDouble(), 0.5);
}

TEST_F(PanelWidgetsWindowConcurrent, DoubleClickAndSuperClickResetButASuperDragDoesNot) {
    const qk::RectT<float> cap = slider->capBox();
    const qk::RectT<int> r = inWindow(slider);
    const qk::Vec2T<int> c{r.x + int(cap.x + cap.w / 2), r.y + int(cap.y + cap.h / 2)};
    pointerTo(c.x, c.y);
    settle(2);
    button(1, true);
    button(1, false);
    button(1, true);
    settle(2);
    button(1, false);
    settle(2);
    EXPECT_DOUBLE_EQ(slider->getValueDouble(), 0.25) << "double click";

    // Physical Ctrl is the design's Super on this platform.
    slider->setValueDouble(0.5);
    settle(2);
    holdKey(XK_Control_L, true);
    clickAt({c.x, c.y});
    holdKey(XK_Control_L, false);
    EXPECT_DOUBLE_EQ(slider->getValueDouble(), 0.25) << "Super+click";

    slider->setValueDouble(0.5);
    settle(2);
    holdKey(XK_Control_L, true);
    dragSlider(-2, 3);
    holdKey(XK_Control_L, false);
    EXPECT_NE(slider->getValueDouble(), 0.25) << "a drag of more than 2 pixels keeps its value";
}

TEST_F(PanelWidgetsWindowConcurrent, CapsToggleAndRadiosSelectAndLightUp) {
    int toggleChanges = 0;
    toggle->addEventHandler(
        [&](zr::ZRWidget*, const zr::WidgetEvent& e) {
            if (e.type == zr::EventType::Changed && e.target == toggle) ++toggleChanges;
            return false;
        },
        11);
    clickAt(centreOf(toggle));
    EXPECT_EQ(toggle->getValueDouble(), 1);
    Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(centreOf(toggle).x, centreOf(toggle).y), kLit, 10))
        << std::hex << shot.at(centreOf(toggle).x, centreOf(toggle).y) << " " << saveLastFrame("toggle-on");
    clickAt(centreOf(toggle));
    EXPECT_EQ(toggle->getValueDouble(), 0);
    EXPECT_EQ(toggleChanges, 2);
    shot = capture();
    EXPECT_TRUE(nearColour(shot.at(centreOf(toggle).x, centreOf(toggle).y), kUnlitRound, 10))
        << std::hex << shot.at(centreOf(toggle).x, centreOf(toggle).y) << " " << saveLastFrame("toggle-off");

    // A radio stands for its value: pressing the second sets 1 everywhere
    // the binder would; here each cap holds its own value.
    clickAt(centreOf(radios[1]));
    EXPECT_EQ(radios[1]->getValueDouble(), 1);
    for (orvane::OrvCap* r : radios) r->setValueDouble(1);
    settle(2);
    shot = capture();
    for (int i = 0; i < 3; ++i) {
        const qk::Vec2T<int> c = centreOf(radios[size_t(i)]);
        EXPECT_TRUE(nearColour(shot.at(c.x, c.y), i == 1 ? kLit : kUnlitRound, 10))
            << i << ": " << std::hex << shot.at(c.x, c.y) << " " << saveLastFrame("radios");
    }
    int radioChanges = 0;
    radios[1]->addEventHandler(
        [&](zr::ZRWidget*, const zr::WidgetEvent& e) {
            if (e.type == zr::EventType::Changed && e.target == radios[1]) ++radioChanges;
            return false;
        },
        12);
    clickAt(centreOf(radios[1]));
    EXPECT_EQ(radioChanges, 0) << "pressing the radio already chosen sends nothing";
}

TEST_F(PanelWidgetsWindowConcurrent, KeysPlayLegatoAndReleaseTheirNote) {
    takeNotes();
    const qk::RectT<int> k = inWindow(keys);
    const double whiteW = double(k.w) / keys->whiteCount;
    // Low in the second white key (G, 43), then slide into the third (A, 45).
    const int y = k.y + k.h - 10;
    pointerTo(k.x + int(whiteW * 1.5), y);
    settle(1);
    button(1, true);
    settle(2);
    EXPECT_EQ(keys->held, 2);
    Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(k.x + int(whiteW * 1.5), y), kLit, 24))
        << std::hex << shot.at(k.x + int(whiteW * 1.5), y) << " " << saveLastFrame("held-key");
    pointerTo(k.x + int(whiteW * 2.5), y);
    settle(2);
    button(1, false);
    settle(2);
    const std::vector<zra::NoteEvent> notes = takeNotes();
    ASSERT_EQ(notes.size(), 4u);
    const int expected[4][2] = {{zra::NoteEvent::NoteOn, 43},
                                {zra::NoteEvent::NoteOn, 45},
                                {zra::NoteEvent::NoteOff, 43},
                                {zra::NoteEvent::NoteOff, 45}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(notes[i].kind, expected[i][0]) << i;
        EXPECT_EQ(notes[i].number, expected[i][1]) << i;
    }
    EXPECT_FLOAT_EQ(notes[0].value, 0.8f);
    EXPECT_EQ(keys->held, -1);
}

TEST_F(PanelWidgetsWindowConcurrent, APictureNoSheetDescribesIsDrawnAsItIs) {
    // 40 x 20: red on the left half, blue on the right, stretched over the plate.
    std::vector<unsigned char> pixels(40 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            unsigned char* p = &pixels[size_t(y * 40 + x) * 4];
            p[0] = x < 20 ? 0xFF : 0x00;
            p[1] = 0x00;
            p[2] = x < 20 ? 0x00 : 0xFF;
            p[3] = 0xFF;
        }
    static std::vector<char> png;
    ASSERT_TRUE(zr::encodePng(pixels.data(), 40, 20, png, zr::PngSpeed::Fast));
    zr::VirtualFileSystem::instance().addMemoryFile("/images/unpacked.png",
                                                    reinterpret_cast<const uint8_t*>(png.data()), png.size());
    auto* sheet = new zr::css::StyleSheet();
    ASSERT_TRUE(zr::css::CSSParser::parse(".unpacked { background-image: url(/images/unpacked.png) }", *sheet,
                                          &styles, nullptr, nullptr, false, nullptr));
    styles.addProvider(sheet, zr::css::kPriorityUser, true);
    auto* plate = new orvane::OrvPlate();
    plate->addCSSClass(zr::makeZRID("unpacked"));
    widget("host")->addChildRelative(plate, zr::WidgetZRel::Before, nullptr);
    plate->setRect({400, 200, 200, 100});
    settle();
    for (int i = 0; i < 200 && plate->getCSSBackgroundFragment() == nullptr; ++i) step(0.01);
    ASSERT_NE(plate->getCSSBackgroundFragment(), nullptr);
    settle();
    const Screenshot shot = capture();
    const qk::RectT<int> r = plate->getRectInRoot();
    EXPECT_TRUE(nearColour(shot.at(r.x + 50, r.y + 50), 0xFF0000, 8)) << saveLastFrame("left");
    EXPECT_TRUE(nearColour(shot.at(r.x + 150, r.y + 50), 0x0000FF, 8)) << saveLastFrame("right");
    EXPECT_TRUE(nearColour(shot.at(r.x + 195, r.y + 95), 0x0000FF, 8)) << saveLastFrame("corner");
}

// As the program has it: the slider in a panel scaled to fit the window (to
// half its design here), popups in X windows of their own, and tooltips
// padded by a sheet every root of the context takes. The filter range's
// readout narrows as its text goes from kilohertz to hertz.
class PanelSliderReadoutWindowConcurrent : public PanelWidgetsWindowConcurrent {
protected:
    void SetUp() override {
        PanelWidgetsWindowConcurrent::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        shared = context->styleContext;
        ASSERT_NE(shared, nullptr);
        ASSERT_TRUE(zr::css::CSSParser::parse("ZRTooltip { padding: 5px 8px }", tipSheet, shared, nullptr,
                                              nullptr, false, nullptr));
        shared->addProvider(&tipSheet, zr::css::kPriorityApp, false);
        allowPopupWindows();
        zr::ZRWidget* host = widget("host");
        auto* panel = new zr::ZRScaleContainer();
        host->addChildRelative(panel, zr::WidgetZRel::Before, nullptr);
        panel->setRect({0, 0, 640, 440});
        panel->setScale(0.5);
        host->removeChild(slider);
        panel->addChildRelative(slider, zr::WidgetZRel::Before, nullptr);
        // Drawn where the other tests have it, from a design twice as large.
        panel->setChildBaseRect(slider, {40, 40, 120, 600});
        slider->param = &orvane::paramDefs()[orvane::kFilterRange];
        settle();
    }
    void TearDown() override {
        if (shared != nullptr) shared->removeProvider(&tipSheet);
        PanelWidgetsWindowConcurrent::TearDown();
    }
    zr::ZRTooltip* readout() {
        zr::TooltipManager* tips = zr::TooltipManager::current();
        return tips != nullptr ? tips->getTooltipWithTarget(slider) : nullptr;
    }
    // Sizes the server gave the X window since the last call, as "WxH",
    // from another client that watches every top-level window.
    std::vector<std::string> sizesOf(Display* watcher, uintptr_t window) {
        std::vector<std::string> sizes;
        XSync(watcher, False);
        while (XPending(watcher) > 0) {
            XEvent event;
            XNextEvent(watcher, &event);
            if (event.type == CreateNotify && event.xcreatewindow.window == Window(window))
                sizes.push_back(std::to_string(event.xcreatewindow.width) + "x" +
                                std::to_string(event.xcreatewindow.height));
            if (event.type == ConfigureNotify && event.xconfigure.window == Window(window))
                sizes.push_back(std::to_string(event.xconfigure.width) + "x" +
                                std::to_string(event.xconfigure.height));
        }
        return sizes;
    }

    zr::css::StyleContext* shared = nullptr;
    zr::css::StyleSheet tipSheet;
};

// The readout opens in one window of its own, made at the window's scale
// rather than the panel's, so it keeps the size it was made with while its
// text stays. Its resizes as the text narrows fake no release: the drag goes
// its whole way, and the window goes with the release.
TEST_F(PanelSliderReadoutWindowConcurrent, TheReadoutKeepsOneSteadyWindowThroughTheWholeDrag) {
    const qk::RectT<int> r = inWindow(slider);
    ASSERT_EQ(r.getSize(), (qk::Vec2T<int>{60, 300}));
    const qk::RectT<float> cap = slider->capBox();
    const qk::Vec2T<int> press{r.x + int(cap.x + cap.w / 2), r.y + int(cap.y + cap.h / 2)};
    pointerTo(press.x - 4, press.y);
    settle(2);
    const std::unique_ptr<Display, int (*)(Display*)> watcher(XOpenDisplay(NativeWindow::display()),
                                                              XCloseDisplay);
    ASSERT_NE(watcher, nullptr);
    XSelectInput(watcher.get(), DefaultRootWindow(watcher.get()), SubstructureNotifyMask);
    XSync(watcher.get(), False);
    // Pressed as the pointer arrives: the move and the press come in one
    // batch, and the handlers of both run at the panel's scale.
    pointerTo(press.x, press.y);
    button(1, true);
    settle(3);
    ASSERT_NE(readout(), nullptr) << "the press shows the readout";
    const std::vector<zr::Viewport*> popups = popupViewports();
    ASSERT_EQ(popups.size(), 1u) << "windows besides the main one";
    const uintptr_t window = native->xWindowOf(popups.front());
    EXPECT_TRUE(viewable(window));
    const std::vector<std::string> opened = sizesOf(watcher.get(), window);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened, std::vector<std::string>(opened.size(), opened.front())) << "the same text all along";

    // 60 pixels over the panel's half travel of 250.
    for (int i = 0; i < 6; ++i) {
        moveBy(0, -10, 1);
        EXPECT_TRUE(slider->isPressed()) << "move " << i;
        EXPECT_EQ(popupViewports(), popups) << "move " << i;
    }
    EXPECT_NEAR(slider->getValueDouble(), 0.5 + 60.0 / 250.0, 1e-9);
    const std::vector<std::string> dragged = sizesOf(watcher.get(), window);
    EXPECT_FALSE(dragged.empty()) << "the readout's window narrowed with its text";
    EXPECT_NE(dragged.back(), opened.front());
    button(1, false);
    // The release, like the moves, may come after the readout's records.
    ASSERT_TRUE(stepUntil([&] { return !slider->isPressed(); }));
    settle(3);
    EXPECT_EQ(readout(), nullptr);
    EXPECT_TRUE(popupViewports().empty());
    EXPECT_FALSE(viewable(window)) << "the readout's X window";
}

// The same widgets on a screen of twice the density (Xft.dpi 192).
class PanelWidgetsHiDpiWindowConcurrent : public PanelWidgetsWindowConcurrent {
protected:
    void SetUp() override {
        dpi = 192;
        PanelWidgetsWindowConcurrent::SetUp();
    }
};

TEST_F(PanelWidgetsHiDpiWindowConcurrent, DragTravelDoublesAndTheCapStillStandsAtItsValue) {
    EXPECT_FLOAT_EQ(viewport->dpiScale, 2.0f);
    dragSlider(-10, 6);
    EXPECT_NEAR(slider->getValueDouble(), 0.5 + 60.0 / 1000.0, 1e-9) << "1000 pixels for the whole travel";
    slider->setValueDouble(1.0);
    settle(2);
    const Screenshot shot = capture();
    const qk::RectT<int> r = inWindow(slider);
    EXPECT_TRUE(nearColour(shot.at(r.x + 30, r.y + 40), kCapRedRgb, 12))
        << std::hex << shot.at(r.x + 30, r.y + 40) << " " << saveLastFrame("hidpi-cap");
}

} // namespace
} // namespace e2e
