#include "zr/devtools/debug_info/zr_debug_window.h"

#include "zr/controls/zr_button.h"
#include "zr/devtools/debug_info/pages/page_config.h"
#include "zr/devtools/debug_info/pages/page_cursors.h"
#include "zr/devtools/debug_info/pages/page_debug_log.h"
#include "zr/devtools/debug_info/pages/page_dialogs.h"
#include "zr/devtools/debug_info/pages/page_events.h"
#include "zr/devtools/debug_info/pages/page_font_list.h"
#include "zr/devtools/debug_info/pages/page_keyboard_input.h"
#include "zr/devtools/debug_info/pages/page_multi_touch.h"
#include "zr/devtools/debug_info/pages/page_textures.h"
#include "zr/devtools/debug_info/pages/page_viewports.h"
#include "zr/devtools/debug_info/pages/page_widget_tree.h"
#include "zr/runtime/process_env.h"
#include "zr/styling/css/theme_sheet.h"
#include "zr/widget/widget_event.h"

namespace zr {

ZRDebugWindow::ZRDebugWindow() {
    setFlag(wflag::kStyleRoot, true);
    getCSSNode().typeHash = cssTypeId();
    // The framework's theme gives every widget of the pages its look; the
    // debug sheet, added after it at the same priority, overrides it. The
    // host's own sheets stay outside.
    styleRoot.ensureContext(*this);
    css::installDefaultStyleSheet(styleRoot.context);
    styleRoot.addSheet(*this, ProcessEnv::debugStyleSheet(), css::kPriorityTheme, false);
    setSizeDip({800, 500});
    setText(qk::ImmutableString("Debug Info"));

    tabContainer.addCSSClass(makeZRID("large"));
    tabContainer.setTabDistribution(LayoutDistribution::Preferred);
    tabContainer.setGravity(Gravity::All);
    tabContainer.setTabAlignment(Align::Top);
    tabContainer.setTabOverflowMode(TabOverflowMode::Dropdown);
    addContentChildRelative(&tabContainer, WidgetZRel::Before, nullptr);

    ZRWidget* firstTab = tabContainer.getTabButtonLayout()->getFirstChild();
    inspectButton = addLatch("inspect_arm", "inspect-btn", "Select a widget to inspect it", firstTab);
    pinButton = addLatch("stay_on_top", "pin-btn", "Keep the window on top", firstTab);

    // The pages built so far, in tab order.
    auto* treePage = new PageWidgetTree();
    treePage->setInspectLatch(inspectButton);
    widgetTreePage = treePage;
    tabContainer.addPage(treePage, qk::ImmutableString("Widget Tree"));
    tabContainer.addPage(new PageDebugLog(), qk::ImmutableString("Log"));
    tabContainer.addPage(new PageEventViewer(), qk::ImmutableString("Events"));
    tabContainer.addPage(new PageConfig(), qk::ImmutableString("Config"));
    tabContainer.addPage(new PageKeyInput(), qk::ImmutableString("Keyboard"));
    tabContainer.addPage(new PageMultiTouch(), qk::ImmutableString("Multi-Touch"));
    tabContainer.addPage(new PageCursors(), qk::ImmutableString("Mouse Cursors"));
    tabContainer.addPage(new PageDialogs(), qk::ImmutableString("Dialogs"));
    tabContainer.addPage(new PageViewports(), qk::ImmutableString("Viewports"));
    tabContainer.addPage(new PageTextures(), qk::ImmutableString("Textures"));
    tabContainer.addPage(new PageFontList(), qk::ImmutableString("Fonts"));
}

ZRDebugWindow::~ZRDebugWindow() {
    styleRoot.release();
    // The tab container is a member: unlink it so no one deletes it.
    if (ZRWidget* holder = tabContainer.getParent()) holder->removeChild(&tabContainer, InvokeInfo::Internal);
}

ZRButton* ZRDebugWindow::addLatch(std::string_view id, std::string_view cssClass, std::string_view tooltip,
                                  ZRWidget* before) {
    auto* button = new ZRButton();
    button->setToggleMode(true);
    button->setID(makeZRID(id));
    button->addCSSClass(makeZRID(cssClass));
    button->setTooltipText(qk::ImmutableString(tooltip));
    tabContainer.getTabButtonLayout()->addChildRelative(button, WidgetZRel::Before, before);
    return button;
}

void ZRDebugWindow::addTabPage(const qk::ImmutableString& title, ZRWidget* page) {
    tabContainer.addPage(page, title);
}

bool ZRDebugWindow::invokeCSSUpdatesInternal(const css::ComputedStyle* parentStyle, FontSpec parentCssFont,
                                             float letterSpacing, float lineHeight, uint8_t textTransform,
                                             float wordSpacing) {
    styleRoot.syncFromOuter(*this);
    return ZRDockWindow::invokeCSSUpdatesInternal(parentStyle, parentCssFont, letterSpacing, lineHeight,
                                                  textTransform, wordSpacing);
}

bool ZRDebugWindow::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Changed) {
        const uint32_t id = event.targetId();
        if (id == makeZRID("inspect_arm") && widgetTreePage != nullptr) {
            const bool on = event.target->getValue() != 0;
            if (on) tabContainer.setCurrentPage(widgetTreePage, false);
            widgetTreePage->setArmed(on);
            return true;
        }
        if (id == makeZRID("stay_on_top")) {
            setWindowSetting(window_setting::kStayOnTop, event.target->getValue() != 0);
            return true;
        }
    }
    return ZRDockWindow::onEvent(event);
}

} // namespace zr
