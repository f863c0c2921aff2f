#pragma once

namespace zr {

class ZRWidget;

// Hands an instance's recent audio (its visualizer source, null to
// disconnect) to every widget below root that shows audio; answers how many
// took it. No analysis view reads a source yet, so none does.
int wireVisualizers(ZRWidget* root, const void* source);

} // namespace zr
