#pragma once

#include "zra/widgets/frame_poll.h"
#include "zra/widgets/strip_menu_word.h"

#include <cstdint>

namespace zra {
class PluginInstance;
}

namespace kvui {

// Chooses the value of a stepped parameter from a strip menu and shows it
// as the label and the value's name ("OS 2x").
class StripChoiceButton : public StripMenuWord, public FramePolled {
    ZR_TYPED_OBJECT(StripChoiceButton, StripMenuWord)

public:
    void setup(zra::PluginInstance* instance, uint32_t parameter, const char* label, const char* const* names,
               int32_t count, const char* tooltip);
    // Follows the parameter (also when automation moved it).
    void poll() override;

    int menuCount() const override { return count; }
    qk::ImmutableString menuText(int i) const override;
    int menuCurrent() const override { return choice; }
    void menuPick(int i) override;

    int32_t currentChoice() const { return choice; }

private:
    zra::PluginInstance* instance = nullptr;
    uint32_t parameter = 0;
    const char* label = "";
    const char* const* names = nullptr;
    int32_t count = 0;
    int32_t choice = -1;
};

} // namespace kvui
