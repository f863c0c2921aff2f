/*
 * Exercises the textures page against a live renderer, from its list and viewer to saving the
 * glyph atlas. The fixture lends the window's atlas to the process-wide environment before it
 * shows the page, and takes it back after the window is closed. Viewer tests make a texture, let
 * the page notice it, select it and then act with clicks, touches or the background menu. Results
 * are read from the page's widgets, from screenshots and from the saved file. Zooming is animated,
 * so those tests run enough frames before they compare the final value.
 */
#include "page_window.h"

#include "support/saved_file_checks.h"
#include "support/temp_path.h"

#include "vg/util/fons_atlas.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/containers/zr_popup_window.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/controls/value/zr_color_picker.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_slider.h"
#include "zr/devtools/debug_info/pages/texture_background_button.h"
#include "zr/devtools/debug_info/pages/page_textures.h"
#include "zr/devtools/debug_info/pages/texture_viewer.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

// The textures page over a real renderer: the list follows textures made
// and freed, and "Save Atlas" writes the atlas as it is.

namespace e2e {
namespace {

// The text is there to have glyphs rendered, which gives the atlas something other than zeros to
// save.
const char* const kScene = "ZRLabel\n\ttext \"Glyphs for the atlas\"\n";

// The file's pixels with the channel count it was written with; empty when
// it cannot be read.
std::vector<unsigned char> readPng(const std::string& path, int channels, int& width, int& height) {
    // The order matters to libpng: the version is set before the file is opened, and the wanted
    // format between reading the header and reading the pixels, because the buffer size is
    // computed from it. A 5 by 3 picture with four channels needs 60 bytes.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_GRAY;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    // The stride of 0 asks for rows packed without gaps, which is what the comparison with the
    // atlas memory needs. Width and height are written after this succeeds, so a caller keeps its
    // own values on failure.
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
    width = int(image.width);
    height = int(image.height);
    return pixels;
}

class PageTexturesWindow : public PageWindow<zr::PageTextures> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (HasFatalFailure()) return;
        openWithPage(800, 560, kScene, 500);
        if (HasFatalFailure()) return;
        // The harness's renderer holds the atlas the process would share.
        zr::ProcessEnv::ms_processEnv.textureAtlas = vgContext->atlas;
        page->setVisibility(zr::Visibility::Gone);
        // Hiding and showing again lets the page become visible with the atlas already in place.
        page->setVisibility(zr::Visibility::Visible);
        settle();
    }
    void TearDown() override {
        WindowApp::TearDown();
        // The environment outlives the window, so the pointer is cleared to keep it from reaching
        // the next test after this window's renderer is gone. GoogleTest runs this even when SetUp
        // failed.
        zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
    }
    // A texture of the given size shown in the viewer, every texel `rgba`.
    zr::TextureHandle showTexture(int w, int h, uint32_t rgba) {
        // The cast makes the product a size_t before multiplying, so it is not limited to the
        // range of int.
        std::vector<uint32_t> pixels(size_t(w) * h, rgba);
        const zr::TextureHandle made = zr::ZRSystem::createTexture((unsigned short)w, (unsigned short)h, reinterpret_cast<const unsigned char*>(pixels.data()), 1, 0);
        // An ASSERT cannot be used in a function that returns a value, so a failed creation is
        // reported and the code goes on. The caller owns the returned texture and has to destroy
        // it.
        EXPECT_NE(made, zr::kInvalidTexture);
        // The frames run before selecting give the page time to take the new texture into its
        // list.
        settle(2);
        page->setTexture(made);
        settle();
        return made;
    }
    zr::TextureViewer* viewer() { return page->getScrollContainer()->getViewer(); }
    qk::RectT<int> viewRect() { return page->getScrollContainer()->getScrollRoot()->getRectInRoot(false); }
    void doubleClickView() {
        const qk::RectT<int> r = viewRect();
        // No frames are settled between the two clicks, so that they are close enough in time to
        // count as a double click.
        click(r.x + r.w / 2, r.y + r.h / 2);
        click(r.x + r.w / 2, r.y + r.h / 2);
        settle();
    }
    // Frames over the zoom animation's half second.
    void pass() {
        // Forty frames of a sixtieth of a second make about 0.67 seconds, which is past the end of
        // the animation.
        for (int i = 0; i < 40; ++i) step(1.0 / 60);
        settle();
    }
    zr::ZRMenuWindow* openMenu() {
        // An open menu is a direct child of the viewport's root, so there is no need to search
        // deeper. The result is null when no menu is open.
        for (zr::ZRWidget* w = viewport->root->getFirstChild(); w != nullptr; w = w->getNextSibling())
            if (auto* menu = zr::typedCast<zr::ZRMenuWindow>(w)) return menu;
        return nullptr;
    }
    // Rows count from 0, so 2 is black and 4 is the custom colour in the background test. A failed
    // assertion here ends this helper but not the test that called it.
    void chooseRow(int row) {
        zr::TextureBackgroundButton* button = page->getBackgroundButton();
        const qk::RectT<int> b = button->getRectInRoot(false);
        click(b.x + b.w / 2, b.y + b.h / 2);
        // The menu has to be created and laid out before its rows have places that can be clicked.
        settle();
        zr::ZRMenuWindow* menu = openMenu();
        ASSERT_NE(menu, nullptr) << saveLastFrame("no_menu");
        EXPECT_EQ(menu->getNumItems(), 5);
        zr::ZRWidget* rowWidget = menu->getList().getRowWidget(row);
        ASSERT_NE(rowWidget, nullptr);
        const qk::RectT<int> r = rowWidget->getRectInRoot(false);
        click(r.x + r.w / 2, r.y + r.h / 2);
        settle();
    }
};

