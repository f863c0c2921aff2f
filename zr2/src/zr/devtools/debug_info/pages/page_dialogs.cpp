/*
 * Opens file dialogs and message boxes from a page of test buttons and writes each outcome into a
 * read-only result field. onEvent matches the clicked id against two tables and one extra id, then
 * starts the matching dialog. The answers come back through callbacks that hold a safe pointer to
 * the page, turn the answer into text and pass it to setResultText. A star that repaints itself
 * turns beside the buttons, which makes it visible whether painting goes on while a dialog is
 * open.
 */
#include "zr/devtools/debug_info/pages/page_dialogs.h"

#include "zr/devtools/debug_info/devtools_widget_registrations.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_edit_field.h"
#include "zr/widget/widget_event.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace zr {

namespace {

// The button ids must match those in kBoxButtons and kFileButtons and the msgbox_dialog_native
// test in onEvent. The constructor looks up title, anim_holder and result.
constexpr const char* kContent = "WindowInfo\n"
                                 "\ttitle Dialogs\n"
                                 "\tpos 180 100\n"
                                 "\tsize 860 520\n"
                                 "ZRBoxLayout\n"
                                 "\taxis x\n"
                                 "\tdistribution gravity\n"
                                 "\tcss-class: \"padding large\"\n"
                                 "\tparent-background 1\n"
                                 "\tlp\n"
                                 "\t\tpref-width 860\n"
                                 "\tZRBoxLayout\n"
                                 "\t\taxis y\n"
                                 "\t\tcross-axis-size available\n"
                                 "\t\tgravity left top bottom\n"
                                 "\t\tspacing 10\n"
                                 "\t\tZRLabel\n\t\t\ttext \"File Dialogs\"\n\t\t\ttext-align left\n"
                                 "\t\tZRButton\n\t\t\ttext \"Save ...\"\n\t\t\tid save\n"
                                 "\t\tZRButton\n\t\t\ttext \"Open Single ...\"\n\t\t\tid open_single\n"
                                 "\t\tZRButton\n\t\t\ttext \"Open Multiple\"\n\t\t\tid open_multi\n"
                                 "\t\tZRButton\n\t\t\ttext \"Pick Folder ...\"\n\t\t\tid pick_folder\n"
                                 "\t\tZRBoxLayout\n"
                                 "\t\t\taxis x\n"
                                 "\t\t\tspacing 10\n"
                                 "\t\t\tZRLabel\n\t\t\t\ttext Title\n"
                                 "\t\t\tZREditField\n\t\t\t\tid title\n\t\t\t\tgravity left right top\n"
                                 "\tZRBoxLayout\n"
                                 "\t\taxis y\n"
                                 "\t\tcross-axis-size available\n"
                                 "\t\tgravity left top bottom\n"
                                 "\t\tspacing 4\n"
                                 "\t\tZRLabel\n\t\t\ttext \"Native Message Boxes\"\n\t\t\ttext-align left\n"
                                 "\t\tZRButton\n\t\t\ttext OK\n\t\t\tid msgbox_ok\n"
                                 "\t\tZRButton\n\t\t\ttext \"OK / Cancel\"\n\t\t\tid msgbox_okcancel\n"
                                 "\t\tZRButton\n\t\t\ttext \"Yes / No\"\n\t\t\tid msgbox_yesno\n"
                                 "\t\tZRButton\n\t\t\ttext \"Yes / No / Cancel\"\n\t\t\tid msgbox_yesnocancel\n"
                                 "\t\tZRButton\n\t\t\ttext \"Save / Don't Save / Cancel\"\n"
                                 "\t\t\tid msgbox_savenosavecancel\n"
                                 "\t\tZRButton\n\t\t\ttext \"Info icon\"\n\t\t\tid msgbox_info\n"
                                 "\t\tZRButton\n\t\t\ttext \"Warning icon\"\n\t\t\tid msgbox_warning\n"
                                 "\t\tZRButton\n\t\t\ttext \"Error icon\"\n\t\t\tid msgbox_error\n"
                                 "\t\tZRButton\n\t\t\ttext \"Question icon\"\n\t\t\tid msgbox_question\n"
                                 "\t\tZRButton\n\t\t\ttext \"With detail text\"\n\t\t\tid msgbox_detail\n"
                                 "\t\tZRButton\n\t\t\ttext \"MessageDialog (useNative)\"\n"
                                 "\t\t\tid msgbox_dialog_native\n"
                                 "\t\tZRBoxLayout\n\t\t\tlp\n\t\t\t\tmax-height 6000\n"
                                 "\tZRBoxLayout\n"
                                 "\t\taxis y\n"
                                 "\t\tcross-axis-size available\n"
                                 "\t\tgravity left top bottom\n"
                                 "\t\tspacing 8\n"
                                 "\t\tZRLabel\n\t\t\ttext \"Live status\"\n\t\t\ttext-align left\n"
                                 "\t\tZRBoxLayout\n\t\t\tid anim_holder\n\t\t\tgravity left\n"
                                 "\t\tZRLabel\n\t\t\ttext \"This shape keeps rotating even while\"\n"
                                 "\t\t\ttext-align left\n"
                                 "\t\tZRLabel\n\t\t\ttext \"a native dialog is open, because the\"\n"
                                 "\t\t\ttext-align left\n"
                                 "\t\tZRLabel\n\t\t\ttext \"modal render timer keeps painting.\"\n"
                                 "\t\t\ttext-align left\n"
                                 "\t\tZRLabel\n\t\t\ttext Result\n\t\t\ttext-align left\n"
                                 "\t\tZREditField\n"
                                 "\t\t\tid result\n"
                                 "\t\t\tgravity left right top bottom\n"
                                 "\t\t\tlp\n\t\t\t\tpref-height 110\n";

constexpr const char* kBoxTitle = "MessageBox Test";
constexpr const char* kBoxMessage = "This is a native message box opened from PageDialogs.";
constexpr const char* kBoxDetail = "This is the optional detail / informative text shown below the main message. "
                                   "Any unsaved changes will be lost.";

// Ties a button's id in the resource to the arguments of runMessageBoxTest, so a further test box
// needs a button in kContent and a row in the table, with no new branch in onEvent.
struct BoxButton {
    const char* id;
    MessageBoxKind kind;
    PageDialogs::BoxIcon icon;
    bool detail;
};

using Icon = PageDialogs::BoxIcon;
// The rows vary buttons, icon and detail text separately: msgbox_info and msgbox_ok differ just in
// the icon, while msgbox_detail adds the longer text to an OK / Cancel box.
constexpr std::array<BoxButton, 10> kBoxButtons = {{
    {"msgbox_ok", MessageBoxKind::Ok, Icon::None, false},
    {"msgbox_okcancel", MessageBoxKind::OkCancel, Icon::None, false},
    {"msgbox_yesno", MessageBoxKind::YesNo, Icon::Question, false},
    {"msgbox_yesnocancel", MessageBoxKind::YesNoCancel, Icon::Question, false},
    {"msgbox_savenosavecancel", MessageBoxKind::SaveNoSaveCancel, Icon::Warning, true},
    {"msgbox_info", MessageBoxKind::Ok, Icon::Info, false},
    {"msgbox_warning", MessageBoxKind::OkCancel, Icon::Warning, false},
    {"msgbox_error", MessageBoxKind::Ok, Icon::Error, false},
    {"msgbox_question", MessageBoxKind::YesNo, Icon::Question, false},
    {"msgbox_detail", MessageBoxKind::OkCancel, Icon::Info, true},
}};

// The same pairing for the file dialogs: the id of the button and the kind handed to openDialog.
struct FileButton {
    const char* id;
    FileDialogKind kind;
};

constexpr std::array<FileButton, 4> kFileButtons = {{
    {"save", FileDialogKind::Save},
    {"open_single", FileDialogKind::Open},
    {"open_multi", FileDialogKind::OpenMultiple},
    {"pick_folder", FileDialogKind::Folder},
}};

// The message dialog that offers the box's buttons; the platform's alert
// stands in for it where there is one.
MessageDialog dialogFor(MessageBoxKind kind) {
    using namespace message_button;
    // Has no default branch, which lets a compiler with switch warnings on point out a new box
    // kind that isn't handled here.
    switch (kind) {
    case MessageBoxKind::Ok: return MessageDialog(MessageDialogKind::Ok);
    case MessageBoxKind::OkCancel: return MessageDialog(MessageDialogKind::OkCancel);
    case MessageBoxKind::YesNo: return MessageDialog(MessageDialogKind::YesNo);
    case MessageBoxKind::SaveNoSaveCancel: return MessageDialog(MessageDialogKind::SaveNoSaveCancel);
    // This kind leaves the switch and is put together below as a custom dialog with its own three
    // buttons.
    case MessageBoxKind::YesNoCancel: break;
    }
    MessageDialog dialog(MessageDialogKind::Custom);
    // The ids are the shared message_button constants, so the callbacks can name these buttons in
    // the same way as those of the ready-made kinds.
    dialog.buttons = {{kYes, qk::ImmutableString("Yes")},
                      {kNo, qk::ImmutableString("No")},
                      {kCancel, qk::ImmutableString("Cancel")}};
    return dialog;
}

// The test icons are finer than the alert's: None, Info and Question all come out as Info through
// the default branch.
MessageBoxIcon alertIcon(PageDialogs::BoxIcon icon) {
    switch (icon) {
    case Icon::Warning: return MessageBoxIcon::Warning;
    case Icon::Error: return MessageBoxIcon::Error;
    default: return MessageBoxIcon::Info;
    }
}

// The order of the tests matters: a dialog that was never shown is reported as such and not as
// cancelled, and paths are looked at only after acceptance. Two paths a.png and b.png give
// "Selected:" and then one line for each.
std::string fileResultText(const FileDialogResult& result) {
    if (!result.shown) return "No file dialog available";
    if (!result.accepted) return "File dialog cancelled";
    if (result.paths.empty()) return "No files returned";
    std::string text = "Selected:\n";
    for (const qk::ImmutableString& path : result.paths) text.append(path.view()).append("\n");
    return text;
}

} // namespace

