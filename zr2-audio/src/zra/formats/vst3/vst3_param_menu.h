#pragma once

#include "zra/formats/vst3/vst3_interfaces.h"

namespace zra {

class PluginInstance;

// What a host context menu calls back when the user picks an item: the
// choice goes to the instance, which hands it to the editor. Lives inside the
// plug-in object; its count is for the host's sake only (main thread).
class Vst3ParamMenuTarget final : public vst3::IContextMenuTarget {
public:
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    uint32_t addRef() override { return ++refs; }
    uint32_t release() override { return --refs; }
    vst3::tresult executeMenuItem(int32_t tag) override;

    PluginInstance* instance = nullptr;
    uint32_t paramIndex = 0;

private:
    uint32_t refs = 1;
};

// Shows the editor's pending parameter menu request in the host's own menu.
// Returns 1 when the host showed it; otherwise the request goes back to the
// editor (0), or is dropped when it names no parameter.
int vst3ShowRequestedParamMenu(PluginInstance& instance, vst3::IComponentHandler3* handler,
                               vst3::IPlugView* view, Vst3ParamMenuTarget& target, float scale);

} // namespace zra
