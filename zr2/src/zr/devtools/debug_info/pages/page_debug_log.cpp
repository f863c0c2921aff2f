/*
 * Shows the memory log of ZRSystem in a log widget built from a text resource. The constructor
 * registers the devtools widgets, loads the resource and connects the widget to the log sink;
 * after that onEvent turns the Clear and Wrap buttons into calls on the same widget. The widget
 * pointer found at construction is shared by both, and is checked for null before use.
 */
#include "zr/devtools/debug_info/pages/page_debug_log.h"

#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

namespace zr {

namespace {

// The ids log, clear and wrap are the link to the code below. The wrap button is a toggle that
// starts with value 1.
constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle: \"Debug Log\"\n"
                                 "\tposition 180 100\n"
                                 "\tsize 550 430\n"
                                 "ZRBoxLayout\n"
                                 "\taxis y\n"
                                 "\tdistribution available\n"
                                 "\tcss-class container-layout\n"
                                 "\tgravity all\n"
                                 "\tZRBoxLayout\n"
                                 "\t\tgravity all\n"
                                 "\t\tZRLogWidget\n"
                                 "\t\t\tid log\n"
                                 "\t\t\treadonly 1\n"
                                 "\t\t\tpref-width 535\n"
                                 "\t\t\tpref-height 227\n"
                                 "\tZRBoxLayout\n"
                                 "\t\tcss-class toolbar\n"
                                 "\t\tspacing 10\n"
                                 "\t\tZRComboBox\n"
                                 "\t\t\ttext Debug\n"
                                 "\t\t\tpref-width 137\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\tmain-axis-align start\n"
                                 "\t\t\tZRButton\n"
                                 "\t\t\t\tid clear\n"
                                 "\t\t\t\ttext Clear\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\tmain-axis-align end\n"
                                 "\t\t\tZRButton\n"
                                 "\t\t\t\tid wrap\n"
                                 "\t\t\t\ttext Wrap\n"
                                 "\t\t\t\ttoggle-mode 1\n"
                                 "\t\t\t\tcss-class group-button\n"
                                 "\t\t\t\tvalue 1\n";

} // namespace

PageDebugLog::PageDebugLog() {
    // Has to come before the load, since the resource names ZRLogWidget, a devtools type that must
    // be known when the text is turned into widgets.
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    // A scoped object: it stays in force until the constructor returns, so it covers attaching the
    // sink below.
    AnimationBlocker blocked(true);
    logWidget = findWidget<ZRLogWidget>(makeZRID("log"));
    if (logWidget != nullptr) logWidget->setLogSink(ZRSystem::getMemoryLogSink());
}

bool PageDebugLog::onEvent(const WidgetEvent& event) {
    const uint32_t id = event.targetId();
    if (event.type == EventType::Click && id == makeZRID("clear")) {
        if (logWidget != nullptr) logWidget->clearLogDisplay();
        return true;
    }
    // Wrap is a toggle, so it is followed through Changed and not Click, and the new state is read
    // from the button: value 0 turns wrapping off, any other value turns it on.
    if (event.type == EventType::Changed && id == makeZRID("wrap")) {
        if (logWidget != nullptr) logWidget->setWordWrap(event.target->getValue() != 0);
        return true;
    }
    // Clicks on other widgets and changes of other controls go on to the base panel.
    return ZRWindowPanel::onEvent(event);
}

} // namespace zr
