/*
 * Tests how ImageManager shares and releases images, and how AnimatedImage steps through GIF
 * frames. The manager tests compare the reps behind Image handles, and read the created and
 * destroyed counters to see when textures come and go. Dropping the last handle is what removes an
 * entry, so handle scopes are part of each test. The animation tests move a simulated clock and
 * process messages at each step, so no real time has to pass.
 */
#include "image_fixtures.h"
#include "texture_fixture.h"

#include "zr/file/file_path.h"
#include "zr/graphics/image/animated_image.h"
#include "zr/graphics/image/bitmap_data.h"
#include "zr/graphics/image/image_manager.h"
#include "zr/runtime/message_handler_private.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace zr {
namespace {

using test::Bytes;

class ImageManagerTest : public test::ImageTest {};

Bytes svgText(int w, int h) {
    // The rectangle is sized in percent, so it fills the picture whatever dimensions are asked
    // for.
    const std::string text = "<svg width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
                             "\"><rect width=\"100%\" height=\"100%\" fill=\"red\"/></svg>";
    return Bytes(text.begin(), text.end());
}

TEST_F(ImageManagerTest, RasterFilesAreSharedAcrossDpiScalableOnesAreNot) {
    ASSERT_TRUE(test::writeFile(dir.path("icon.svg"), svgText(10, 5)));
    ASSERT_TRUE(test::runConvert("-size 6x4 xc:blue " + dir.path("photo.png")));
    ImageManager manager;
    // The checks below use the difference from this count, so textures made earlier do not matter.
    const int before = created;
    const Image svg96 = manager.loadImage(FilePath(dir.path("icon.svg")), 96);
    const Image svg192 = manager.loadImage(FilePath(dir.path("icon.svg")), 192);
    EXPECT_NE(svg96.getImageRep(), svg192.getImageRep());
    EXPECT_EQ(svg96.size(), (qk::Vec2T<int>{10, 5}));
    // The size follows the DPI: 192 is twice 96, so 10 x 5 becomes 20 x 10.
    EXPECT_EQ(svg192.size(), (qk::Vec2T<int>{20, 10}));
    const Image png96 = manager.loadImage(FilePath(dir.path("photo.png")), 96);
    const Image png192 = manager.loadImage(FilePath(dir.path("photo.png")), 192);
    EXPECT_EQ(png96.getImageRep(), png192.getImageRep());
    EXPECT_EQ(png96.getImageRep()->state, ImageState::Loaded);
    // Two handles give a count of 2, so the manager's own entry does not count as a reference.
    // Otherwise an image could never be released by its users.
    EXPECT_EQ(png96.getImageRep()->refCount, 2);
    // Two textures for the SVG, one per DPI, and a single one for the shared PNG.
    EXPECT_EQ(created - before, 3);

    // From memory an SVG is rasterised once, at the first DPI asked for.
    const Bytes text = svgText(8, 8);
    const Image fromMemory = manager.loadImageFromMemory("mem.svg", text.data(), static_cast<int>(text.size()), 96);
    EXPECT_EQ(manager.getImage("mem.svg", 192).getImageRep(), fromMemory.getImageRep());
    EXPECT_EQ(fromMemory.size(), (qk::Vec2T<int>{8, 8}));
}

TEST_F(ImageManagerTest, FailuresStayCachedWhileHeldAndTheLastReleaseCleansUp) {
    ImageManager manager;
    const FilePath missing(dir.path("missing.png"));
    {
        const Image first = manager.loadImage(missing, 96);
        // A failed load still returns a handle with a rep, and the rep records the failure.
        // Callers must look at the state or size, not at empty().
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first.size(), (qk::Vec2T<int>{0, 0}));
        EXPECT_EQ(first.getImageRep()->state, ImageState::FileNotRead);
        // The file now exists, yet the next load must return the failed rep, since the first
        // handle keeps it cached.
        ASSERT_TRUE(test::runConvert("-size 2x2 xc:red " + dir.path("missing.png")));
        const Image again = manager.loadImage(missing, 96);
        EXPECT_EQ(again.getImageRep(), first.getImageRep()); // not tried again
    }
    // Both handles went out of scope above, which dropped the failed entry, so this load reads the
    // file afresh.
    const Image later = manager.loadImage(missing, 96);
    EXPECT_EQ(later.getImageRep()->state, ImageState::Loaded);

    const Bytes junk = {1, 2, 3};
    const Image broken = manager.loadImageFromMemory("junk.png", junk.data(), 3, 96);
    // Data that is present but cannot be decoded gives Failed, unlike the FileNotRead of a missing
    // file.
    EXPECT_EQ(broken.getImageRep()->state, ImageState::Failed);

    BitmapData bitmap({3, 2});
    bitmap.clearPixels();
    {
        Image shown = manager.loadImageFromBitmap("pixels", bitmap, 96);
        EXPECT_EQ(shown.size(), (qk::Vec2T<int>{3, 2}));
        EXPECT_EQ(destroyed, 0);
        // Clearing the only handle destroys the texture at once, without waiting for the scope or
        // the manager to end.
        shown.setImageRep(nullptr);
        EXPECT_EQ(destroyed, 1);
    }
    EXPECT_TRUE(manager.getImage("pixels", 96).empty());
    EXPECT_EQ(manager.loadImageFromBitmap("nothing", BitmapData(), 96).getImageRep()->state, ImageState::Failed);
}

