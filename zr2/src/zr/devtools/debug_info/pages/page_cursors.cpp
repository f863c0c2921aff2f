/*
 * Builds a page of cursor buttons from a text resource and adds more buttons for cursor files
 * loaded at run time. The constructor loads the resource, finds the layouts by id and fills one of
 * them with a button per standard kind. Later files come in by two routes, the file dialog and a
 * drop on the page, and both end in loadCursors, which appends buttons or reports the paths that
 * failed. The ids in the resource text tie the layout to the lookups and to the click test in
 * onEvent.
 */
#include "zr/devtools/debug_info/pages/page_cursors.h"

#include "zr/containers/message_dialog.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/file/file_path.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/layout/zr_flex_box.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/runtime/context_services.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <string>
#include <vector>

namespace zr {

namespace {

// Tab depth gives the nesting, so main_layout can be found inside outer_layout. The ids
// outer_layout, main_layout, load_custom and custom_layout are looked up by the code below;
// renaming one here needs the same change there.
constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle \"Mouse Cursors\"\n"
                                 "ZRBoxLayout\n"
                                 "\tid outer_layout\n"
                                 "\taxis x\n"
                                 "\tdistribution gravity\n"
                                 "\tcss-class: \"padding large\"\n"
                                 "\tparent-background 1\n"
                                 "\tcross-axis-align start\n"
                                 "\tlp\n"
                                 "\t\tpref-width 300\n"
                                 "\t\tpref-height 200\n"
                                 "\tZRScrollContainer\n"
                                 "\t\tid cursor_scroll\n"
                                 "\t\tgravity all\n"
                                 "\t\tscroll-axis-x\n"
                                 "\t\t\tscrollbar off\n"
                                 "\t\t\tadapt-content shrink grow\n"
                                 "\t\tscroll-axis-y\n"
                                 "\t\t\tscrollbar auto\n"
                                 "\t\tlp\n"
                                 "\t\t\tpref-width 660\n"
                                 "\t\t\tpref-height 430\n"
                                 "\t\tZRFlexBox\n"
                                 "\t\t\tid main_layout\n"
                                 "\t\t\tdirection row\n"
                                 "\t\t\twrap wrap\n"
                                 "\t\t\tmain-gap 10\n"
                                 "\t\t\tcross-gap 10\n"
                                 "\t\t\tgravity left right top\n"
                                 "\t\t\tlp\n"
                                 "\t\t\t\tmin-width 5\n"
                                 "\t\t\t\tmin-height 5\n"
                                 "\tZRBoxLayout\n"
                                 "\t\taxis y\n"
                                 "\t\tcross-axis-size available\n"
                                 "\t\tgravity left top bottom\n"
                                 "\t\tspacing 10\n"
                                 "\t\tZRButton\n"
                                 "\t\t\tid load_custom\n"
                                 "\t\t\ttext \"Load Custom ...\"\n"
                                 "\t\t\tlp\n"
                                 "\t\t\t\twidth 120\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\tid custom_layout\n"
                                 "\t\t\taxis y\n"
                                 "\t\t\tdistribution gravity\n"
                                 "\t\t\tcross-axis-size available\n";

// Indexed by the numeric value of MouseCursorKind, so the order has to follow that enum: index 0
// is "default", index 5 is "pointer".
constexpr std::string_view kCursorNames[] = {
    "default",     "auto",        "none",     "context-menu", "help",        "pointer",     "progress",
    "wait",        "cell",        "crosshair", "text",        "vertical-text", "alias",     "copy",
    "move",        "no-drop",     "not-allowed", "grab",      "grabbing",    "e-resize",    "n-resize",
    "ne-resize",   "nw-resize",   "s-resize", "se-resize",    "sw-resize",   "w-resize",    "ew-resize",
    "ns-resize",   "nesw-resize", "nwse-resize", "col-resize", "row-resize", "all-scroll",  "zoom-in",
    "zoom-out"};
// Catches a kind added or removed without its name. It compares counts alone, so two swapped names
// would still compile and mislabel their buttons.
static_assert(std::size(kCursorNames) == size_t(MouseCursorKind::Count));

// Shared by the standard and the loaded cursors, which gives both sorts of button the same 120 by
// 40 size.
ZRCursorTestWidget* makeCursorButton(MouseCursor cursor, std::string_view text) {
    auto* button = new ZRCursorTestWidget(cursor);
    button->setText(qk::ImmutableString(text));
    LayoutParams params;
    params.setWidth(120);
    params.setHeight(40);
    button->setLayoutParams(params);
    return button;
}

} // namespace

std::string_view PageCursors::cursorName(int kind) {
    // With 36 names the valid range is 0 to 35; -1 and 36 both give an empty view instead of
    // reading past the table.
    return kind >= 0 && kind < int(std::size(kCursorNames)) ? kCursorNames[kind] : std::string_view();
}

PageCursors::PageCursors() {
    loadResourceString(qk::ImmutableString(kContent));
    outerLayout = findWidget<ZRBoxLayout>(makeZRID("outer_layout"));
    // The resource has to be loaded before this search, and the search starts from the outer
    // layout, so a missing outer layout also leaves no place for buttons.
    auto* buttons = outerLayout != nullptr ? outerLayout->findWidget<ZRFlexBox>(makeZRID("main_layout")) : nullptr;
    if (buttons == nullptr) return;
    // Walks the enum from 0 up to Count, so Count must stay last and the kinds must have no gaps.
    for (int kind = 0; kind < int(MouseCursorKind::Count); ++kind)
        buttons->addChildRelative(makeCursorButton(MouseCursor(kind), cursorName(kind)), WidgetZRel::Before,
                                  nullptr);
}

bool PageCursors::onEvent(const WidgetEvent& event) {
    // The load button is handled here and consumed. Other events are offered to onDragEvent first
    // and reach the base panel when that returns false.
    if (event.type == EventType::Click && event.targetId() == makeZRID("load_custom")) {
        openDialog(event.targetId());
        return true;
    }
    if (onDragEvent(event)) return true;
    return ZRWindowPanel::onEvent(event);
}

// Handles the four drag events and returns false for anything else, or when no DragDrop comes with
// the event, so that the base class still sees it.
bool PageCursors::onDragEvent(const WidgetEvent& event) {
    const bool entering = event.type == EventType::DragEnter || event.type == EventType::DragOver;
    if (!entering && event.type != EventType::DragLeave && event.type != EventType::DragDrop) return false;
    DragDrop* drag = DragDrop::fromEvent(event);
    if (drag == nullptr) return false;
    const bool carriesFiles = drag->getFileList() != nullptr;
    const bool carriesText = drag->getString() != nullptr;
    // Runs on enter and again on each over event; a drag with neither files nor text leaves the
    // accepted effect untouched.
    if (entering && (carriesFiles || carriesText)) drag->setAcceptedDropEffect(DropCopy);
    // The highlight is worked out afresh on each drag event. On leave and drop entering is false,
    // so the state is cleared without a separate branch.
    if (outerLayout != nullptr)
        outerLayout->setState(WidgetState::DropTarget, entering && (carriesFiles || carriesText));
    // Loading waits for the drop itself; hovering with files changes just the effect and the
    // highlight.
    if (event.type == EventType::DragDrop && carriesFiles && !drag->getFileList()->empty())
        loadCursors(*drag->getFileList());
    return true;
}

void PageCursors::openDialog(ZRID) {
    FileDialog dialog(FileDialogKind::OpenMultiple);
    dialog.setTitle(qk::ImmutableString("Load Cursor"));
    // Limits the choice in the dialog to the "cur" extension. Dropped files don't pass this
    // filter, so loadCursors must cope with other types.
    dialog.addFilter(FileDialogFilter{qk::ImmutableString("Cursors"), qk::ImmutableString("cur")});
    dialog.open(this, qk::Function<void(std::span<const qk::ImmutableString>)>(
                          [this](std::span<const qk::ImmutableString> paths) { loadCursors(paths); }));
}

void PageCursors::loadCursors(std::span<const qk::ImmutableString> paths) {
    // The page's own resource always holds the list.
    auto* custom = findWidget<ZRBoxLayout>(makeZRID("custom_layout"));
    // Leaves before a file is touched, so no cursor is loaded without a layout to hold its button.
    if (custom == nullptr) return;
    std::string failures;
    // One bad file doesn't stop the batch. With three paths of which the second fails, two buttons
    // are added and one message names the second path.
    for (const qk::ImmutableString& path : paths) {
        MouseCursor cursor;
        if (ZRSystem::loadCustomMouseCursor(cursor, path.view())) {
            // The button shows just the file name, while a failure below is listed with the path
            // as it was given.
            const std::string name(FilePath(path.view()).getFileNameView());
            custom->addChildRelative(makeCursorButton(cursor, name), WidgetZRel::Before, nullptr);
        } else {
            failures += '\n';
            failures += path.view();
        }
    }
    if (failures.empty()) return;
    MessageDialog message;
    message.title = qk::ImmutableString("Error");
    // Each failed path already starts with a newline, so the list follows the colon directly, one
    // path per line.
    message.message = qk::ImmutableString("Unable to load cursor:" + failures);
    message.show(this);
}

} // namespace zr
