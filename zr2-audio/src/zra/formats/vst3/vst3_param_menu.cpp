/*
 * Turns a parameter menu request taken from the instance into a context menu of the host and
 * brings the pick back. vst3ShowRequestedParamMenu stores the parameter in the target and adds the
 * items with it; executeMenuItem later posts the chosen tag for that parameter.
 */
#include "zra/formats/vst3/vst3_param_menu.h"

#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"

#include <cstring>

namespace zra {

using namespace vst3;

tresult Vst3ParamMenuTarget::queryInterface(const TUID iid, void** obj) {
    if (!obj) return result::kInvalidArgument;
    if (sameUid(iid, iid::FUnknown) || sameUid(iid, iid::IContextMenuTarget)) {
        *obj = static_cast<IContextMenuTarget*>(this);
        addRef();
        return result::kOk;
    }
    *obj = nullptr;
    return result::kNoInterface;
}

tresult Vst3ParamMenuTarget::executeMenuItem(int32_t tag) {
    // The tag is the item id set when the menu was built, cast back to unsigned.
    if (instance) instance->postParamMenuChoice(paramIndex, static_cast<unsigned>(tag));
    return result::kOk;
}

int vst3ShowRequestedParamMenu(PluginInstance& instance, IComponentHandler3* handler, IPlugView* view,
                               Vst3ParamMenuTarget& target, float scale) {
    ParamMenuRequest request;
    if (!instance.takeHostParamMenuRequest(request)) return 0;
    if (!instance.descriptor || request.paramIndex >= instance.descriptor->numParams) return 0;
    const ParamID id = instance.descriptor->params[request.paramIndex].id;
    IContextMenu* menu = handler ? handler->createContextMenu(view, &id) : nullptr;
    if (!menu) {
        instance.declineHostParamMenu(request);
        return 0;
    }
    // Must be set before popup, since the pick is posted with this index.
    target.paramIndex = request.paramIndex;
    const uint32_t count =
        request.itemCount < ParamMenuRequest::kMaxItems ? request.itemCount : ParamMenuRequest::kMaxItems;
    for (uint32_t i = 0; i < count; ++i) {
        const ParamMenuItem& from = request.items[i];
        ContextMenuItem item;
        std::memset(&item, 0, sizeof(item));
        // The extra zero byte ends the text even when the item fills its whole array.
        char text[sizeof(from.text) + 1] = {};
        std::memcpy(text, from.text, sizeof(from.text));
        toString128(text, item.name);
        item.tag = static_cast<int32_t>(from.id);
        item.flags = ((from.flags & 1) ? ContextMenuItem::kIsChecked : 0) |
                     ((from.flags & 2) ? ContextMenuItem::kIsDisabled : 0) |
                     ((from.flags & 4) ? ContextMenuItem::kIsSeparator : 0);
        menu->addItem(item, &target);
    }
    // Scales to the view's pixels and rounds: x 10 at scale 1.25 gives 12.5 + 0.5, so 13.
    menu->popup(static_cast<int32_t>(request.x * scale + 0.5f),
                static_cast<int32_t>(request.y * scale + 0.5f));
    // Gives back the reference that createContextMenu returned.
    menu->release();
    return 1;
}

} // namespace zra
