#pragma once

#include "zr/controls/menu/zr_menu_window.h"
#include "zra/widgets/strip_menu_style.h"

#include <vector>

namespace zra {

// The strip's popup menu: placed within the zoom panel's popup region, it
// fades in while rising a little, walks a row path down through its
// sub-menus on its own (so the menu opens at the current item), and a new
// press on whatever opened it closes it. Deletes itself when it closes, like
// every menu window.
class StripMenu : public zr::ZRMenuWindow {
    ZR_TYPED_OBJECT(StripMenu, zr::ZRMenuWindow)

public:
    StripMenu(zr::ZRWidget* target, zr::ZRID id, zr::PopupWindowOptions options, const kvui::StripMenuStyle* style);

    std::string_view cssTypeName() const override { return "ZRMenuWindow"; }
    void onProcess(const zr::ProcessProps& props) override;
    bool startAnimationsAdded() override;
    bool startAnimationsDying() override;
    void updateRect(bool animate) override;
    zr::ZRMenuWindow* onCreateSubMenuWindow(zr::ZRWidget* target, zr::ZRID id) override;

    // Shows the menu inside a fresh menu layer over the target's window root
    // when the style animates; a plain show otherwise.
    bool showInLayer(const zr::ShowMenuParams& params);

    // Rows to select and open, one per level, from this menu down.
    void setOpenPath(std::vector<int32_t> rows);
    const std::vector<int32_t>& openPath() const { return path; }
    bool openPathDone() const { return pathDone; }

    static constexpr int kMaxPathPasses = 31;

protected:
    void onWidgetInvokeEvent(zr::ZRWidget* w, const zr::WidgetEvent& event, bool& handled) override;

private:
    void animateOpening(zr::ZRWidget* subject, qk::Vec2T<float> pivot);

    const kvui::StripMenuStyle* style;
    std::vector<int32_t> path;
    bool pathDone = true;
    int32_t passes = 0;
    bool openingSubMenu = false;
};

} // namespace zra
