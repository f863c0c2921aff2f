#include "zr/containers/zr_base_window.h"
#include "zr/containers/zr_expander.h"
#include "zr/containers/zr_scroll_container.h"
#include "zr/containers/zr_toggle_container.h"
#include "zr/containers/zr_window.h"
#include "zr/containers/zr_window_buttons.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_check_box.h"
#include "zr/controls/zr_label.h"
#include "zr/controls/zr_scroll_bar.h"
#include "zr/controls/zr_grid_widget.h"
#include "zr/controls/zr_icon.h"
#include "zr/controls/zr_image_widget.h"
#include "zr/controls/zr_link_button.h"
#include "zr/controls/zr_shape.h"
#include "zr/controls/zr_mover.h"
#include "zr/controls/zr_progress_spinner.h"
#include "zr/controls/zr_separator.h"
#include "zr/controls/zr_slider.h"
#include "zr/controls/zr_stack.h"
#include "zr/controls/zr_svg_widget.h"
#include "zr/controls/zr_switch.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/layout/zr_flex_box.h"
#include "zr/layout/zr_grid.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/zr_css_root_widget.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// The framework's widget classes, in the order resource editors list them.
// Each family that is added to the framework puts its classes in their place
// in this list.
void registerDefaultWidgets() {
    WidgetRegistry& registry = WidgetRegistry::instance();
    if (registry.isRegistered("ZRWidget")) return;
    registry.registerWidget<ZRWidget>(ZRValue::Null);
    registry.registerWidget<ZRBoxLayout>(ZRValue::Null);
    registry.registerWidget<ZRFlexBox>(ZRValue::Null);
    registry.registerWidget<ZRGrid>(ZRValue::Null);
    registry.registerWidget<ZRCSSRootWidget>(ZRValue::Null);
    registry.registerWidget<ZRWindowPanel>(ZRValue::Null);
    registry.registerWidget<ZRLabel>(ZRValue::String);
    registry.registerWidget<ZRButton>(ZRValue::Bool);
    registry.registerWidget<ZRCheckmark>(ZRValue::Bool);
    registry.registerWidget<ZRLabeledControl>(ZRValue::String);
    registry.registerWidget<ZRCheckBox>(ZRValue::Bool);
    registry.registerWidget<ZRRadioButton>(ZRValue::Bool);
    registry.registerWidget<ZRScrollBar>(ZRValue::Double);
    registry.registerWidget<ZRWindow>(ZRValue::Null);
    registry.registerWidget<ZRWindowButtons>(ZRValue::Null);
    registry.registerWidget<ZRScrollContainer>(ZRValue::Null);
    registry.registerWidget<ZRToggleContainer>(ZRValue::Bool);
    registry.registerWidget<ZRExpanderHeader>(ZRValue::Bool);
    registry.registerWidget<ZRExpander>(ZRValue::Bool);
    registry.registerWidget<ZRSlider>(ZRValue::Double);
    registry.registerWidget<ZRSwitch>(ZRValue::Bool);
    registry.registerWidget<ZRLinkButton>(ZRValue::Bool);
    registry.registerWidget<ZRSVGWidget>(ZRValue::Null);
    registry.registerWidget<ZRShape>(ZRValue::Null);
    registry.registerWidget<ZRGridWidget>(ZRValue::Null);
    registry.registerWidget<ZRImageWidget>(ZRValue::Null);
    registry.registerWidget<ZRIcon>(ZRValue::Null);
    registry.registerWidget<ZRSeparator>(ZRValue::Null);
    registry.registerWidget<ZRProgressSpinner>(ZRValue::Bool);
    registry.registerWidget<ZRBox>(ZRValue::Null);
    registry.registerWidget<ZRMover>(ZRValue::Null);
    registry.registerWidget<ZRStack>(ZRValue::Null);
}

} // namespace zr
