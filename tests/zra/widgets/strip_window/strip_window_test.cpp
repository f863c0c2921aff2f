/*
 * Runs the strip end to end against one PluginInstance that the button, the preset bank and the
 * typing keyboard share. The fixture builds fonts, window, instance and widgets in that order. The
 * tests then click or press keys, let settle() deliver the input and openUp() also advance the
 * animation clock, and read the outcome from the widget tree, the parameters, the note queue or
 * the pixels. Positions go through centre(), so a test names a widget rather than coordinates.
 */
#include "engine/orvane_dsp.h"
#include "window_app.h"
#include "vg/vg_context.h"
#include "zr/graphics/font/font_glyph_baker.h"
#include "zr/runtime/css_font_families.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/item_source.h"
#include "zr/runtime/animation_manager.h"
#include "zr/widget/widget_event.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/data_folders.h"
#include "zra/core/state_blob.h"
#include "zra/presets/preset_bank.h"
#include "zra/presets/preset_field.h"
#include "zra/widgets/computer_keyboard.h"
#include "zra/widgets/cpu_meter.h"
#include "zra/widgets/menu_layer.h"
#include "zra/widgets/status_strip.h"
#include "zra/widgets/strip_choice_button.h"
#include "zra/widgets/strip_menu.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The status strip with its oversampling button, preset row and typing
// keyboard in a real window on the tests' Xvfb, driven through XTest. A
// failing test leaves its last frame as a PNG.

