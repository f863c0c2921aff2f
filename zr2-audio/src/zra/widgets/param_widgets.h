#pragma once

namespace zr {
class ZRWidget;
}

namespace zra {

struct EditorContext;

// Registers "ParamKnob", "ParamCheckBox" and "ParamComboBox" once.
void registerParamWidgets();

// Binds every parameter widget below root (root itself excluded), depth
// first, to the table position of its parameter id in the instance's
// descriptor; widgets whose id is none or unknown stay unbound.
void bindParamWidgets(zr::ZRWidget* root, const EditorContext& context);

// The parameter id a parameter widget carries; -1 for other widgets.
long long paramIdOf(const zr::ZRWidget* widget);

} // namespace zra
