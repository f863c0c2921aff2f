#pragma once

#include "qk/string/immutable_string.h"
#include "zra/widgets/svg_panel.h"

#include <cstdint>
#include <vector>

namespace zra {

struct EditorContext;
struct PluginDescriptor;

// Asked first for every slot: a new parentless widget, or null to let the
// builder choose by role. paramIndex is -1 when the slot names no parameter.
using SvgSlotFactory = zr::ZRWidget* (*)(void* user, const SvgSlot& slot, int paramIndex);

// Loads the document into a new panel with one widget per slot, each bound
// to its slot's parameter; null when the document cannot be loaded. The
// caller adds the panel to its tree.
SvgPanel* buildSvgPanel(const EditorContext& ctx, const qk::ImmutableString& path, const SvgPanelStyle& style,
                        SvgSlotFactory factory, void* user);

// The parameter index a slot resolves to (its param, else its id), or -1.
int slotParamIndex(const PluginDescriptor& descriptor, const SvgSlot& slot);

// Clears out, then appends every parameter that is neither bypass nor
// hidden and that no slot resolves to, in table order; the count added.
int findParamsWithoutSvgControl(const SvgPanel& panel, const PluginDescriptor& descriptor,
                                std::vector<uint16_t>& out);

} // namespace zra