namespace e2e {
namespace {

// The host is as large as the window that SetUp opens, 640 by 300. SetUp looks it up by its id and
// hangs the strip inside it.
const char* const kScene = "ZRWidget\n"
                           "\tid host\n"
                           "\tlp\n\t\twidth 640\n\t\theight 300\n";

// These must equal the backgrounds that kSheet gives the menu window and the selected row, since
// the pixel checks compare the screen with them.
constexpr uint32_t kMenuColour = 0x3060C0, kSelectedColour = 0xC03030;

// Flat, clearly different backgrounds let one pixel tell a selected row from the rest of a menu.
// The family name must be the one SetUp registers a face for.
const char* const kSheet = "#root { background-color: #202020; color: #ffffff; font-family: \"Iosevka\"; font-size: 14px }"
                           "ZRMenuWindow { background-color: #3060c0; color: #ffffff; font-family: \"Iosevka\"; font-size: 13px }"
                           "ZRListRow:selected { background-color: #c03030 }";

// The entry is static because callers get a reference to it; the processor is made anew at each
// call of the lambda.
const zra::PluginEntry& instrumentEntry() {
    static zra::PluginEntry entry{&zra::pluginDescriptor, []() -> zra::Processor* { return new orvane::OrvaneDSP; }};
    return entry;
}

// The button shows kOversample, whose plain value is an index into kNames. kTune is the parameter
// the edit test moves.
constexpr unsigned kTune = 3, kOversample = 42;

// The strip's widgets point at look, bank and instance, which are members here, so TearDown takes
// the window down before those members are destroyed.
class StripWindowConcurrent : public WindowApp {
protected:
    // The order matters: fonts before the window, the atlas only after open(), and the instance
    // before the widgets that are handed its pointer.
    void SetUp() override {
        // Fonts, glyphs and the shared atlas as the program's start-up sets
        // them up; DejaVu Sans Mono serves as the strip's "Iosevka".
        if (!zr::FontManager::instance().initialized) {
            // Remembered so that TearDown finalizes the font manager only when this test started
            // it.
            zr::FontManager::instance().initialize();
            startedFonts = true;
        }
        zr::FontManager::instance().addFaceInfo(qk::ImmutableString("Iosevka"),
                                                "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 0);
        zr::installFontGlyphBaker();
        // Without the families hook a CSS font name finds no face and the
        // menus' rows draw boxes.
        zr::installCssFontFamilies();
        WindowApp::SetUp();
        // A skip or a fatal failure inside the base SetUp returns only from that function, so it
        // has to be tested here before going on without a window. The same holds after open().
        if (IsSkipped() || HasFatalFailure()) return;
        zr::registerMenuWidgets();
        open(640, 300, kScene, kSheet);
        if (HasFatalFailure()) return;
        // The drawing context exists once the window is open: glyphs and
        // small pictures go into its atlas.
        zr::ProcessEnv::ms_processEnv.textureAtlas = vgContext->atlas;
        viewport->root->setOwnStyleContext(&styles);
        instance = std::make_unique<zra::PluginInstance>();
        ASSERT_TRUE(instance->init(instrumentEntry()));
        // Set before the button's setup, so that the button starts on index 2, "4x", and not on
        // whatever the instance began with.
        instance->params.setPlain(kOversample, 2.0f);

        zr::ZRWidget* host = widget("host");
        strip = new kvui::StatusStrip;
        host->addChildRelative(strip, zr::WidgetZRel::Before, nullptr);
        // The strip sits near the bottom, leaving 240 pixels above it for menus. Cell widths are
        // in units of 1/64 of its height: the button's 90 units become 90 * 55 / 64, about 77
        // pixels.
        strip->setRect(0, 240, 640, 55);
        os = new kvui::StripChoiceButton;
        os->firstItemId = 1445;
        os->setup(instance.get(), kOversample, "OS ", kNames, 3, "Oversampling");
        os->setID(zr::makeZRID("os"));
        strip->addRight(os, 90, 22);

        field = new zra::PresetField;
        field->setID(zr::makeZRID("field"));
        field->look = &look;
        field->selector = &bank;
        strip->addLeft(field, 440, 0);
        bank.instance = instance.get();
        bank.field = field;
        bank.menuStyle = &kvui::kStripMenu;
        bank.firstItemId = 44560;
        bank.menuName = "orvane-preset-menu";
        // Each test starts from program 0, whose name the edit test compares with. The bank's
        // instance and field are set by now.
        bank.apply(0);

        // The editor root routes keys to the keyboard; here the host does.
        keys.setInstance(instance.get());
        keys.setEnabled(true);
        // The 7 is the key by which TearDown removes this handler. The lambda captures the
        // fixture, so it must be gone before the fixture is.
        viewport->root->addEventHandler(
            [this](zr::ZRWidget*, const zr::WidgetEvent& e) { return keys.handleKey(e); }, 7);
        settle();
    }
    // Also runs when SetUp stopped early, hence the null checks on the viewport. The handler and
    // the style context are detached while the root still exists, and held keys are released while
    // the instance does.
    void TearDown() override {
        if (viewport != nullptr && viewport->root != nullptr) {
            viewport->root->removeEventHandler(7);
            viewport->root->setOwnStyleContext(nullptr);
        }
        keys.releaseAll();
        WindowApp::TearDown();
        // The pointer came from this window's drawing context; the next test stores its own.
        zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
        zr::clearCssFontFamilies();
        if (startedFonts) zr::FontManager::instance().finalize();
    }
    // Lets input arrive, then runs the clock past the menus' opening.
    void openUp() {
        // The first settle() makes sure the click has been handled before time moves. Forty steps
        // of 1/60 s are about 0.67 s, and the last settle() lets the final state be drawn.
        settle();
        for (int i = 0; i < 40; ++i) step(1.0 / 60);
        settle();
    }
    // Both rectangles are in root coordinates, so subtracting the content root's corner gives the
    // coordinates click() and capture() use. A 77 by 33 button at (542, 251) in the content gives
    // (542 + 38, 251 + 16) = (580, 267).
    qk::Vec2T<int> centre(zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        return {r.x - content.x + r.w / 2, r.y - content.y + r.h / 2};
    }
    void clickOn(zr::ZRWidget* w) {
        const qk::Vec2T<int> c = centre(w);
        click(c.x, c.y);
    }
    // Takes a new capture at each call, so two calls may see different frames.
    uint32_t pixelAt(zr::ZRWidget* w) {
        const qk::Vec2T<int> c = centre(w);
        return capture().at(c.x, c.y);
    }
    // Empties the instance's queue, so each call returns just the notes sent since the one before.
    std::vector<zra::NoteEvent> sent() {
        std::vector<zra::NoteEvent> out;
        zra::NoteEvent e;
        while (instance->uiNotes.pop(e)) out.push_back(e);
        return out;
    }

    static constexpr const char* kNames[3] = {"1x", "2x", "4x"};
    // Declared before bank and keys and therefore destroyed after them, as both were given its raw
    // pointer.
    std::unique_ptr<zra::PluginInstance> instance;
    kvui::StatusStrip* strip = nullptr;
    kvui::StripChoiceButton* os = nullptr;
    zra::PresetField* field = nullptr;
    zra::PresetFieldLook look;
    zra::PresetBank bank;
    zra::ComputerKeyboard keys;
    bool startedFonts = false;
};

TEST_F(StripWindowConcurrent, TheChoiceMenuOpensAboveWithTheValueCheckedAndASecondPressClosesIt) {
    ASSERT_EQ(std::string(os->getText().view()), "OS 4x");
    clickOn(os);
    openUp();
    zr::ZRMenuWindow* menu = os->openWordMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(zr::typedCast<zra::StripMenu>(menu), nullptr);
    EXPECT_EQ(menu->getNumItems(), 3);
    // Row 2 is "4x", the value SetUp stored. The selection and the Checked flag are tested apart,
    // as the list holds one and the item source the other.
    EXPECT_EQ(menu->getSelectedRowIdx(), 2);
    zr::ItemSource* source = menu->getSource();
    ASSERT_NE(source, nullptr);
    const zr::ItemIndex third = source->getIndexChild(2, source->getRootIndex());
    EXPECT_NE(source->getFlags(third) & zr::Checked, 0u);
    // The menu's bottom edge must lie between the root's top and the button's top.
    EXPECT_GE(menu->getRectInRoot().y + menu->getRect().h, 0);
    EXPECT_LE(menu->getRectInRoot().y + menu->getRect().h, os->getRectInRoot().y) << "the menu opens above";
    EXPECT_TRUE(nearColour(pixelAt(menu->getList().getRowWidget(2)), kSelectedColour, 8))
        << std::hex << pixelAt(menu->getList().getRowWidget(2));

    clickOn(os);
    openUp();
    EXPECT_EQ(os->openWordMenu(), nullptr) << "a second press closes, and opens no other";
}

TEST_F(StripWindowConcurrent, PickingAChoiceSetsTheParameterInOneGesture) {
    clickOn(os);
    openUp();
    zr::ZRMenuWindow* menu = os->openWordMenu();
    ASSERT_NE(menu, nullptr);
    // Counted with the menu already open, so the difference below belongs to the pick alone.
    const int edits = instance->uiEditCount;
    clickOn(menu->getList().getRowWidget(0));
    openUp();
    EXPECT_EQ(os->openWordMenu(), nullptr);
    EXPECT_EQ(instance->params.plainValue(kOversample), 0.0f);
    EXPECT_EQ(instance->uiEditCount, edits + 1);
    EXPECT_EQ(instance->openUiGestures, 0);
    EXPECT_EQ(std::string(os->getText().view()), "OS 1x");
}

TEST_F(StripWindowConcurrent, ThePresetMenuOpensInALayerAtTheLoadedPresetAndLoadsTheOneClicked) {
    // Row 2 rather than the starting row 0, so that a menu which merely selects its first row
    // would fail.
    bank.apply(2);
    settle();
    clickOn(field);
    openUp();
    zr::ZRWidget* layer = nullptr;
    // Layers are direct children of the root, beside the content, so a walk over the root's
    // children finds them.
    for (zr::ZRWidget* w = viewport->root->getFirstChild(); w != nullptr; w = w->getNextSibling())
        if (zr::typedCast<zra::MenuLayer>(w) != nullptr) layer = w;
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->getChildCount(), 1);
    auto* menu = zr::typedCast<zra::StripMenu>(layer->getFirstChild());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getID(), zr::makeZRID("orvane-preset-menu"));
    EXPECT_EQ(menu->getNumItems(), bank.total());
    EXPECT_EQ(menu->getSelectedRowIdx(), 2);
    // Right of the rows' text, where only the menu's own colours show.
    const qk::Vec2T<int> inside{centre(menu).x + menu->getRect().w / 2 - 12, centre(menu).y};
    // The point is 12 pixels in from the right edge at half height. The selected row may happen to
    // lie there, so either colour passes.
    const uint32_t shown = capture().at(inside.x, inside.y);
    EXPECT_TRUE(nearColour(shown, kMenuColour, 8) || nearColour(shown, kSelectedColour, 8)) << std::hex << shown;
    clickOn(menu->getList().getRowWidget(4));
    openUp();
    EXPECT_EQ(bank.current(), 4);
    EXPECT_EQ(instance->presetRow, 4);
    // The layer goes with its last menu.
    for (zr::ZRWidget* w = viewport->root->getFirstChild(); w != nullptr; w = w->getNextSibling())
        EXPECT_EQ(zr::typedCast<zra::MenuLayer>(w), nullptr);
}

TEST_F(StripWindowConcurrent, ThePresetMenuOpensItsFoldersDownToAPresetTwoLevelsDeep) {
    // A preset folder of its own, with one preset two folders down.
    char pattern[] = "/tmp/orvane-strip-XXXXXX";
    // mkdtemp writes the final name over the X's, which is why the pattern is a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied, because the pointer from getenv may not survive the setenv that follows.
    const std::string savedXdg = oldXdg != nullptr ? oldXdg : "";
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    const std::string dir(zra::pluginPresetDir(zra::dataFolderName(zra::pluginDescriptor())).view());
    std::filesystem::create_directories(dir + "/Pads/Soft");
    // stateSize() gives the buffer's size and saveState() the bytes actually written, to which the
    // blob is then trimmed. All three files hold the same state; only their places differ.
    std::vector<unsigned char> blob(zra::stateSize(*instance));
    blob.resize(zra::saveState(*instance, blob.data(), blob.size()));
    for (const char* rel : {"/Pads/Soft/Airy.orvanepreset", "/Pads/Warm.orvanepreset", "/Loose.orvanepreset"})
        std::ofstream(dir + rel, std::ios::binary).write(reinterpret_cast<const char*>(blob.data()),
                                                          std::streamsize(blob.size()));
    bank.extension = ".orvanepreset";
    bank.folderDepth = 6;
    bank.scanUserPresets();
    ASSERT_TRUE(bank.loadPath(dir + "/Pads/Soft/Airy.orvanepreset"));
    settle();

    clickOn(field);
    openUp();
    zra::StripMenu* top = nullptr;
    for (zr::ZRWidget* w = viewport->root->getFirstChild(); w != nullptr; w = w->getNextSibling())
        if (zr::typedCast<zra::MenuLayer>(w) != nullptr && w->getFirstChild() != nullptr)
            top = zr::typedCast<zra::StripMenu>(w->getFirstChild());
    ASSERT_NE(top, nullptr);
    // Factory programs, then the folder "Pads" and the loose preset.
    const int f = bank.factoryCount();
    // Factory programs fill rows 0 to f - 1, so "Pads" is row f and "Loose" row f + 1. "Pads" is
    // selected because the loaded preset lies beneath it.
    EXPECT_EQ(top->getNumItems(), f + 2);
    EXPECT_EQ(top->getSelectedRowIdx(), f);
    // No click opens the sub-menus: the single press on the field has to open the whole path to
    // "Airy".
    zr::ZRMenuWindow* pads = top->getSubMenuWindow();
    ASSERT_NE(pads, nullptr);
    // "Warm", a file of Pads itself, is listed before the sub-folder "Soft".
    EXPECT_EQ(pads->getNumItems(), 2);
    EXPECT_EQ(pads->getSelectedRowIdx(), 1);
    zr::ZRMenuWindow* soft = pads->getSubMenuWindow();
    ASSERT_NE(soft, nullptr);
    EXPECT_EQ(soft->getNumItems(), 1);
    EXPECT_EQ(soft->getSelectedRowIdx(), 0);
    EXPECT_EQ(std::string(soft->getSelectedItemText().view()), "Airy");
    EXPECT_TRUE(top->openPathDone());

    tapKey(XK_Escape);
    settle();
    // An empty saved value stands for a variable that was not set, so it is removed rather than
    // set to nothing.
    if (savedXdg.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    std::filesystem::remove_all(root);
}

// The live preset menus over the window root (in their layers).
int openPresetMenus(zr::ZRWidget* root) {
    // A closed menu stays in the tree while it fades out, so dying ones are left out of the count.
    int n = 0;
    for (zr::ZRWidget* w = root->getFirstChild(); w != nullptr; w = w->getNextSibling())
        if (zr::typedCast<zra::MenuLayer>(w) != nullptr)
            for (zr::ZRWidget* m = w->getFirstChild(); m != nullptr; m = m->getNextSibling())
                n += zr::typedCast<zra::StripMenu>(m) != nullptr && !m->isDying();
    return n;
}

TEST_F(StripWindowConcurrent, ASecondPressOnTheNameClosesItsMenuAndAThirdOpensAFreshOne) {
    clickOn(field);
    openUp();
    ASSERT_EQ(openPresetMenus(viewport->root), 1);
    clickOn(field);
    // settle() leaves the animation clock alone, so the old menu is still fading when the third
    // press arrives.
    settle(2);
    EXPECT_EQ(openPresetMenus(viewport->root), 0);
    // At once again, while the old one still fades out over its rows.
    clickOn(field);
    settle(2);
    EXPECT_EQ(openPresetMenus(viewport->root), 1);
    openUp();
    // Counted again after the fade has run, to show that the old menu's end does not take the new
    // one with it.
    EXPECT_EQ(openPresetMenus(viewport->root), 1);
    tapKey(XK_Escape);
    openUp();
    EXPECT_EQ(openPresetMenus(viewport->root), 0);
}

TEST_F(StripWindowConcurrent, MenusRiseIntoPlaceUnlessAnimationsAreBlocked) {
    // The preset menu's layer fades and rises as one; the clock has not moved.
    clickOn(field);
    settle(2);
    zr::ZRWidget* layer = nullptr;
    for (zr::ZRWidget* w = viewport->root->getFirstChild(); w != nullptr; w = w->getNextSibling())
        if (zr::typedCast<zra::MenuLayer>(w) != nullptr) layer = w;
    ASSERT_NE(layer, nullptr);
    EXPECT_LT(layer->getOpacity(), 0.5f);
    ASSERT_NE(layer->getRenderTransform(), nullptr);
    EXPECT_LT(layer->getRenderTransform()->scale, 1.0f);
    EXPECT_GT(layer->getRenderTransform()->translation.y, 0.0f) << "it starts lower and rises";
    openUp();
    EXPECT_FLOAT_EQ(layer->getOpacity(), 1.0f);
    tapKey(XK_Escape);
    openUp();

    // Blocked: the word's menu stands at once where it ends.
    {
        // The blocker works for this scope only, so the closing animation above still ran as
        // usual.
        zr::AnimationBlocker blocked(true);
        clickOn(os);
        settle(2);
        zr::ZRMenuWindow* menu = os->openWordMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_FLOAT_EQ(menu->getOpacity(), 1.0f);
        // A menu at rest may have no transform at all or one that changes nothing.
        const zr::RenderTransform* t = menu->getRenderTransform();
        EXPECT_TRUE(t == nullptr || (t->scale == 1.0f && t->translation.y == 0.0f));
        tapKey(XK_Escape);
        settle(2);
    }
}

TEST_F(StripWindowConcurrent, AnEditShowsTheMarkAfterTheNameAndUndoingItRemovesIt) {
    const std::string name(bank.presetName(0).view());
    const qk::RectT<int> r = windowRect("field");
    settle();
    Screenshot before = capture();
    EXPECT_EQ(std::string(field->shownText().view()), name);
    const float tune = instance->params.plainValue(kTune);
    // Chooses a value on the far side of 0.5, so that the edit is a real change: 0.7 goes to 0.1,
    // and 0.5 to 0.9.
    instance->setParamFromUi(kTune, tune > 0.5f ? 0.1f : 0.9f);
    // The bank notices edits when polled; the test does that by hand before looking at the name.
    bank.poll();
    settle();
    Screenshot edited = capture();
    EXPECT_EQ(std::string(field->shownText().view()), name + " *");
    int changed = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) changed += before.at(x, y) != edited.at(x, y);
    EXPECT_GT(changed, 4) << "the mark is drawn";
    // Putting the old value back must clear the mark, so it has to reflect a comparison with the
    // preset and not merely that an edit took place.
    instance->setParamFromUi(kTune, tune);
    bank.poll();
    settle();
    EXPECT_EQ(std::string(field->shownText().view()), name);
    Screenshot after = capture();
    int back = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) back += before.at(x, y) != after.at(x, y);
    // Not one pixel of the field may differ from the first capture, so no trace of the mark is
    // left behind.
    EXPECT_EQ(back, 0);
}