void SpinningShape::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) {
    constexpr double kTurn = 2 * std::numbers::pi;
    // Advances by 2 radians per unit of delta time, so the speed doesn't depend on how often it is
    // painted. The remainder keeps the angle below one full turn, which stops the float from
    // growing and losing precision: 6.2 with a delta of 0.1 gives 6.4, stored as about 0.117.
    angle = float(std::fmod(double(angle) + 2.0 * ZRSystem::getRenderDeltaTime(), kTurn));
    // Painting is in the widget's own coordinates.
    const qk::RectT<int> r = getRect();
    const float cx = float(r.w) * 0.5f, cy = float(r.h) * 0.5f;
    // The saved state keeps the rotation from leaking into whatever is painted after this widget;
    // it needs the matching popState below.
    list->pushState();
    // The pair of translations around the rotation makes the shape turn about its middle and not
    // its corner. For the 48 by 48 box set up by the page the pivot is 24, 24.
    list->transformTranslate(cx, cy);
    list->transformRotate(angle);
    list->transformTranslate(-cx, -cy);
    ZRShape::onPaint(list, props, clip);
    list->popState();
    // Asks for the next paint from within this one, which keeps the animation running without a
    // timer of its own; without it the star would move only when something else caused a repaint.
    invalidate();
}

// Loads the resource first and then looks up its widgets. A widget that isn't found is skipped and
// its pointer is tested again at the point of use, so the rest of the page still works.
PageDialogs::PageDialogs() {
    setCanActivate(true);
    registerDevtoolsWidgets();
    loadResourceString(qk::ImmutableString(kContent));
    title = findWidget<ZRWidget>(makeZRID("title"));
    if (auto* holder = findWidget<ZRWidget>(makeZRID("anim_holder"))) {
        spinner = new SpinningShape();
        // A five-pointed star, filled and without an outline; its corners make the rotation easy
        // to see, where a plain circle would look still.
        spinner->shape().type = ShapeType::Star;
        spinner->shape().cornerCount = 5;
        spinner->shape().ratio = 0.5f;
        spinner->fill().type = ZRShape::FillType::Color;
        spinner->fill().color = qk::Color(0x50, 0xa0, 0xff, 0xff);
        spinner->stroke().type = ZRShape::StrokeType::None;
        LayoutParams params;
        params.setWidth(48);
        params.setHeight(48);
        spinner->setLayoutParams(params);
        holder->addContentChildRelative(spinner, WidgetZRel::Before, nullptr);
    }
    if (auto* field = findWidget<ZREditField>(makeZRID("result"))) {
        field->setReadOnly(true);
        field->setMultiline(true);
        // Must be set before the setResultText call below, which writes through this pointer and
        // does nothing while it is null.
        result = field;
        setResultText("No dialog result yet");
    }
}

