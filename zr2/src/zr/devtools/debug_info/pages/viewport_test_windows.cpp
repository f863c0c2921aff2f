/*
 * Provides two windows for trying out viewports. The first builds its controls from a resource
 * text and lets them act on the window itself: its title, its opacity and its background. The
 * second shows a translucent circle. In the first, the ids written in the text are the link
 * between layout and code: the constructor and onEvent() find the controls by them, so an id must
 * change in both places.
 */
#include "zr/devtools/debug_info/pages/viewport_test_windows.h"

#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/widget/widget_event.h"

#include <algorithm>

namespace zr {

namespace {

// Nesting is expressed by tabs. The box with id "background" is the outermost widget, and the rows
// from contentRow() follow one tab deeper as its children, so this text must come first and end
// with a newline.
constexpr const char* kTestWindowHead = "WindowInfo\n"
                                        "\ttitle: \"Test Window\"\n"
                                        "ZRBoxLayout\n"
                                        "\tid background\n"
                                        "\taxis y\n"
                                        "\tdistribution available\n"
                                        "\tcss-class category-toolbar\n"
                                        "\tmain-axis-align start\n"
                                        "\tparent-background 1\n"
                                        "\tcross-axis-size available\n"
                                        "\tcross-axis-align start\n"
                                        "\tlp\n"
                                        "\t\tpref-width 333\n";

// One labelled row of the window's content.
std::string contentRow(const char* align, const char* gravity, const char* body) {
    // The row itself sits one tab deep, so body must indent its widgets by at least two tabs to
    // become the row's children, and must end with a newline because the next row is appended
    // directly after it.
    return std::string("\tZRBoxLayout\n"
                       "\t\tspacing 15\n"
                       "\t\tcross-axis-size gravity\n"
                       "\t\tdistribution gravity\n"
                       "\t\tcss-class padding\n"
                       "\t\tcross-axis-align ") +
           align + "\n\t\tgravity " + gravity + "\n" + body;
}

std::string testWindowContent() {
    // Rows appear in the order they are joined: title, alpha, flags, then the background check
    // box. Each contentRow() call returns a std::string, which is what makes adding to the plain
    // character pointer valid.
    return kTestWindowHead +
           contentRow("center", "top bottom left",
                      "\t\tZRLabel\n\t\t\ttext Title\n"
                      "\t\tZREditField\n"
                      "\t\t\tid title\n"
                      "\t\t\tgravity left right top\n"
                      "\t\t\tadapt-to-content 0\n") +
           contentRow("center", "top left",
                      "\t\tZRLabel\n\t\t\ttext Alpha\n"
                      "\t\tZRNumberEditSlider\n"
                      "\t\t\tid alpha\n"
                      "\t\t\tgravity left right top\n"
                      "\t\t\tempty-value -9999\n"
                      "\t\t\tvalue 1\n") +
           contentRow("start", "top bottom left",
                      "\t\tZRLabel\n\t\t\ttext Flags\n"
                      "\t\tZREditField\n"
                      "\t\t\tid flags_text\n"
                      "\t\t\tread-only 1\n"
                      "\t\t\tmultiline 1\n"
                      "\t\t\tadapt-to-content 1\n"
                      "\t\tZRBoxLayout\n"
                      "\t\t\taxis y\n"
                      "\t\t\tZRColorButton\n"
                      "\t\t\t\tgravity left right top\n") +
           contentRow("start", "top bottom left",
                      "\t\tZRLabel\n"
                      "\t\tZRCheckBox\n"
                      "\t\t\ttext: \"Don't paint background\"\n"
                      "\t\t\tid no_background\n");
}

constexpr FillFlags kFill = 4;
constexpr StrokeFlags kStroke = 16;
constexpr WindowSettings kCircleSettings = 0x200;
constexpr ZRID kCircleClass = 0x816FA1BA;

} // namespace

std::string viewportFlagsText(uint32_t flags) {
    std::string text;
    // An entry is listed only if all of its bits are set: one with bits 0x3 is left out when flags
    // hold just 0x1. Each name, the last included, ends with a newline, giving one line per flag
    // in the multiline field.
    for (const ViewportFlagName& f : kViewportFlagNames)
        if ((flags & f.bits) == f.bits) text.append(f.name).append("\n");
    return text;
}

ZRViewportTestWindow::ZRViewportTestWindow(const qk::ImmutableString& title, uint32_t viewportFlags)
    : flags(viewportFlags) {
    // Registration comes before loading, since the text refers to widgets by their type names.
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(testWindowContent()));
    // The controls exist only once the text is loaded, so this has to follow it. A control that is
    // not found is skipped.
    if (ZRWidget* field = findWidget<ZRWidget>(makeZRID("flags_text")))
        field->setText(qk::ImmutableString(viewportFlagsText(flags)));
    if (ZRWidget* field = findWidget<ZRWidget>(makeZRID("title"))) field->setText(title);
}

