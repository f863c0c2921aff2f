#include "zr/devtools/debug_info/pages/page_events.h"
#include "qk/string/format.h"

#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/devtools/debug_info/zr_debug_window.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/input/input_state.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <cstdio>
#include <string>

namespace zr {

namespace {

constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle Events\n"
                                 "ZRBoxLayout\n"
                                 "\taxis y\n"
                                 "\tdistribution gravity\n"
                                 "\tparent-background 1\n"
                                 "\tcross-axis-align start\n"
                                 "\tid outer_layout\n"
                                 "\tcss-class container-layout\n"
                                 "\tZRLogWidget\n"
                                 "\t\tid log\n"
                                 "\t\tpadding 10\n"
                                 "\tZRBoxLayout\n"
                                 "\t\tcss-class category-toolbar\n"
                                 "\t\tspacing 20\n"
                                 "\t\tZRCheckBox\n"
                                 "\t\t\ttext Pause\n"
                                 "\t\t\tid pause\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\tmain-axis-align end\n"
                                 "\t\t\tZRButton\n"
                                 "\t\t\t\ttext Clear\n"
                                 "\t\t\t\tid clear\n"
                                 "\t\t\t\tlp\n"
                                 "\t\t\t\t\tpref-width 77\n";

constexpr std::string_view kEventNames[] = {
    "Click",     "LongClick", "MouseDown",  "MouseUp",    "MouseMove",    "TouchDown", "TouchUp",
    "TouchMove", "TouchCancel", "Wheel",    "Changed",    "Edit",         "KeyDown",   "KeyUp",
    "KeyPressed", "KeyChar",  "HoverChanged", "Shortcut", "ContextMenu",  "Menu",      "DragEnter",
    "DragOver",  "DragLeave", "DragDrop",   "AnimationStop", "Custom"};

constexpr size_t kTextShown = 24;

} // namespace

std::string_view PageEventViewer::getEventTypeStr(EventType type) {
    const size_t index = size_t(type);
    return index < std::size(kEventNames) ? kEventNames[index] : std::string_view("[UNKNOWN]");
}

PageEventViewer::PageEventViewer() : feed("EventLog", LogLevel::Trace) {
    eventSlot.setCallback(this, &PageEventViewer::onWidgetInvokeEvent);
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    feed.setView(findWidget<ZRLogWidget>(makeZRID("log")));
}

PageEventViewer::~PageEventViewer() { eventSlot.disconnect(); }

void PageEventViewer::onVisibilityChanged() {
    if (getVisibility() != Visibility::Visible || getOpacity() <= 0) {
        eventSlot.disconnect();
        return;
    }
    if (InputState* input = InputState::current()) eventSlot.connect(input->widgetEvent);
}

bool PageEventViewer::onEvent(const WidgetEvent& event) {
    const uint32_t id = event.targetId();
    if (event.type == EventType::Changed && id == makeZRID("pause")) {
        paused = event.target->getValue() != 0;
        return true;
    }
    if (event.type == EventType::Click && id == makeZRID("clear")) {
        feed.clearView();
        return true;
    }
    return ZRWindowPanel::onEvent(event);
}

bool PageEventViewer::allowLog(const ZRWidget* widget) const {
    if (widget == nullptr || widget->getParent() == nullptr || isEventDestinationFor(widget)) return false;
    for (const ZRWidget* w = widget; w != nullptr; w = w->getParent()) {
        if (w == this || typedCast<ZRDebugWindow>(w) != nullptr || typedCast<PageEventViewer>(w) != nullptr)
            return false;
    }
    Context* context = ZRSystem::getCurrentContext();
    return context != nullptr && context->viewportMgr().getContainingViewport(widget) != nullptr;
}

void PageEventViewer::onWidgetInvokeEvent(ZRWidget* widget, const WidgetEvent& event, bool&) {
    if (paused) return;
    if (event.type == EventType::MouseDown || event.type == EventType::MouseUp || event.type == EventType::MouseMove)
        return;
    if (!allowLog(widget)) return;
    if (event.target != nullptr && event.target != widget && !allowLog(event.target)) return;

    std::string line = std::to_string(counter++) + ": ";
    line += getEventTypeStr(event.type);
    line += " (";
    line += widget->className();
    line += ") id: ";
    if (event.targetId() != 0) line += "(unavailable)";
    if (event.type == EventType::Changed && event.target != nullptr) {
        const qk::ImmutableString text = event.target->getText();
        const std::string_view shown = text.view().substr(0, kTextShown);
        char value[128];
        qk::snPrintf(value, sizeof(value), ", value: %.2f ('%.*s%s')", event.target->getValueDouble(),
                      int(shown.size()), shown.data(), text.view().size() > kTextShown ? "..." : "");
        line += value;
    }
    feed.log(LogLevel::Trace, line);
}

} // namespace zr
