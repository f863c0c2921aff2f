#pragma once

namespace zr {

class ZRWidget;

// For widgets drawn from a CSS background strip of frames stacked
// vertically: the CSS background is not painted under the strip, and the
// widget is fixed to the size of one frame. True when a usable strip exists.
bool applyStripSize(ZRWidget& widget, int frames);

} // namespace zr