TEST_F(PageTexturesWindow, SavedAtlasDecodesToTheAtlasPixels) {
    const FonsAtlas* atlas = zr::ZRSystem::getTextureAtlas();
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(atlas->data, nullptr);
    const int channels = atlas->format == FonsAtlas::RGBA8 ? 4 : 1;
    const std::string path = zr::test::tempPath("atlas.png");
    // Removes a leftover of an earlier run, so that a readable file proves this save wrote it.
    std::remove(path.c_str());
    ASSERT_TRUE(zr::PageTextures::saveAtlas(path));
    int w = 0, h = 0;
    const std::vector<unsigned char> pixels = readPng(path, channels, w, h);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(w, atlas->width());
    EXPECT_EQ(h, atlas->height());
    // The atlas is taken as one packed block of width times height times channels bytes, matching
    // the packed rows from readPng.
    const std::vector<unsigned char> expected(atlas->data,
                                              atlas->data + size_t(atlas->width()) * atlas->height() * channels);
    EXPECT_TRUE(pixels == expected) << "the file holds the atlas byte for byte";
    // Two blank pictures would also be equal, so at least one byte must differ from zero for the
    // comparison to mean something.
    size_t lit = 0;
    for (unsigned char p : pixels) lit += p != 0 ? 1 : 0;
    EXPECT_GT(lit, 0u) << "the scene's glyphs are in it";
    std::remove(path.c_str());

    EXPECT_FALSE(zr::PageTextures::saveAtlas("/nonexistent-folder/atlas.png"));
}

// Saving over a picture already there: a full disk once cut a 200,000-byte
// file to 4,096 bytes and said nothing.
TEST_F(PageTexturesWindow, SavingTheAtlasKeepsTheFileItReplaces) {
    // The save is passed as a callback that takes the path, so the shared check decides where and
    // when it runs. The old content is 200,000 identical letters, which no saved PNG could be
    // mistaken for.
    zr::test::expectSaveKeepsTheUsersFile({"atlas.png", std::string(200000, 'p'),
                                           [](const std::string& path) { return zr::PageTextures::saveAtlas(path); },
                                           {"atlas.png.temp", "atlas.png.tmp"}});
}

TEST_F(PageTexturesWindow, AnAtlasThatCannotBeSavedIsShown) {
    const auto shownDialog = [this]() -> zr::ZRMessageDialog* {
        // A dialog that is closing can still be among the root's children, so dying ones are
        // passed over. The result is null when none is showing.
        for (zr::ZRWidget* c = viewport->root->getFirstChild(); c != nullptr; c = c->getNextSibling())
            if (auto* d = zr::typedCast<zr::ZRMessageDialog>(c); d != nullptr && !d->isDying()) return d;
        return nullptr;
    };
    const std::string path = zr::test::tempPath("atlas.png");
    // The successful save comes first, while no dialog is open; otherwise the one from the failure
    // could be mistaken for its result.
    page->saveAtlasAndReport(path);
    settle();
    EXPECT_EQ(shownDialog(), nullptr) << "a save that worked shows nothing";
    std::remove(path.c_str());

    page->saveAtlasAndReport("/nonexistent-folder/atlas.png");
    settle();
    zr::ZRMessageDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr) << saveLastFrame("no_dialog");
    auto* message = dialog->findWidget<zr::ZRLabel>(zr::ZRMessageDialog::kMessageFieldId);
    ASSERT_NE(message, nullptr);
    // The dialog puts the path in front of the same reason that saveAtlas hands out through its
    // optional second argument, which is checked on its own below.
    EXPECT_EQ(message->getText().toString(),
              "Could not save the atlas to '/nonexistent-folder/atlas.png': creating the new file: No such file or "
              "directory");
    std::string whyNot;
    EXPECT_FALSE(zr::PageTextures::saveAtlas("/nonexistent-folder/atlas.png", &whyNot));
    EXPECT_EQ(whyNot, "creating the new file: No such file or directory");
}

