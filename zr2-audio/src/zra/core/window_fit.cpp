#include "zra/core/window_fit.h"

#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_instance.h"

#include <algorithm>
#include <cmath>

namespace zra {

namespace {
constexpr float kAreaShare = 0.9f;
constexpr int kTitleRoom = 32;
constexpr int kFrameRoom = 8;
// The editor's scales below the monitor's are tried in quarters: fine
// enough to use most of a small screen, coarse enough to keep its pixels
// in whole steps.
constexpr float kScaleStep = 0.25f;

bool usable(const qk::RectT<int>* area) {
    return area != nullptr && area->w >= 1 && area->h >= 1;
}

// Whether the editor's smallest size at `scale` fits the area in pixels.
bool minimumFits(const PluginInstance& instance, const qk::RectT<int>& area, float scale) {
    int w = 1, h = 1;
    instance.applyEditorSizeConstraints(w, h, scale);
    return w <= area.w && h + kTitleRoom <= area.h;
}
} // namespace

void fitToArea(const PluginInstance& instance, int& width, int& height, const qk::RectT<int>* area) {
    if (instance.descriptor == nullptr) return;
    if (usable(area) && width >= 1 && height >= 1) {
        const float scale = std::min({1.0f, kAreaShare * float(area->w) / float(width),
                                      (kAreaShare * float(area->h) - float(kTitleRoom)) / float(height)});
        if (scale < 1.0f) {
            width = std::max(1, int(scale * float(width)));
            height = std::max(1, int(scale * float(height)));
        }
    }
    if (width >= 1 && height >= 1 && instance.descriptor->editorResizable)
        instance.applyEditorSizeConstraints(width, height, 1.0f);
}

MainWindowPlacement placeMainWindow(const PluginInstance& instance, const qk::RectT<int>* area) {
    MainWindowPlacement out;
    if (instance.descriptor == nullptr) return out;
    const PluginDescriptor& d = *instance.descriptor;
    int w = d.editorWidth;
    int h = d.editorHeight;
    fitToArea(instance, w, h, area);
    if (w >= 1 && h >= 1) {
        out.width = w;
        out.height = h;
        out.hasSize = true;
    }
    if (usable(area) && out.hasSize) {
        out.x = area->x + std::max(0, (area->w - w) / 2);
        out.y = area->y + std::max(kTitleRoom, (area->h - h) / 2);
        out.hasPosition = true;
    }
    return out;
}

float fittingEditorScale(const PluginInstance& instance, const qk::RectT<int>& areaPixels, float monitorScale) {
    if (instance.descriptor == nullptr || !instance.descriptor->editorResizable || !usable(&areaPixels) ||
        !(monitorScale > 1.0f) || minimumFits(instance, areaPixels, monitorScale))
        return monitorScale;
    for (float scale = std::ceil(monitorScale / kScaleStep) * kScaleStep - kScaleStep; scale > 1.0f;
         scale -= kScaleStep)
        if (minimumFits(instance, areaPixels, scale)) return scale;
    return 1.0f;
}

qk::Vec2T<int> keepInArea(qk::Vec2T<int> position, qk::Vec2T<int> size, const qk::RectT<int>& area) {
    // The window manager's frame lies around the window: room for its
    // borders on each side, and for the title bar above, where there is any.
    const int slackX = std::max(0, area.w - size.x), slackY = std::max(0, area.h - size.y);
    const int side = std::min(kFrameRoom, slackX / 2);
    const int top = std::min(kTitleRoom, slackY), bottom = std::min(kFrameRoom, slackY - top);
    return {std::max(area.x + side, std::min(position.x, area.x + area.w - size.x - side)),
            std::max(area.y + top, std::min(position.y, area.y + area.h - size.y - bottom))};
}

} // namespace zra