// The common end of the dialog callbacks. Each call replaces the previous text, so the field shows
// the latest outcome and not a history.
void PageDialogs::setResultText(std::string_view text) {
    if (result != nullptr) result->setText(qk::ImmutableString(text));
}

std::string_view PageDialogs::buttonName(MessageBoxButton button) {
    // Indexed by the value of MessageBoxButton, so the order must follow that enum. The views
    // refer to string literals, which outlive this local array.
    constexpr std::array<std::string_view, 7> kNames = {"None", "Ok", "Cancel", "Yes", "No", "Save", "Nosave"};
    const int i = int(button);
    // Seven names allow 0 to 6; a value such as -1 or 7 gives "?".
    return i >= 0 && i < int(kNames.size()) ? kNames[size_t(i)] : std::string_view("?");
}

// Names a button straight from its dialog id, without the step through MessageBoxButton that
// runMessageBoxTest takes. Id 0 gives an empty name, and an id outside the known set gives
// "(unavailable)".
std::string_view PageDialogs::dialogButtonName(ZRID id) {
    using namespace message_button;
    if (id == 0) return {};
    if (id == kYes) return "Yes";
    if (id == kNo) return "No";
    if (id == kOk) return "Ok";
    if (id == kCancel) return "Cancel";
    if (id == kSave) return "Save";
    if (id == kNoSave) return "Nosave";
    return "(unavailable)";
}

