#pragma once

#include "zr/widget/zr_widget.h"

#include <functional>
#include <string>

namespace zra {

class PresetLibrary;

// The dialog that saves the current sound as a user preset. For now a
// placeholder: it keeps its links and its rectangle and shows nothing, so
// opening it does not yet put anything on screen.
class PresetSaveDialog : public zr::ZRWidget {
    ZR_TYPED_OBJECT(PresetSaveDialog, zr::ZRWidget)

public:
    std::string_view cssTypeName() const override { return "PresetSaveDialog"; }

    PresetLibrary* library = nullptr;
    // A preset file was written at this path.
    std::function<void(const std::string& path)> onSaved;
    std::function<void()> onClosed;

    // Nothing to open yet; it stays hidden.
    void openOver(const qk::RectT<int>& area) { (void)area; }
    bool isOpen() const { return false; }
};

} // namespace zra
