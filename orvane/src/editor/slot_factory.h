#pragma once

#include "zra/widgets/frame_poll.h"
#include "zra/widgets/svg_slot.h"

#include <memory>
#include <string_view>

namespace zr {
class ZRWidget;
}
namespace zra {
class PluginInstance;
}

namespace orvane {

class OrvaneDSP;

// What the instrument's slot factory reads from its editor: the instance,
// the list that polls widgets each frame, the panel document's text, and
// the instance's processor (for the sounding note; may be null).
struct SlotFactoryUser {
    zra::PluginInstance* instance = nullptr;
    const OrvaneDSP* processor = nullptr;
    std::shared_ptr<kvui::FramePoll> framePoll;
    std::string_view svgText;
};

// The instrument's look-alike controls for panel slots: keyboard, sliders
// and caps; null for other roles and for slots without a parameter. user
// is a SlotFactoryUser.
zr::ZRWidget* slotFactory(void* user, const zra::SvgSlot& slot, int paramIndex);

// The hover text of parameter index 0..42, or empty.
std::string_view paramTooltip(int paramIndex);

// Keyboard options "lowest|count": decimal prefixes, below 1 (or missing
// count) taking 41 and 44.
void keyboardRange(std::string_view options, int& lowest, int& count);

} // namespace orvane
