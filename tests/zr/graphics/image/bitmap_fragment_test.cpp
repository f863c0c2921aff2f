/*
 * Checks how pictures become fragments held either in the shared atlas or in a texture of their
 * own, and how managers share one image through reference counts. Pixels come from generated
 * patterns, a PNG written by the test, or compressed blocks, and the resulting handle is then
 * looked up to see where the picture went. Context options and the compression mode reach beyond
 * one test, so the tests that change them put them back. Images are freed explicitly, through
 * clear() or freeHandle().
 */
#include "texture_fixture.h"

#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/image/texture_compression.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace zr {
namespace {

using test::Bytes;

class BitmapFragmentTest : public test::ImageTest {
protected:
    SharedImageStore& store() { return ZRSystem::getSharedImages(); }
};

TEST(BitmapFragmentKeys, IdsAndKeysHashTheirFormattedTexts) {
    EXPECT_EQ(BitmapFragmentManager::makeId("photo.png", 144, false), hashSignedText("photo.png"));
    // A vector picture's id carries the 144, while a raster picture leaves it out unless the last
    // argument asks for it.
    EXPECT_EQ(BitmapFragmentManager::makeId("icon.svg", 144, false), hashSignedText("144*icon.svg"));
    EXPECT_EQ(BitmapFragmentManager::makeId("photo.png", 144, true), hashSignedText("144*photo.png"));
    // Without an atlas the serial field is 0.
    EXPECT_EQ(SharedImageStore::makeKey("photo.png", 96, 64, 2), hashSignedText("0|0|2|0|photo.png"));
    // The raster key above has zeros where this one has 96 and 64, so raster loads that differ in
    // those values share an image. The 2 stays in both keys.
    EXPECT_EQ(SharedImageStore::makeKey("icon.svg", 96, 64, 2), hashSignedText("96|64|2|0|icon.svg"));
    EXPECT_EQ(hashSignedText(""), 0x811C9DC5u);
}

// The largest atlas picture is the current context's option, read at each
// load; 0 lifts the limit on that axis.
TEST_F(BitmapFragmentTest, TheAtlasLimitFollowsTheContextsOptions) {
    ASSERT_NE(ZRSystem::getCurrentContext(), nullptr);
    // A reference into the live context: changes below affect the next load, and would affect
    // later tests if they were not reset at the end.
    ContextOptions& options = ZRSystem::getOptions();
    BitmapFragmentManager manager;
    // Limits, picture size and expected place. 200 x 20 fits within 256 x 128, while 100 x 20 is
    // too wide for a limit of 64.
    struct Case {
        uint16_t limitX, limitY;
        int w, h;
        bool atlas;
    } cases[] = {{256, 128, 200, 20, true}, {64, 128, 100, 20, false}, {0, 0, 300, 300, true}};
    ZRID id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.limitX << "," << c.limitY << " " << c.w << "x" << c.h);
        options.maxAtlasItemSizeX = c.limitX;
        options.maxAtlasItemSizeY = c.limitY;
        const Bytes pixels = test::patternRgba(c.w, c.h, false);
        BitmapFragment* fragment =
            manager.createNewFragment(id++, {c.w, c.h}, static_cast<size_t>(c.w) * 4, pixels.data(), 0);
        ASSERT_NE(fragment, nullptr);
        // An image outside the atlas has 0xFFFF as its atlas rectangle.
        EXPECT_EQ(atlasRectOf(fragment->image) != 0xFFFF, c.atlas);
    }
    options = ContextOptions{};
    manager.clear();
}

