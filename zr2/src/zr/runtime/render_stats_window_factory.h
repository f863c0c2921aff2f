#pragma once

namespace zr {

class ZRBaseWindow;

// Makes the window that shows the render statistics while the option is on.
// The developer tools install it when the program starts; without one the
// option shows nothing.
using RenderStatsWindowFactory = ZRBaseWindow* (*)();

void setRenderStatsWindowFactory(RenderStatsWindowFactory factory);
RenderStatsWindowFactory renderStatsWindowFactory();

} // namespace zr