TEST_F(PageTexturesWindow, ListFollowsTexturesMadeAndFreed) {
    // The renderer may already hold textures, such as the atlas, so the counts are compared with
    // this number and not with fixed ones.
    const size_t before = page->getSource().size();
    std::vector<unsigned char> pixels(5 * 3 * 4, 0x80);
    const zr::TextureHandle made = zr::ZRSystem::createTexture(5, 3, pixels.data(), 1, 0);
    ASSERT_NE(made, zr::kInvalidTexture);
    settle(2);
    ASSERT_EQ(page->getSource().size(), before + 1) << "within a frame";
    EXPECT_TRUE(page->getSource().findTexture(made).isValid());
    // Looked up by handle, as the position of the new row is not known beforehand. Column 1 holds
    // the size and column 3 the format.
    const zr::ItemIndex row = page->getSource().findTexture(made);
    EXPECT_EQ(page->getSource().getString(row, 1).view(), "5 x 3");
    EXPECT_EQ(page->getSource().getString(row, 3).view(), "RGBA8");
    const std::string total = std::string(page->getTotalLabel()->getText().view());
    // Takes the label's text up to the first space, which is the count: a label that begins with
    // "4 " gives "4".
    EXPECT_EQ(total.substr(0, total.find(' ')), std::to_string(before + 1));

    page->setTexture(made);
    EXPECT_EQ(page->getSizeLabel()->getText().view(), "Size 5 x 3");
    zr::TextureViewer* viewer = page->getScrollContainer()->getViewer();
    EXPECT_EQ(viewer->getTexture(), made);
    EXPECT_EQ(viewer->getDisplaySize(), (qk::Vec2T<int>{5, 3}));
    // The new size is expected without running a frame: four times 5 by 3 is 20 by 12.
    page->getScrollContainer()->setZoom({4.0, 4.0}, {0, 0}, false);
    EXPECT_EQ(viewer->getDisplaySize(), (qk::Vec2T<int>{20, 12}));
    settle(2);
    EXPECT_EQ(page->getShownTexture(), made) << "the shown texture stays through refreshes";

    zr::ZRSystem::destroyTexture(made);
    settle(2);
    EXPECT_EQ(page->getSource().size(), before);
    EXPECT_FALSE(page->getSource().findTexture(made).isValid());
    // Once its texture is freed, the page must let go of the handle and not keep showing it.
    EXPECT_NE(page->getShownTexture(), made) << saveLastFrame("textures");

    page->setVisibility(zr::Visibility::Gone);
    EXPECT_FALSE(page->isListening());
}

TEST_F(PageTexturesWindow, DoubleClickFitsTheTextureAndAgainShowsItAtFullSize) {
    const zr::TextureHandle made = showTexture(64, 32, 0xFF808080u);
    ASSERT_EQ(viewer()->getDisplaySize(), (qk::Vec2T<int>{64, 32}));
    const qk::RectT<int> view = page->getScrollContainer()->getScrollRoot()->getRect();
    // The smaller ratio wins so that both sides fit: a view of 480 by 400 allows 7.5 across and
    // 12.5 down for 64 by 32, so the zoom is 7.5.
    const double fit = std::min(double(view.w) / 64, double(view.h) / 32);
    // Keeps the fitted zoom well away from 1, or the two double clicks could not be told apart.
    ASSERT_GT(fit, 2.0);
    doubleClickView();
    pass();
    EXPECT_NEAR(viewer()->getZoom(), fit, 0.01) << saveLastFrame("fit");
    // The slider works on its own scale, so the zoom is converted with the container's mapping
    // before the two are compared.
    EXPECT_NEAR(page->getZoomSlider()->getValueDouble(),
                page->getScrollContainer()->getZoomInfo().x.zoomToSlider(viewer()->getZoom()), 0.01)
        << "the slider follows";
    doubleClickView();
    pass();
    EXPECT_NEAR(viewer()->getZoom(), 1.0, 0.001);
    EXPECT_EQ(viewer()->getDisplaySize(), (qk::Vec2T<int>{64, 32}));
    zr::ZRSystem::destroyTexture(made);
}

