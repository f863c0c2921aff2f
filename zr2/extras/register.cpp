#include "register.h"

#include "file_browser/zr_file_browser.h"
#include "file_browser/zr_file_browser_button_parent_dir.h"
#include "file_browser/zr_file_browser_path_edit.h"
#include "resource_editor/zr_grid_scroll_container.h"
#include "ruler/zr_ruler.h"
#include "text_editor/zr_text_editor.h"
#include "window_manager/zr_select_dropdown_window_set.h"
#include "zr/resource/property/widget_registry.h"
#include "zr_render_scale_container.h"

namespace zr {

void registerExtrasWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (registry.isRegistered("ZRFileBrowser")) return;
    // Kept in this order; widgets of the other extras folders join at their
    // place in the list as they are built.
    registry.registerWidget<ZRFileBrowser>(ZRValue::String);
    registry.registerWidget<ZRFileBrowserPathEdit>(ZRValue::String);
    registry.registerWidget<ZRFileBrowserButtonParentDir>(ZRValue::Int);
    registry.registerWidget<ZRRenderScaleContainer>(ZRValue::Null);
    registry.registerWidget<ZRRuler>(ZRValue::Null);
    registry.registerWidget<ZRWindowSetSelectDropdown>(ZRValue::Int);
    registerTextEditorWidgets();
    registry.registerWidget<ZRGridScrollContainer>(ZRValue::Null);
}

} // namespace zr
