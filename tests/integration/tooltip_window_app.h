#pragma once

#include "glyph_ink.h"
#include "window_app.h"
#include "zr/widget/tooltip_manager.h"
#include "zr/widget/zr_tooltip.h"

#include <string>

namespace e2e {

// A scene whose tooltips a test hovers, in a window at a UI scale with the
// application's fonts; its sheet is on the main viewport's root too, where
// tooltips lie beside the styled widgets.
class TooltipWindowApp : public WindowApp {
protected:
    void openAt(int uiScale, bool popupWindows, const std::string& scene, const char* sheet) {
        scale = uiScale;
        setXftDpi(96 * scale);
        fonts.start();
        if (popupWindows) allowPopupWindows();
        open(600 * scale, 360 * scale, scene.c_str(), sheet);
        if (HasFatalFailure()) return;
        viewport->root->setOwnStyleContext(&styles);
        fonts.useAtlasOf(vgContext);
        settle();
    }
    void TearDown() override {
        if (HasFailure()) saveLastFrame();
        if (zr::TooltipManager* tips = zr::TooltipManager::current()) tips->killTooltips();
        if (viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        WindowApp::TearDown();
        fonts.stop();
        setXftDpi(0);
    }
    // The pointer comes to (x, y), moves on to (restX, restY) and rests
    // there past the show delay and the fade.
    zr::ZRTooltip* hoverAt(int x, int y, int restX, int restY) {
        pointerTo(x, y);
        settle(2);
        pointerTo(restX, restY);
        settle(2);
        step(1.05);
        for (int i = 0; i < 6; ++i)
            step(0.05);
        settle();
        zr::TooltipManager* tips = zr::TooltipManager::current();
        return tips != nullptr ? tips->getTooltip() : nullptr;
    }

    int scale = 1;
    ApplicationFonts fonts;
};

} // namespace e2e
