/*
 * Passes a path or a text to the widgets reader with this widget as the one to fill, then reports
 * the outcome to onResourceLoad and returns it. Having no reader counts as a failed load, which is
 * reported too.
 */
#include "zr/widget/zr_resource_widget.h"

#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/zr_system.h"

namespace zr {

bool ZRResourceWidget::loadResourceFile(const qk::ImmutableString& path) {
    WidgetsReader* reader = ZRSystem::getWidgetsReader();
    const bool ok = reader != nullptr && reader->loadFile(this, path.view());
    onResourceLoad(ok);
    return ok;
}

bool ZRResourceWidget::loadResourceString(const qk::ImmutableString& text) {
    WidgetsReader* reader = ZRSystem::getWidgetsReader();
    const bool ok = reader != nullptr && reader->loadStringData(this, text.view());
    onResourceLoad(ok);
    return ok;
}

bool ZRResourceWidget::loadResourceString(const qk::ImmutableString& text, const qk::ImmutableString& sourceName) {
    (void)sourceName;
    // The other overload already calls onResourceLoad, so it is not repeated here.
    return loadResourceString(text);
}

} // namespace zr