// While a note plays, the DSP-load readout is the one thing that changes,
// about once a second: that frame draws the readout's cell again, and the
// rest of the window stays as it was drawn.
TEST_F(StripWindowConcurrent, ANewLoadReadingRedrawsTheReadoutAloneAndTheWindowStillShowsAFullRepaint) {
    auto* meter = new kvui::CpuMeter;
    meter->setID(zr::makeZRID("cpu"));
    meter->instance = instance.get();
    strip->addRight(meter, 70, 22);
    instance->averageLoad.store(0.42f);
    meter->updateText(clock.time);
    settle();
    ASSERT_EQ(meter->shownValue(), 42);
    // The screen must already match a full repaint, or a difference found at the end could not be
    // blamed on the new reading.
    ASSERT_EQ(pixelsUnlikeAFullRepaint("before"), 0);
    // The second reading is dated kReadSeconds later because the meter ignores a new load until
    // that time has passed.
    const Redraw redraw = redrawAfter([&] {
        instance->averageLoad.store(0.43f);
        meter->updateText(clock.time + kvui::CpuMeter::kReadSeconds);
    });
    EXPECT_EQ(std::string(meter->getText().view()), "CPU 43%");
    ASSERT_GT(redraw.frames, 0);
    EXPECT_EQ(redraw.shown, 640u * 300u);
    const qk::RectT<int> cell = windowRect("cpu");
    EXPECT_GT(redraw.pixels, 0u);
    // The margin of 4 each way allows for edges just outside the cell. For a 60 by 33 cell the
    // limit is 64 * 37 = 2368 pixels, out of the window's 192000.
    EXPECT_LE(redraw.pixels, uint64_t(cell.w + 4) * uint64_t(cell.h + 4))
        << "the readout is " << cell.w << " x " << cell.h;
    EXPECT_EQ(pixelsUnlikeAFullRepaint("after"), 0);
}

