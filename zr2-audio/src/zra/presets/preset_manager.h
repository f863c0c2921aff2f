#pragma once

#include "zr/widget/zr_widget.h"
#include "zra/widgets/strip_menu_style.h"

#include <functional>
#include <string>

namespace zra {

class PresetLibrary;

// The preset browser panel over the editor. For now a placeholder that
// holds the editor's links and its open or closing state and shows nothing:
// opening it does not yet put anything on screen.
class PresetManager : public zr::ZRWidget {
    ZR_TYPED_OBJECT(PresetManager, zr::ZRWidget)

public:
    std::string_view cssTypeName() const override { return "PresetManager"; }

    // Loads entry n of the library's preset list.
    std::function<void(int)> onLoad;
    // The library index of the loaded preset, -1 for none.
    std::function<int()> loadedPreset;
    std::function<void()> onClosed;
    PresetLibrary* library = nullptr;
    // The bank that renames and deletions leave alone.
    std::string protectedBank;
    const kvui::StripMenuStyle* menuStyle = nullptr;
    zr::ZRWidget* menuHost = nullptr;
    // The share of the free height above the strip the panel takes.
    double heightFraction = 0.62;

    void reload() {}
    void poll() {}
    void animate(bool opening) { (void)opening; }
    void revealLoaded() {}
    void focusSearch() {}
    void endInlineEdits() {}

    // Shown, and not on its way out.
    bool isShown() const { return isVisibleCombined() && !closing; }
    bool closing = false;
    float scaleOfUI() const { return uiScale; }
};

} // namespace zra