TEST_F(BitmapFragmentTest, SmallPicturesGoToTheAtlasLargeOnesGetTextures) {
    BitmapFragmentManager manager;
    struct Case {
        int w, h;
        BitmapLoadTarget target;
        bool atlas;
    };
    // The default limit is 128 on each axis, so 129 on either one is too much. Target 1 puts a
    // picture in the atlas even at 200 wide, while targets 2 and 6 give a texture of its own even
    // at 4 x 4.
    const Case cases[] = {{128, 128, 0, true}, {129, 10, 0, false}, {10, 129, 0, false},
                          {200, 20, 1, true},  {4, 4, 2, false},    {4, 4, 6, false}};
    ZRID id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " target " << c.target);
        const Bytes pixels = test::patternRgba(c.w, c.h, false);
        BitmapFragment* fragment =
            manager.createNewFragment(id++, {c.w, c.h}, static_cast<size_t>(c.w) * 4, pixels.data(), c.target);
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(atlasRectOf(fragment->image) != 0xFFFF, c.atlas);
        // Together with the check above, this makes sure that an image has an atlas place or a
        // texture, never both or neither.
        EXPECT_EQ(zr::textureOf(fragment->image) != 0xFFFF, !c.atlas);
        const qk::RectT<int> rect = fragment->getRect();
        EXPECT_EQ(rect.w, c.w);
        EXPECT_EQ(rect.h, c.h);
        std::vector<uint32_t> read;
        qk::Vec2T<int> size;
        // Atlas pictures read back from the atlas's copy; textures need the
        // owner's pixel callback.
        EXPECT_EQ(manager.readPixels(fragment->id, read, size), c.atlas);
        if (c.atlas) {
            EXPECT_EQ(std::memcmp(read.data(), pixels.data(), pixels.size()), 0);
        }
    }
    manager.clear();
    EXPECT_EQ(manager.getCount(), 0u);
}

TEST_F(BitmapFragmentTest, PresetsCompressOwnTexturesUnlessKeptUncompressed) {
    // The renderer must be able to sample BC7 for compressed textures to be used, and the mode
    // below must be on as well.
    renderer.bc7 = true;
    texcomp::setConfiguredMode(TextureCompression::Fast);
    BitmapFragmentManager manager;
    const Bytes pixels = test::patternRgba(10, 10, true);
    BitmapFragment* compressed = manager.createNewFragment(1, {10, 10}, 40, pixels.data(), 2);
    // Targets 2 and 6 both ask for an own texture; 6 also keeps it uncompressed.
    BitmapFragment* plain = manager.createNewFragment(2, {10, 10}, 40, pixels.data(), 6);
    // Set back before the assertions, because a failing ASSERT leaves the test at once and the
    // mode would stay on for later tests.
    texcomp::setConfiguredMode(TextureCompression::Off);
    ASSERT_NE(compressed, nullptr);
    ASSERT_NE(plain, nullptr);
    const Texture* blocks = backendTexture(zr::textureOf(compressed->image));
    const Texture* rgba = backendTexture(zr::textureOf(plain->image));
    ASSERT_NE(blocks, nullptr);
    EXPECT_TRUE(blocks->bc7);
    // Compressed textures cover whole 4 x 4 blocks, so 10 rounds up to 12. The plain one keeps its
    // 10.
    EXPECT_EQ(blocks->width, 12);
    EXPECT_EQ(rgba->width, 10);
    EXPECT_FALSE(rgba->bc7);
    EXPECT_EQ(rgba->pixels, pixels);
    manager.clear();
}