bool ZRViewportTestWindow::onEvent(const WidgetEvent& event) {
    // The branches below read their new value from the target, so a change without one goes to the
    // base class along with the other event types.
    if (event.type != EventType::Changed || event.target == nullptr) return ZRDockWindow::onEvent(event);
    const ZRID id = event.targetId();
    if (id == makeZRID("title")) {
        setText(event.target->getText());
        return true;
    }
    if (id == makeZRID("alpha")) {
        // Acts on the platform window of this window's own viewport. Without a viewport manager
        // nothing is changed, but the event still counts as handled.
        if (ViewportMgr* mgr = ViewportMgr::current())
            mgr->platformSetWindowOpacity(getOwnedViewport(), float(event.target->getValueDouble()));
        return true;
    }
    if (id == makeZRID("no_background")) {
        if (ZRWidget* background = findWidget<ZRWidget>(makeZRID("background"))) {
            const bool off = event.target->getValue() != 0;
            // The two settings are kept opposite. Ticking the box turns the background off;
            // clearing it restores the parent background that the resource text starts with.
            background->setPaintNoBackground(off);
            background->setPaintParentBackground(!off);
            background->invalidate();
        }
        return true;
    }
    return ZRDockWindow::onEvent(event);
}

void ZRCircleTestWidget::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> r = getPaddingRect();
    // Half the shorter side less a scaled margin of 6: a 200 x 100 box at scale 1 gives 44. The
    // margin leaves room for the outline, which reaches half its width of 3 beyond the radius.
    // Boxes of 12 or less on a side give no positive radius and draw nothing.
    const float radius = float(std::min(r.w, r.h)) / 2 - dimConv().scaleFloat(6);
    if (list == nullptr || radius <= 0) return;
    // One path serves both calls: the half-transparent fill first, then the opaque white outline
    // over its edge.
    list->beginPath();
    list->circle(float(r.x) + float(r.w) / 2, float(r.y) + float(r.h) / 2, radius);
    list->fillPath(qk::Color(0, 255, 255, 255).transparent(0.5f), kFill);
    list->strokePath(qk::Color(0xFFFFFFFFu), dimConv().scaleFloat(3), kStroke);
}

ZRCircleTestWindow::ZRCircleTestWindow() {
    setWindowSettings(kCircleSettings);
    addCSSClass(kCircleClass);
    circle.setGravity(Gravity::All);
    // The circle is a member handed over by address, so it becomes a child without being
    // heap-allocated; the destructor has to undo this link.
    addContentChildRelative(&circle, WidgetZRel::Before, nullptr);
}

// A destructor's body runs before its members are destroyed, so the circle is still intact when it
// is taken out of its parent.
ZRCircleTestWindow::~ZRCircleTestWindow() {
    // The circle is a member: unlink it so no one deletes it.
    if (ZRWidget* holder = circle.getParent()) holder->removeChild(&circle, InvokeInfo::Internal);
}

} // namespace zr