TEST_F(StripWindowConcurrent, TypingKeysPlayNotesThroughTheWindowsKeyboard) {
    // The key handler sits on the root, so the root is given the focus first.
    zr::ZRWidget::setFocusedWidget(viewport->root, 0);
    holdKey(XK_a, true);
    settle();
    // X raises the octave while A is still held. The note-off below must still be 60, not 72, or
    // the sounding note would hang.
    holdKey(XK_x, true);
    holdKey(XK_x, false);
    settle();
    holdKey(XK_a, false);
    settle();
    std::vector<zra::NoteEvent> notes = sent();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].kind, zra::NoteEvent::NoteOn);
    EXPECT_EQ(notes[0].number, 60);
    EXPECT_EQ(notes[1].kind, zra::NoteEvent::NoteOff);
    EXPECT_EQ(notes[1].number, 60);
    EXPECT_EQ(keys.octave(), 1);
    tapKey(XK_l);
    settle();
    notes = sent();
    ASSERT_EQ(notes.size(), 2u);
    // L is 74 in the starting octave, fourteen semitones above A's 60, and the octave raised above
    // adds 12. The tap gives two events, on and off.
    EXPECT_EQ(notes[0].number, 86);
    // The status line names the keys through the server's own keymap.
    EXPECT_EQ(zr::ZRSystem::getIO().keyLayoutChar(zr::Key::Q), 'q');
    EXPECT_EQ(keys.statusText().view(), "A..L notes, W..O sharps   Z/X octave +1   C/V velocity 100");
}

} // namespace
} // namespace e2e