TEST_F(ImageManagerTest, KeysHashSignedBytesAndImagesOutliveTheirManager) {
    EXPECT_EQ(ImageManager::nameAndDpiHash("", 0), 0u);
    // The empty name contributes nothing, so the key is just the DPI in the upper half: 96 << 16 =
    // 6291456.
    EXPECT_EQ(ImageManager::nameAndDpiHash("", 96), 96u << 16);
    // One byte 0xE9 enters as 0xFFFFFFE9.
    const uint32_t expected = (0x811C9DC5u ^ 0xFFFFFFE9u) * 16777619u;
    // This is one FNV-1a step with a sign-extended byte. Hashing through unsigned char would feed
    // in 0xE9 and give a different key.
    EXPECT_EQ(ImageManager::nameAndDpiHash("\xE9", 0), expected);

    // Declared outside the manager's scope so that it is still holding its rep when the manager is
    // destroyed.
    Image survivor;
    {
        ImageManager manager;
        BitmapData bitmap({1, 1});
        survivor = manager.loadImageFromBitmap("kept", bitmap, 96);
        manager.destroyTextures();
        EXPECT_EQ(survivor.size(), (qk::Vec2T<int>{0, 0}));
        EXPECT_EQ(manager.texturesDestroyed, 1);
    }
    // The manager clears this pointer when it goes, which lets the last handle release the rep
    // without reaching into a destroyed object.
    EXPECT_EQ(survivor.getImageRep()->manager, nullptr);
    survivor.setImageRep(nullptr); // frees the rep without the manager
}

class AnimationTest : public test::ImageTest {
protected:
    // Three 2 x 1 frames of red, green and blue, with the given delays.
    Bytes threeFrames(int d0, int d1, int d2) {
        std::vector<test::GifFrame> frames;
        for (int i = 0; i < 3; ++i) {
            test::GifFrame frame;
            frame.w = 2;
            frame.delayCs = i == 0 ? d0 : i == 1 ? d1 : d2;
            // The frame is 2 wide and 1 high by default, so it needs exactly two indices.
            frame.indices = {static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
            frames.push_back(frame);
        }
        return test::makeGif(2, 1, {0xFF0000, 0x00FF00, 0x0000FF}, frames);
    }

    // Moves the clock in steps of a millisecond up to t seconds after the
    // test began, delivering what is due at each step.
    void runUntil(double t) {
        // The step is kept between calls, so t counts from the start of the test and must not go
        // backwards: a smaller t than before delivers nothing.
        for (; step <= static_cast<int>(t * 1000.0); ++step) {
            backend.time = 1.0 + step * 0.001;
            MessageHandlerPrivate::current()->processMessages();
        }
    }
    int step = 0;

    // Only the first pixel is read, which is enough because each frame has a single colour.
    unsigned char shownRed(const AnimatedImage& animation) { return backendTexture(animation.texture)->pixels[0]; }
    unsigned char shownGreen(const AnimatedImage& animation) { return backendTexture(animation.texture)->pixels[1]; }
};

TEST_F(AnimationTest, FramesLoopWithTheirOwnDelays) {
    const Bytes gif = threeFrames(10, 0, 20); // 100 ms, 100 ms (zero), 200 ms
    AnimatedImage animation;
    ASSERT_TRUE(animation.loadFromMemory(gif.data(), static_cast<int>(gif.size())));
    ASSERT_NE(backendTexture(animation.texture), nullptr);
    EXPECT_EQ(shownRed(animation), 255);
    // From here frame 1 is due at 100 ms, frame 2 at 200 ms and the loop at 400 ms. The checks
    // stay at least 5 ms away from these moments, so the millisecond steps cannot tip them.
    animation.start(nullptr);
    runUntil(0.095);
    EXPECT_EQ(animation.currentFrame, 0);
    runUntil(0.105);
    EXPECT_EQ(animation.currentFrame, 1);
    EXPECT_EQ(shownGreen(animation), 255);
    runUntil(0.21);
    EXPECT_EQ(animation.currentFrame, 2);
    runUntil(0.39);
    EXPECT_EQ(animation.currentFrame, 2);
    runUntil(0.41);
    EXPECT_EQ(animation.currentFrame, 0); // loops
    EXPECT_EQ(shownRed(animation), 255);

    animation.stop();
    runUntil(1.0);
    EXPECT_EQ(animation.currentFrame, 0);
    animation.start(nullptr);
    // The restart at 1.0 s waits the first frame's full 100 ms again, so frame 1 is showing at
    // 1.11 s.
    runUntil(1.11);
    EXPECT_EQ(animation.currentFrame, 1);
}

TEST_F(AnimationTest, SingleFramesAndJunkAreRefused) {
    const Bytes one = test::makeGif(2, 1, {0xFF0000}, {[] {
                                        test::GifFrame f;
                                        f.w = 2;
                                        f.indices = {0, 0};
                                        return f;
                                    }()});
    AnimatedImage animation;
    EXPECT_FALSE(animation.loadFromMemory(one.data(), static_cast<int>(one.size())));
    EXPECT_EQ(animation.frameCount, 0);
    EXPECT_EQ(animation.texture, 0xFFFF);
    const Bytes gif = threeFrames(1, 1, 1);
    ASSERT_TRUE(animation.loadFromMemory(gif.data(), static_cast<int>(gif.size())));
    // A file that cannot be read leaves the loaded animation alone, whereas the undecodable data
    // further down clears it.
    EXPECT_FALSE(animation.loadFromFile(FilePath(dir.path("none.gif"))));
    EXPECT_EQ(animation.frameCount, 3); // what was loaded stays
    // Ten bytes hold only the signature and the canvas size, so the data ends inside the header.
    EXPECT_FALSE(animation.loadFromMemory(gif.data(), 10));
    EXPECT_EQ(animation.frameCount, 0);
}

} // namespace
} // namespace zr
