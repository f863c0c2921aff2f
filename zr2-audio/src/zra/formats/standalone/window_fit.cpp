/*
 * Works out the main window's opening size first and its position from that, leaving the flags
 * false for whatever the inputs cannot decide.
 */
#include "zra/formats/standalone/window_fit.h"

#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"

#include <algorithm>

namespace zra {

namespace {
constexpr float kAreaShare = 0.9f;
constexpr int kTitleRoom = 32;
} // namespace

MainWindowPlacement placeMainWindow(const PluginInstance& instance, const qk::RectT<int>* area) {
    MainWindowPlacement out;
    if (instance.descriptor == nullptr) return out;
    const PluginDescriptor& d = *instance.descriptor;
    int w = d.editorWidth;
    int h = d.editorHeight;
    const bool fits = area != nullptr && area->w >= 1 && area->h >= 1 && w >= 1 && h >= 1;
    if (fits) {
        // The tighter side wins and nothing is enlarged: a 1000 by 1880 editor in a 1920 by 1080
        // area gets (972 - 32) / 1880 = 0.5, so 500 by 940.
        const float scale = std::min({1.0f, kAreaShare * float(area->w) / float(w),
                                      (kAreaShare * float(area->h) - float(kTitleRoom)) / float(h)});
        if (scale < 1.0f) {
            w = std::max(1, int(scale * float(w)));
            h = std::max(1, int(scale * float(h)));
        }
    }
    if (w >= 1 && h >= 1) {
        // The limits may grow the shrunk size past the area again, so centring waits for them and
        // its lower bounds keep the top left corner inside.
        if (d.editorResizable) instance.applyEditorSizeConstraints(w, h, 1.0f);
        out.width = w;
        out.height = h;
        out.hasSize = true;
    }
    if (fits && w >= 1 && h >= 1) {
        out.x = area->x + std::max(0, (area->w - w) / 2);
        out.y = area->y + std::max(kTitleRoom, (area->h - h) / 2);
        out.hasPosition = true;
    }
    return out;
}

} // namespace zra
