/*
 * Records a cacheable command list, replays it until it is drawn from a mesh on the GPU, and
 * compares the picture with the same shapes filled directly. The mesh count is checked after the
 * replays and again once the list is destroyed, so the test covers the mesh's lifetime as well as
 * its look.
 */
#include "gl_fixture.h"
#include "vg/command_list_cache.h"
#include "vg/command_list_replay.h"

#include <cmath>

// Cached lists drawn from meshes kept on the GPU look as the same fills
// drawn from the frame's own buffers.

namespace gltest {
namespace {

class GLResident : public GLFixture {};

TEST_F(GLResident, ResidentMeshesDrawLikeImmediateFills) {
    const vg::CommandListHandle list = vg::createCommandList(ctx, vg::CommandListFlags::Cacheable);
    for (int i = 0; i < 3; ++i) {
        vg::clBeginPath(ctx, list);
        vg::clRect(ctx, list, float(4 + 18 * i), 6, 12, 12);
        vg::clFillPath(ctx, list, vg::rgba(255, 0, 0, 255), 0);
    }
    // The alpha change is recorded between fills, so the cached form must keep the red squares
    // opaque and the blue one at half strength.
    vg::clGlobalAlphaSet(ctx, list, 0.5f);
    vg::clBeginPath(ctx, list);
    vg::clRect(ctx, list, 4, 30, 40, 20);
    vg::clFillPath(ctx, list, vg::rgba(0, 0, 255, 255), 0);
    // The translation is set outside the list, so it has to be applied to the stored mesh at
    // replay.
    auto replay = [&](vg::Context* c) {
        vg::transformTranslate(c, 3, 3);
        vg::submitCommandList(c, list);
    };
    // The first frame builds the cache; later ones draw its resident mesh.
    draw(replay);
    const Picture resident = draw(replay);
    const vg::CommandList* recorded = vg::getCommandList(ctx, list);
    ASSERT_NE(recorded->cache, nullptr);
    EXPECT_NE(recorded->cache->residentMesh, nullptr);
    // All four fills share a single mesh.
    EXPECT_EQ(renderer->counts().meshes, 1u);

    const Picture immediate = draw([](vg::Context* c) {
        vg::transformTranslate(c, 3, 3);
        for (int i = 0; i < 3; ++i) {
            vg::beginPath(c);
            vg::rect(c, float(4 + 18 * i), 6, 12, 12);
            vg::fillPath(c, vg::rgba(255, 0, 0, 255), 0);
        }
        vg::setGlobalAlpha(c, 0.5f);
        vg::beginPath(c);
        vg::rect(c, 4, 30, 40, 20);
        vg::fillPath(c, vg::rgba(0, 0, 255, 255), 0);
    });
    const int worst = maxDifference(resident, immediate);
    EXPECT_LE(worst, 2);
    EXPECT_EQ(resident.at(9, 12)[0], 255);
    // The blue rectangle lands at 7 to 47 across and 33 to 53 down; 255 at alpha 0.5 gives about
    // 128.
    EXPECT_NEAR(resident.at(20, 40)[2], 128, 2);
    if (worst > 2) ADD_FAILURE() << "saved " << savePicture(resident);
    vg::destroyCommandList(ctx, list);
    EXPECT_EQ(renderer->counts().meshes, 0u);
}

} // namespace
} // namespace gltest
