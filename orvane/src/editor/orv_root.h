#pragma once

#include "qk/math/rect.h"
#include "zr/widget/zr_widget.h"
#include "zra/presets/preset_bank.h"
#include "zra/presets/preset_library.h"
#include "zra/widgets/computer_keyboard.h"
#include "zra/widgets/frame_poll.h"

#include <memory>

namespace kvui {
class CpuMeter;
class StatusStrip;
} // namespace kvui
namespace zra {
class PluginInstance;
class PresetManager;
class PresetSaveDialog;
} // namespace zra

namespace orvane {

// The editor's content root: paints black under everything, routes typing
// keys to the computer keyboard, and owns that keyboard, the strip's preset
// selector and the preset library. Its children are the zoom panel, the
// preset manager and, once asked for, the save dialog.
class OrvRoot : public zr::ZRWidget {
    ZR_TYPED_OBJECT(OrvRoot, zr::ZRWidget)

public:
    OrvRoot() = default;
    ~OrvRoot() override;

    std::string_view cssTypeName() const override { return "OrvRoot"; }
    bool onEvent(const zr::WidgetEvent& event) override;
    void onProcess(const zr::ProcessProps& props) override;
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;
    bool wantsKeyInput() const override { return keyboard.enabled(); }

    // The preset row of the strip, left to right, and the selector behind it.
    void buildBrowser(kvui::StatusStrip* strip, zr::ZRWidget* popups);
    void configureLibrary();
    // The preset manager panel and the links between it, the library and
    // the selector.
    void buildManager(kvui::StatusStrip* strip);
    void openSaveDialog();
    void toggleManager();
    // Keeps the manager and the dialog fitted to the root.
    void pollPanels();
    // Lets go of the instance before it goes: the tree may outlive it, and
    // nothing deleted later may reach it.
    void detachInstance();

    kvui::CpuMeter* cpuMeter = nullptr;
    std::shared_ptr<kvui::FramePoll> framePolls = std::make_shared<kvui::FramePoll>();
    zra::ComputerKeyboard keyboard;
    zra::PluginInstance* instance = nullptr;
    bool focusTaken = false;
    zra::PresetBank presets;
    zra::PresetLibrary library;
    zra::PresetManager* manager = nullptr;
    zra::PresetSaveDialog* saveDialog = nullptr;
    kvui::StatusStrip* strip = nullptr;
    zr::ZRWidget* popupRegion = nullptr;

private:
    qk::RectT<int> currentManagerRect() const;
    // Where the keys go once the save dialog closes: to the browser when it
    // is open (the press on SAVE gave them to the root), else the root.
    void refocusAfterDialog();
    // The library's record of the preset playing now; -1 for none.
    int loadedPresetIndex() const;
};

// Where the preset manager stands: full width less margins, bottom-aligned
// on the strip's top edge, taking a share of the free height but at least
// 360 units (when that much is free). scale <= 0 counts as 1.
qk::RectT<int> managerRect(double scale, qk::Vec2T<int> rootSize, int stripHeight, double heightFraction);

} // namespace orvane
