#pragma once

#include "zr/controls/zr_button.h"

namespace zra {

// Opens the standalone program's audio settings window, or closes it when
// open. Outside a PluginApp context a click is taken and does nothing.
class AudioSettingsButton : public zr::ZRButton {
    ZR_TYPED_OBJECT(AudioSettingsButton, zr::ZRButton)

public:
    AudioSettingsButton();
    std::string_view cssTypeName() const override { return "AudioSettingsButton"; }
    bool onEvent(const zr::WidgetEvent& event) override;
};

// A place-holder for the resource editor's button: created gone; a click is
// taken and does nothing, since the resource editor is not reachable here.
class ResourceEditorButton : public zr::ZRButton {
    ZR_TYPED_OBJECT(ResourceEditorButton, zr::ZRButton)

public:
    ResourceEditorButton();
    std::string_view cssTypeName() const override { return "ResourceEditorButton"; }
    bool onEvent(const zr::WidgetEvent& event) override;
};

} // namespace zra
