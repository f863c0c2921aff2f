#pragma once

#include "platform_fonts.h"
#include "styled_frame_fixture.h"
#include "zr/graphics/font/font_manager.h"

#include <memory>
#include <utility>

namespace zr::test {

// A styled 400 x 300 frame whose text comes from the fixed font set, with
// an atlas of its own for the glyphs.
class FixedFontsFrameFixture : public StyledFrameFixture {
protected:
    void SetUp() override {
        FontManager::instance().reset();
        atlas = std::make_unique<FonsAtlas>(512, 512, 512, FonsAtlas::A8);
        previousAtlas = std::exchange(ProcessEnv::ms_processEnv.textureAtlas, atlas.get());
        installFixedFonts();
        StyledFrameFixture::SetUp();
    }
    void TearDown() override {
        StyledFrameFixture::TearDown();
        FontManager::instance().reset();
        FontconfigMatcher::setConfiguration(nullptr);
        ProcessEnv::ms_processEnv.textureAtlas = previousAtlas;
    }

    std::unique_ptr<FonsAtlas> atlas;
    FonsAtlas* previousAtlas = nullptr;
};

} // namespace zr::test
