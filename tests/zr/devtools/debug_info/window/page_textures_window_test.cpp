#include "page_window.h"

#include "vg/util/fons_atlas.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/debug_info/pages/page_textures.h"
#include "zr/devtools/debug_info/pages/texture_viewer.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

// The textures page over a real renderer: the list follows textures made
// and freed, and "Save Atlas" writes the atlas as it is.

namespace e2e {
namespace {

const char* const kScene = "ZRLabel\n\ttext \"Glyphs for the atlas\"\n";

// The file's pixels with the channel count it was written with; empty when
// it cannot be read.
std::vector<unsigned char> readPng(const std::string& path, int channels, int& width, int& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_GRAY;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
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
        page->setVisibility(zr::Visibility::Visible);
        settle();
    }
    void TearDown() override {
        WindowApp::TearDown();
        zr::ProcessEnv::ms_processEnv.textureAtlas = nullptr;
    }
};

TEST_F(PageTexturesWindow, SavedAtlasDecodesToTheAtlasPixels) {
    const FonsAtlas* atlas = zr::ZRSystem::getTextureAtlas();
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(atlas->data, nullptr);
    const int channels = atlas->format == FonsAtlas::RGBA8 ? 4 : 1;
    const std::string path = ::testing::TempDir() + "atlas.png";
    std::remove(path.c_str());
    ASSERT_TRUE(zr::PageTextures::saveAtlas(path));
    int w = 0, h = 0;
    const std::vector<unsigned char> pixels = readPng(path, channels, w, h);
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(w, atlas->width());
    EXPECT_EQ(h, atlas->height());
    const std::vector<unsigned char> expected(atlas->data,
                                              atlas->data + size_t(atlas->width()) * atlas->height() * channels);
    EXPECT_TRUE(pixels == expected) << "the file holds the atlas byte for byte";
    size_t lit = 0;
    for (unsigned char p : pixels) lit += p != 0 ? 1 : 0;
    EXPECT_GT(lit, 0u) << "the scene's glyphs are in it";
    std::remove(path.c_str());

    EXPECT_FALSE(zr::PageTextures::saveAtlas("/nonexistent-folder/atlas.png"));
}

TEST_F(PageTexturesWindow, ListFollowsTexturesMadeAndFreed) {
    const size_t before = page->getSource().size();
    std::vector<unsigned char> pixels(5 * 3 * 4, 0x80);
    const zr::TextureHandle made = zr::ZRSystem::createTexture(5, 3, pixels.data(), 1, 0);
    ASSERT_NE(made, zr::kInvalidTexture);
    settle(2);
    ASSERT_EQ(page->getSource().size(), before + 1) << "within a frame";
    EXPECT_TRUE(page->getSource().findTexture(made).isValid());
    const zr::ItemIndex row = page->getSource().findTexture(made);
    EXPECT_EQ(page->getSource().getString(row, 1).view(), "5 x 3");
    EXPECT_EQ(page->getSource().getString(row, 3).view(), "RGBA8");
    const std::string total = std::string(page->getTotalLabel()->getText().view());
    EXPECT_EQ(total.substr(0, total.find(' ')), std::to_string(before + 1));

    page->setTexture(made);
    EXPECT_EQ(page->getSizeLabel()->getText().view(), "Size 5 x 3");
    zr::TextureViewer* viewer = page->getScrollContainer()->getViewer();
    EXPECT_EQ(viewer->getTexture(), made);
    EXPECT_EQ(viewer->getDisplaySize(), (qk::Vec2T<int>{5, 3}));
    page->getScrollContainer()->setZoom({4.0, 4.0}, {0, 0}, false);
    EXPECT_EQ(viewer->getDisplaySize(), (qk::Vec2T<int>{20, 12}));
    settle(2);
    EXPECT_EQ(page->getShownTexture(), made) << "the shown texture stays through refreshes";

    zr::ZRSystem::destroyTexture(made);
    settle(2);
    EXPECT_EQ(page->getSource().size(), before);
    EXPECT_FALSE(page->getSource().findTexture(made).isValid());
    EXPECT_NE(page->getShownTexture(), made) << saveLastFrame("textures");

    page->setVisibility(zr::Visibility::Gone);
    EXPECT_FALSE(page->isListening());
}

} // namespace
} // namespace e2e
