#include "zr/devtools/extras_widgets.h"

#include "ruler/zr_ruler.h"
#include "zr/resource/property/widget_registry.h"

namespace zr {

void registerExtrasWidgets() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    WidgetRegistry::instance().registerWidget<ZRRuler>(ZRValue::Null);
}

void ResourceEditor::registerEditor() {}

} // namespace zr
