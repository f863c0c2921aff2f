/*
 * Drives a style context through registering, loading, reloading and promoting images without
 * decoding a picture. The fixture replaces hooks of the shared style environment with functions
 * that write each call into namespace-level vectors, and the tests compare those records with the
 * state the context keeps per registration. Direct loads end in gLoads, background raster jobs in
 * gJobs, while gStored lists what the image layer claims to hold. A job finishes only when a test
 * passes it to applyImageRaster, so the tests decide the order of completion.
 */
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_environment.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::css {
namespace {

// The loader receives the path as a string_view, so the record keeps its own string and stays
// readable after the call returns.
struct LoadCall {
    uint32_t id;
    std::string path;
    uint16_t resolution;
    int flags;
    int side;
};
std::vector<LoadCall> gLoads;
std::vector<StyleImageRasterJob> gJobs;
std::vector<uint32_t> gStored;
// While false, recordJob refuses before recording, so gJobs holds accepted jobs only.
bool gPoolAccepts = true;
// What loads as a texture of its own (flag 2) come to.
ImageLoadResult gTextureResult = ImageLoadResult::Loaded;

bool recordJob(StyleContext&, const StyleImageRasterJob& job) {
    if (!gPoolAccepts) return false;
    gJobs.push_back(job);
    return true;
}

// Answers from gStored alone. A recorded load does not add its id there, so a test that wants an
// image held by the image layer must push the id itself.
bool isStored(const StyleContext&, uint32_t id) {
    return std::find(gStored.begin(), gStored.end(), id) != gStored.end();
}

ImageLoadResult recordLoad(StyleContext&, uint32_t id, std::string_view path, uint16_t resolution, int flags,
                           int side) {
    gLoads.push_back({id, std::string(path), resolution, flags, side});
    // This path fails whatever the flags are, ahead of the texture result that a test may have
    // set.
    if (path == "missing.png") return ImageLoadResult::Failed;
    return (flags & 2) != 0 ? gTextureResult : ImageLoadResult::Loaded;
}

// Installs a loader that records its calls, and takes it out again.
class StyleImages : public ::testing::Test {
protected:
    void SetUp() override {
        // The environment is shared by all contexts, so the previous one is kept and TearDown puts
        // it back. Changing a copy leaves the hooks that are not replaced here as they were.
        saved = styleEnvironment();
        StyleEnvironment env = saved;
        env.loadImage = &recordLoad;
        env.startRaster = &recordJob;
        env.hasImage = &isStored;
        env.logWarning = [](std::string_view text) { gWarnings.emplace_back(text); };
        setStyleEnvironment(env);
        // The records outlive a fixture object, so without clearing them one test would count the
        // calls of the one before.
        gLoads.clear();
        gWarnings.clear();
        gJobs.clear();
        gStored.clear();
        gPoolAccepts = true;
        gTextureResult = ImageLoadResult::Loaded;
    }
    void TearDown() override { setStyleEnvironment(saved); }

    StyleEnvironment saved;
    StyleContext ctx;
    // Static, so that the logging lambda can reach it without capturing the fixture.
    static inline std::vector<std::string> gWarnings;
};

TEST_F(StyleImages, OneRegistrationPerKeyAndPath) {
    ctx.registerImage("a.png", "a.png", 0, false, true);
    ctx.registerImage("a.png", "a.png", 2, false, true);
    ASSERT_EQ(ctx.images.size(), 1u);
    EXPECT_EQ(ctx.getImageTarget(cssId("a.png")), 2) << "only the target changes";
    EXPECT_TRUE(gLoads.empty()) << "deferred";
    ctx.registerImage("a.png", "other/a.png", 0, false, true);
    ASSERT_EQ(ctx.images.size(), 2u);
    EXPECT_EQ(ctx.findRegistration(cssId("a.png"))->path.view(), "other/a.png") << "the newest is found";
    // Each entry carries an index into ctx.images, not the registration itself. The order is the
    // reverse of what findRegistration prefers: oldest first here, newest there.
    const auto all = ctx.registrationsOf(cssId("a.png"));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(ctx.images[all[0].registration].path.view(), "a.png") << "the oldest comes first";
}

TEST_F(StyleImages, EagerScalableAndMissingImages) {
    ctx.registerImage("icon.svg", "icon.svg", 0, true, false);
    EXPECT_TRUE(gLoads.empty()) << "a scalable image waits for its first request";
    EXPECT_FALSE(ctx.findRegistration(cssId("icon.svg"))->loaded);
    ctx.registerImage("b.png", "b.png", 2, false, false);
    ASSERT_EQ(gLoads.size(), 1u);
    EXPECT_EQ(gLoads[0].resolution, 96);
    EXPECT_EQ(gLoads[0].flags, 2);
    ctx.registerImage("missing.png", "missing.png", 0, true, false);
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_EQ(gWarnings[0],
              "CSS: registerImage failed for url(\"missing.png\") - file not found via VirtualFileSystem");
    ctx.loadDeferredImages();
    // The three are b.png, missing.png and now icon.svg. The failed load was recorded too, and it
    // is not tried again.
    EXPECT_EQ(gLoads.size(), 3u) << "only the image nobody loaded yet";
    EXPECT_EQ(gLoads.back().path, "icon.svg");
}

TEST_F(StyleImages, RasterSizesScalesAndReloads) {
    ctx.registerImage("s.svg", "s.svg", 0, false, true);
    // A fraction of a pixel counts as a whole one: 0.4 gives 1 and 10.5 gives 11. Rounding 0.4 to
    // the nearest number would give 0, the same as having no raster size.
    ctx.setBackgroundImageRasterSize(cssId("s.svg"), 0.4f);
    const StyleContext::ImageRegistration& image = *ctx.findRegistration(cssId("s.svg"));
    EXPECT_EQ(ctx.rasterSidePx(image), 1);
    ctx.setBackgroundImageRasterSize(cssId("s.svg"), 10.5f);
    EXPECT_EQ(ctx.rasterSidePx(image), 11);
    // A negative size is stored as 0, which takes the fixed size away again.
    ctx.setBackgroundImageRasterSize(cssId("s.svg"), -3);
    EXPECT_EQ(ctx.getImageRasterSize(cssId("s.svg")), 0);
    EXPECT_EQ(ctx.rasterSidePx(image), 0);

    ctx.setBackgroundImageRasterSize(cssId("s.svg"), 10);
    ctx.loadRegisteredImage(cssId("s.svg"));
    ASSERT_EQ(gLoads.size(), 1u);
    // The scale already is 1, so nothing changes and nothing reloads.
    EXPECT_FALSE(ctx.setRasterScale(1));
    // Scales are clamped to 0.25 through 8: 0.1 becomes 0.25 and 20 becomes 8.
    EXPECT_TRUE(ctx.setRasterScale(0.1f));
    EXPECT_EQ(ctx.rasterScale, 0.25f);
    EXPECT_TRUE(ctx.setRasterScale(20));
    EXPECT_EQ(ctx.rasterScale, 8);
    ASSERT_EQ(gLoads.size(), 3u) << "each change reloads the loaded image once";
    // Both values follow the clamped scale: 96 * 8 = 768 for the resolution and 10 * 8 = 80 for
    // the side.
    EXPECT_EQ(gLoads.back().resolution, 768);
    EXPECT_EQ(gLoads.back().side, 80);
    // The comparison is with the clamped value, so asking for 8 after 20 is no change.
    EXPECT_FALSE(ctx.setRasterScale(8));
    EXPECT_EQ(gLoads.size(), 3u);
}

TEST_F(StyleImages, PlaceholdersAndTextures) {
    ctx.registerImage("big.svg", "big.svg", 0, false, true);
    ctx.registerImage("small.png", "small.png", 0, false, true);
    ctx.setImagePlaceholder(cssId("big.svg"), cssId("big.svg"));
    EXPECT_EQ(ctx.findRegistration(cssId("big.svg"))->placeholderId, 0u) << "not its own placeholder";
    ctx.setImagePlaceholder(cssId("big.svg"), cssId("small.png"));
    ASSERT_EQ(gLoads.size(), 1u) << "the placeholder is readied at once";
    EXPECT_EQ(gLoads[0].path, "small.png");

    ctx.promoteImageToTexture(cssId("small.png"), true, false);
    EXPECT_EQ(ctx.getImageTarget(cssId("small.png")), 2);
    EXPECT_EQ(gLoads.size(), 2u) << "a loaded image is loaded again as its own texture";
    ctx.setImageUncompressed(cssId("small.png"), true);
    // 6 is the texture flag 2 together with 4 for uncompressed. Changing the setting on a loaded
    // image loads it again at once.
    EXPECT_EQ(gLoads.back().flags, 6);
    ctx.setBackgroundImageRasterSize(cssId("big.svg"), 16);
    ctx.promoteImageToTexture(cssId("big.svg"), true, false);
    EXPECT_EQ(ctx.getImageTarget(cssId("big.svg")), 0) << "a sized image stays unless asked";
}

// The image layer hands back a fragment it holds, whatever the flags: a
// reload must let go of one that no longer fits.
std::vector<int> gFreedFlags;
// Refuses to keep any fragment, and notes the load target at the time of asking. That shows
// whether the new target was already set when the old fragment was given up.
bool keepNone(StyleContext& context, const StyleContext::ImageRegistration& image) {
    gFreedFlags.push_back(context.loadTarget(image));
    return false;
}

TEST_F(StyleImages, PromotionWaitsForALoadThatIsNotPossibleYet) {
    // Starts from the fixture's environment so that the recording hooks stay in place; TearDown
    // removes this hook with the others.
    StyleEnvironment env = styleEnvironment();
    env.keepLoadedImage = &keepNone;
    setStyleEnvironment(env);
    struct Case {
        const char* name;
        ImageLoadResult texture;
        bool loaded;
        int target;
        // Flags of the loads after the first, atlas one.
        std::vector<int> loads;
    };
    const Case cases[] = {
        {"loads", ImageLoadResult::Loaded, true, 2, {2}},
        {"not yet: waits for the next request", ImageLoadResult::NotYet, false, 2, {2}},
        {"fails: back to the atlas", ImageLoadResult::Failed, true, 0, {2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The context lives through all cases, so each needs a key of its own to start from a
        // fresh registration.
        const std::string name = std::string(c.name) + ".png";
        const uint32_t id = cssId(name);
        ctx.registerImage(name, name, 0, false, false);
        // Drops the atlas load that the registration just made, leaving only what the promotion
        // causes.
        gLoads.clear();
        gFreedFlags.clear();
        gTextureResult = c.texture;
        ctx.promoteImageToTexture(id, true, false);
        EXPECT_EQ(ctx.getImageTarget(id), c.target);
        EXPECT_EQ(ctx.findRegistration(id)->loaded, c.loaded);
        // One entry even when the texture fails and a second load goes back to the atlas: the
        // fragment is asked about once, with target 2 already set.
        EXPECT_EQ(gFreedFlags, std::vector<int>{2}) << "the atlas fragment is let go";
        std::vector<int> flags;
        for (const LoadCall& call : gLoads)
            flags.push_back(call.flags);
        EXPECT_EQ(flags, c.loads);

        // The next request completes a promotion that had to wait.
        gTextureResult = ImageLoadResult::Loaded;
        ctx.loadRegisteredImage(id);
        EXPECT_TRUE(ctx.findRegistration(id)->loaded);
        EXPECT_EQ(gLoads.back().flags, c.target);
        // Only the waiting case loads once more, 1 + 1 = 2. The other two are loaded already, so
        // the request adds nothing.
        EXPECT_EQ(gLoads.size(), c.loads.size() + (c.loaded ? 0 : 1));
    }
}

TEST_F(StyleImages, PromotionOfImagesNotLoadedHere) {
    ctx.registerImage("held.png", "held.png", 0, false, true);
    ctx.registerImage("later.png", "later.png", 0, false, true);
    gStored.push_back(cssId("held.png"));
    // Held by the image layer without a load of this context: replaced at
    // once unless only loaded images are to be.
    ctx.promoteImageToTexture(cssId("held.png"), true, false);
    EXPECT_TRUE(gLoads.empty());
    // The image layer is asked by key, not by path, so this key needs its own entry in gStored
    // although the path is the same.
    ctx.registerImage("held2.png", "held.png", 0, false, true);
    gStored.push_back(cssId("held2.png"));
    ctx.promoteImageToTexture(cssId("held2.png"), false, false);
    ASSERT_EQ(gLoads.size(), 1u);
    EXPECT_EQ(gLoads[0].flags, 2);
    // Not held anywhere: the first load makes the texture.
    ctx.promoteImageToTexture(cssId("later.png"), false, false);
    EXPECT_EQ(gLoads.size(), 1u);
    ctx.loadRegisteredImage(cssId("later.png"));
    EXPECT_EQ(gLoads.back().flags, 2);
    // The promotion that loaded nothing still changed the target, so a later load of held.png
    // would make a texture.
    EXPECT_EQ(ctx.getImageTarget(cssId("held.png")), 2);
}

TEST_F(StyleImages, ScalableImagesRasteriseFourAtATime) {
    for (int i = 0; i < 5; ++i) {
        const std::string name = std::string("s").append(std::to_string(i)).append(".svg");
        ctx.registerImage(name, name, 0, false, true);
        // The request only starts a job, and with no placeholder there is nothing to show yet.
        EXPECT_FALSE(ctx.loadDeferredImage(cssId(name)));
    }
    ASSERT_EQ(gJobs.size(), 4u) << "the fifth waits";
    EXPECT_FALSE(ctx.findRegistration(cssId("s4.svg"))->rasterPending);
    // Applying a job marks its image as loaded and frees one of the four places, which the fifth
    // image needs below.
    EXPECT_TRUE(ctx.applyImageRaster(gJobs[0]));
    EXPECT_TRUE(ctx.findRegistration(cssId("s0.svg"))->loaded);
    ctx.loadDeferredImage(cssId("s4.svg"));
    EXPECT_EQ(gJobs.size(), 5u) << "a later request starts it";

    ctx.reloadImages();
    EXPECT_FALSE(ctx.applyImageRaster(gJobs[1])) << "a job of an older generation is dropped";
    EXPECT_FALSE(ctx.findRegistration(cssId("s1.svg"))->loaded);
    EXPECT_FALSE(ctx.applyImageRaster(gJobs[0])) << "nothing waits for it";

    gPoolAccepts = false;
    ctx.registerImage("late.svg", "late.svg", 0, false, true);
    // Jobs started above were never all applied. Without this reset the limit of four could hold
    // the request back before the pool is asked, and the refusal would go untested.
    ctx.rasterJobsInFlight = 0;
    ctx.loadDeferredImage(cssId("late.svg"));
    EXPECT_TRUE(ctx.findRegistration(cssId("late.svg"))->loaded) << "a refused job loads here";
    EXPECT_EQ(gLoads.back().path, "late.svg");
}

TEST_F(StyleImages, LazyLoadsUsePlaceholdersAndOuterContexts) {
    ctx.registerImage("big.svg", "big.svg", 0, false, true);
    ctx.registerImage("small.png", "small.png", 0, false, true);
    gStored.push_back(cssId("small.png"));
    ctx.setImagePlaceholder(cssId("big.svg"), cssId("small.png"));
    // True although big.svg itself is not loaded: its placeholder is in gStored and can be drawn.
    EXPECT_TRUE(ctx.loadDeferredImage(cssId("big.svg"))) << "the placeholder shows meanwhile";

    StyleContext inner;
    inner.setInheritFrom(&ctx);
    ctx.registerImage("outer.png", "outer.png", 0, false, true);
    // False does not mean that nothing happened. The request went on to the outer context, and the
    // load ran there, as the next checks show.
    EXPECT_FALSE(inner.loadDeferredImage(cssId("outer.png")));
    EXPECT_EQ(gLoads.back().path, "outer.png") << "the outer context loads what it registered";
    EXPECT_TRUE(ctx.findRegistration(cssId("outer.png"))->loaded);
    EXPECT_FALSE(inner.loadDeferredImage(cssId("nowhere.png")));
    // Ends the link while both contexts are alive; inner is destroyed before the fixture's ctx.
    inner.setInheritFrom(nullptr);
}

} // namespace
} // namespace zr::css