void PageDialogs::openDialog(FileDialogKind kind) {
    FileDialog dialog(kind);
    // The title is read at the time of the click, so an edit in the field applies to the next
    // dialog; without the field the title is empty.
    dialog.setTitle(title != nullptr ? title->getText() : qk::ImmutableString());
    // The callback captures a safe pointer and tests it, so an answer that arrives after the page
    // is gone is dropped instead of reaching a dead object.
    WidgetSafePtrT<PageDialogs> self(this);
    dialog.open(this, qk::Function<void(const FileDialogResult&)>([self](const FileDialogResult& answer) {
                    if (self) self->setResultText(fileResultText(answer));
                }));
}

// Builds the dialog in three steps: the buttons from kind, then the text, then the native
// preference and icon. For msgbox_savenosavecancel that means Save, Don't Save and Cancel, the
// warning icon, and the detail text after the message.
void PageDialogs::runMessageBoxTest(MessageBoxKind kind, BoxIcon icon, bool withDetail) {
    MessageDialog dialog = dialogFor(kind);
    dialog.title = qk::ImmutableString(kBoxTitle);
    std::string message = kBoxMessage;
    // The detail has no field of its own here; it is joined to the message after a blank line.
    if (withDetail) message.append("\n\n").append(kBoxDetail);
    dialog.message = qk::ImmutableString(message);
    dialog.preferNative = true;
    dialog.nativeIcon = alertIcon(icon);
    WidgetSafePtrT<PageDialogs> self(this);
    dialog.show(this, [self](ZRID id, ZRMessageDialog*) {
        // The dialog answers with a widget id, which is first mapped to a MessageBoxButton and
        // then named, so the result reads the same whichever dialog was shown.
        if (self) self->setResultText(std::string("Last button: ").append(buttonName(messageBoxButtonFor(id))));
    });
}

void PageDialogs::runMessageDialog() {
    MessageDialog dialog(MessageDialogKind::SaveNoSaveCancel);
    dialog.title = qk::ImmutableString("MessageDialog (native)");
    dialog.message = qk::ImmutableString("Routed through MessageDialog with m_useNative=true.");
    dialog.preferNative = true;
    dialog.nativeIcon = MessageBoxIcon::Warning;
    WidgetSafePtrT<PageDialogs> self(this);
    // Uses the form of show that takes a root and an id, here the page's parent root and 0, where
    // runMessageBoxTest passes the page itself.
    dialog.show(getParentRoot(), ZRID(0), [self](ZRID id, ZRMessageDialog*) {
        if (self) self->setResultText(std::string("Last button: ").append(dialogButtonName(id)));
    });
}

bool PageDialogs::onEvent(const WidgetEvent& event) {
    // Everything below deals with clicks, so other events go to the base panel at once.
    if (event.type != EventType::Click) return ZRWindowPanel::onEvent(event);
    const ZRID id = event.targetId();
    // A matching row opens its dialog and ends the handling; a click on open_multi, for instance,
    // reaches openDialog with OpenMultiple. Ids have to be unique across both tables, as the first
    // match wins.
    for (const FileButton& b : kFileButtons) {
        if (id != makeZRID(b.id)) continue;
        openDialog(b.kind);
        return true;
    }
    for (const BoxButton& b : kBoxButtons) {
        if (id != makeZRID(b.id)) continue;
        runMessageBoxTest(b.kind, b.icon, b.detail);
        return true;
    }
    // Kept out of kBoxButtons because it runs a different method, with fixed buttons and text.
    if (id == makeZRID("msgbox_dialog_native")) {
        runMessageDialog();
        return true;
    }
    // A click that matched nothing above, such as one in the title field, is left to the base
    // class.
    return ZRWindowPanel::onEvent(event);
}

} // namespace zr