TEST_F(BitmapFragmentTest, ManagersShareOneImageUntilTheLastFragmentGoes) {
    ASSERT_TRUE(test::runConvert("-size 200x20 xc:orange " + dir.path("wide.png")));
    const std::string path = dir.path("wide.png");
    BitmapFragmentManager first;
    BitmapFragmentManager second;
    BitmapFragment* a = first.loadShared(7, path, 96, 0, 0);
    BitmapFragment* b = second.loadShared(7, path, 192, 0, 0); // raster: dpi not in the key
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->image, b->image);
    EXPECT_EQ(a->size, (qk::Vec2T<int>{200, 20}));
    // Each manager holds one reference to the same image.
    EXPECT_EQ(store().refs(a->sharedKey), 2);
    const int before = destroyed;
    first.freeFragment(a);
    // Freeing the first fragment gives up a reference but destroys nothing, as the second manager
    // still uses the image.
    EXPECT_EQ(destroyed, before);
    EXPECT_EQ(store().refs(b->sharedKey), 1);
    // Copied now because clear() ends the life of b, and the key is still needed to look up the
    // count afterwards.
    const ZRID key = b->sharedKey;
    second.clear();
    EXPECT_EQ(destroyed, before + 1);
    EXPECT_EQ(store().refs(key), 0);

    // A taken id keeps its fragment whatever the path; a failed reload keeps
    // the old one.
    BitmapFragment* kept = first.loadShared(9, path, 96, 0, 0);
    // This test never creates other.png, so getting the old fragment back shows that the id
    // decides before the file matters.
    EXPECT_EQ(first.loadShared(9, dir.path("other.png"), 96, 0, 0), kept);
    // The null result reports the failure to the caller, while the fragment stays registered under
    // id 9.
    EXPECT_EQ(first.reloadShared(9, dir.path("missing.png"), 96, 0, 0), nullptr);
    EXPECT_EQ(first.getFragmentOrLoad(9), kept);
    EXPECT_EQ(first.reloadShared(9, path, 96, 0, 0), kept); // same parameters
    // The changed argument gives another shared key, so this time the picture is really loaded
    // again. kept is not used after this point.
    BitmapFragment* replaced = first.reloadShared(9, path, 96, 2, 0);
    ASSERT_NE(replaced, nullptr);
    EXPECT_NE(replaced->sharedKey, key);
    first.clear();
}

TEST_F(BitmapFragmentTest, CompressedBitmapsBecomeBc7TexturesOrDecodedPixels) {
    // Grey along the diagonal: one line in colour space, which a single
    // subset holds well, while rows out of place would show.
    Bytes source;
    // Grey values run from 0 to (5 + 5) * 20 = 200. Six is not a multiple of 4, so the edge blocks
    // are padded and decoding has to cut the picture back to 6 x 6.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            source.insert(source.end(), {static_cast<unsigned char>((x + y) * 20), static_cast<unsigned char>((x + y) * 20),
                                         static_cast<unsigned char>((x + y) * 20), 255});
    CompressedImage blocks;
    ASSERT_TRUE(texcomp::encodeBC7(source.data(), 6, 6, 24, TextureCompression::Balanced, blocks));
    // The bitmap adopts its pixels and frees them with free(), so it needs a malloc copy and
    // cannot take the vector's storage.
    auto* copy = static_cast<unsigned char*>(std::malloc(blocks.blocks.size()));
    std::memcpy(copy, blocks.blocks.data(), blocks.blocks.size());
    const BitmapData bitmap({6, 6}, copy, BitmapData::Compressed);
    BitmapFragmentManager manager;
    ImageHandle image = kInvalidImageHandle;
    ASSERT_TRUE(manager.upload(bitmap, 2, image)); // no BC7 sampling: decoded
    const Texture* texture = backendTexture(zr::textureOf(image));
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->bc7);
    EXPECT_EQ(texture->width, 6);
    // BC7 loses some detail, so the decoded pixels are compared by signal-to-noise ratio and not
    // byte for byte.
    EXPECT_GT(test::psnr(texture->pixels, source), 35.0);
    // upload() hands the image to the test, with no fragment to own it. It has to be freed before
    // the next upload overwrites the handle.
    SharedImageStore::freeHandle(image, SharedImageStore::currentAtlas());
    renderer.bc7 = true;
    ASSERT_TRUE(manager.upload(bitmap, 2, image));
    // Bitmap and target are the same as before; what the renderer can sample decides whether
    // blocks or decoded pixels are uploaded.
    EXPECT_TRUE(backendTexture(zr::textureOf(image))->bc7);
    SharedImageStore::freeHandle(image, SharedImageStore::currentAtlas());
    // BC7 is still on here, so it is the target of 0 and the small size that lead to the atlas.
    ASSERT_TRUE(manager.upload(bitmap, 0, image)); // small: atlas, decoded
    EXPECT_NE(atlasRectOf(image), 0xFFFF);
    SharedImageStore::freeHandle(image, SharedImageStore::currentAtlas());
}

} // namespace
} // namespace zr
