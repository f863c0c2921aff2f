#pragma once

#include "vg/util/fons_atlas.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/process_env.h"

#include <gtest/gtest.h>
#include <memory>

namespace zr::test {

// A font manager back at its start-up state with no platform renderer, and
// an A8 atlas installed as the process's texture atlas.
class FontFixture : public ::testing::Test {
protected:
    void SetUp() override {
        FontManager::instance().reset();
        atlas = std::make_unique<FonsAtlas>(256, 256, 256, FonsAtlas::A8);
        previousAtlas = ProcessEnv::ms_processEnv.textureAtlas;
        ProcessEnv::ms_processEnv.textureAtlas = atlas.get();
    }
    void TearDown() override {
        FontManager::instance().reset();
        ProcessEnv::ms_processEnv.textureAtlas = previousAtlas;
    }

    FontManager& manager() { return FontManager::instance(); }

    std::unique_ptr<FonsAtlas> atlas;
    FonsAtlas* previousAtlas = nullptr;
};

} // namespace zr::test