TEST_F(PageTexturesWindow, TwoFingersSpreadingZoomTheTexture) {
    const zr::TextureHandle made = showTexture(64, 64, 0xFF808080u);
    zr::PlatformIO& io = zr::ZRSystem::getIO();
    const qk::RectT<int> view = viewRect();
    const int cx = view.x + view.w / 2, cy = view.y + view.h / 2;
    io.invokeTouchDown(viewport, {cx - 40, cy}, 1, 0);
    settle(1);
    io.invokeTouchDown(viewport, {cx + 40, cy}, 2, 0);
    settle(1);
    // The fingers start 80 pixels apart and move 6 each per step, ending 200 apart, a spread of
    // 2.5 times. Letting frames pass after every step makes it a gradual gesture instead of one
    // jump.
    for (int i = 1; i <= 10; ++i) {
        io.invokeTouchMove(viewport, {cx - 40 - 6 * i, cy}, 1, 0);
        io.invokeTouchMove(viewport, {cx + 40 + 6 * i, cy}, 2, 0);
        settle(1);
    }
    // Asks for clearly more than the starting zoom of 1 without demanding the full 2.5.
    EXPECT_GT(viewer()->getZoom(), 1.3) << saveLastFrame("pinch");
    // The fingers lift where the last move left them, 40 plus 60 pixels from the centre, so the
    // release itself adds no further spread.
    io.invokeTouchUp(viewport, {cx - 100, cy}, 1, 0);
    io.invokeTouchUp(viewport, {cx + 100, cy}, 2, 0);
    pass();
    EXPECT_GT(viewer()->getZoom(), 1.3) << "the zoom stays once the fingers lift";
    // The size is rounded to whole pixels: a zoom of 2.5 would give 160.
    EXPECT_EQ(viewer()->getDisplaySize().x, int(std::lround(64 * viewer()->getZoom())));
    zr::ZRSystem::destroyTexture(made);
}

TEST_F(PageTexturesWindow, BackgroundMenuRepaintsTheViewerAndCustomOpensThePicker) {
    // The texture is fully transparent, so the pixel read at the centre of the view is the
    // background behind it.
    const zr::TextureHandle made = showTexture(64, 64, 0x00000000u);
    zr::TextureBackgroundButton* button = page->getBackgroundButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getPreview().getBackground(), zr::TextureBackground::LightChecker);
    const qk::RectT<int> view = viewRect();
    const int cx = view.x + view.w / 2, cy = view.y + view.h / 2;
    const uint32_t checker = capture().at(cx, cy);
    // The centre may fall on either kind of square, so both greys of the checker pass.
    EXPECT_TRUE(nearColour(checker, 0xCCCCCC, 4) || nearColour(checker, 0x999999, 4)) << std::hex << checker;

    chooseRow(2);
    EXPECT_EQ(button->getBackground(), zr::TextureBackground::Black);
    EXPECT_EQ(viewer()->getBackground(), zr::TextureBackground::Black);
    EXPECT_TRUE(nearColour(capture().at(cx, cy), 0x000000, 4)) << saveLastFrame("black");
    // A fixed colour must not open the picker; that is kept for the custom row chosen next.
    EXPECT_EQ(button->getColourPopup(), nullptr);

    chooseRow(4);
    EXPECT_EQ(viewer()->getBackground(), zr::TextureBackground::Custom);
    zr::ZRPopupWindow* popup = button->getColourPopup();
    ASSERT_NE(popup, nullptr) << "\"Custom...\" opens the picker " << saveLastFrame("custom");
    auto* picker = popup->findWidget<zr::ZRColorPicker>(zr::makeZRID("color_picker"));
    ASSERT_NE(picker, nullptr);
    // Reports the colour through the picker's own method instead of dragging in it. The colour
    // goes through HSV on the way, yet the viewer is expected to hold exactly (0, 200, 0).
    picker->colorChanged(qk::ColorHSVA(qk::Color(0, 200, 0)), true);
    settle();
    EXPECT_EQ(viewer()->getCustomColour(), qk::Color(0, 200, 0));
    // 200 is 0xC8 in hexadecimal. A pure green reads the same if red and blue are exchanged, so
    // the byte order of the screenshot does not matter.
    EXPECT_TRUE(nearColour(capture().at(cx, cy), 0x00C800, 4)) << "repainted at once " << saveLastFrame("green");
    zr::ZRSystem::destroyTexture(made);
}

} // namespace
} // namespace e2e
