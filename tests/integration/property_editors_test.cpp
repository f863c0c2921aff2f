/*
 * Drives ten property editors with mouse and keyboard input and checks what arrives in one plain
 * object behind them. The fixture wraps the members of a Subject as properties, lists them, and
 * hands list and object to a tree item source, which makes the value widgets that stand in the
 * window. An edit travels from a widget through the property's setter into the Subject, while the
 * source's valueSet signal reports it to a counter that tells intermediate writes from final ones.
 * The tests find editors by row name, make their gestures, then compare the property's text. The
 * file hint, the editor mapping and the property list have to be in place before the widgets are
 * made.
 */
#include "value_editors_window.h"
#include "zr/controls/menu/menu_widget_registrations.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/controls/value/color_picker_popup.h"
#include "zr/controls/value/zr_color_picker.h"
#include "zr/containers/zr_popup_window.h"
#include "zr/model/property/property_editor_choice.h"
#include "zr/model/property/property_editor_color.h"
#include "zr/model/property/property_editor_file.h"
#include "zr/model/property/property_editor_number.h"
#include "zr/model/property/property_editor_text.h"
#include "zr/model/property/property_tree_item_source.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_list.h"
#include "zr/resource/property/property_value_types.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Every kind of property editor of the inspector in a real window through
// XTest, one case a gesture: text typed, numbers typed and dragged, a check
// box and a flag toggled, a keyword picked from a dropdown and from
// segments, a path typed and colours typed and picked. Each result is read
// back through the property core, with the writes the gesture made.

namespace e2e {
namespace {

enum class Tone : int { Warm = 0, Cool = 1, Secret = 2 };
enum class Mode : int { Line = 0, Block = 1, Outline = 2 };
enum class Edges : int { None = 0, Top = 1, Bottom = 2 };

} // namespace
} // namespace e2e

namespace zr {

// A specialisation has to stand in a namespace that encloses its template, so e2e is closed and zr
// opened for these three. They also have to come before the first use that would instantiate the
// template for these enums, which is why they precede the properties below.
template <> struct EnumInfoDef<e2e::Tone> {
    // An entry ties an enumerator's number to the keyword the property reads back as: Tone::Cool
    // is 1 and reads "cool". The test's row and segment indexes count on this order.
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "warm"}, {0, 1, "cool"}, {EnumInfoEntry::Hidden, 2, "secret"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<e2e::Mode> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "line"}, {0, 1, "block"}, {0, 2, "outline"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

// The values are bits that can be combined, so this one is marked as flags. Its keywords become
// rows of their own: the test edits the row "top", which takes edges from 0 to 1, and then reads
// "top" from the whole property.
template <> struct EnumInfoDef<e2e::Edges> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "none"}, {0, 1, "top"}, {0, 2, "bottom"}};
    static constexpr bool kIsFlags = true;
    static constexpr int kUnderlying = 6;
};

} // namespace zr

namespace e2e {
namespace {

// The object being edited. The setters and getters exist to be bound as member pointers by the
// properties; the fields are public so that a test can also look at a value without going through
// the property core.
class Subject : public zr::TypedObject {
public:
    void setTitle(const qk::ImmutableString& v) { title = v; }
    const qk::ImmutableString& getTitle() const { return title; }
    void setPath(const qk::ImmutableString& v) { path = v; }
    const qk::ImmutableString& getPath() const { return path; }
    void setCount(int v) { count = v; }
    int getCount() const { return count; }
    void setSteps(int v) { steps = v; }
    int getSteps() const { return steps; }
    void setOn(bool v) { on = v; }
    bool getOn() const { return on; }
    void setTone(Tone v) { tone = v; }
    Tone getTone() const { return tone; }
    void setMode(Mode v) { mode = v; }
    Mode getMode() const { return mode; }
    void setEdges(Edges v) { edges = v; }
    Edges getEdges() const { return edges; }
    void setTint(qk::Color v) { tint = v; }
    qk::Color getTint() const { return tint; }
    void setShade(qk::Color v) { shade = v; }
    qk::Color getShade() const { return shade; }

    qk::ImmutableString title;
    qk::ImmutableString path;
    int count = 0;
    int steps = 0;
    bool on = false;
    Tone tone = Tone::Warm;
    Mode mode = Mode::Line;
    Edges edges = Edges::None;
    // Differs from the #0000FF that the test types, so a read back of that colour cannot be the
    // starting value.
    qk::Color tint{0xFF00FF00u};
    qk::Color shade{0xFF0000FFu}; // red: a hue of its own
};

// A member property of Subject of the member's name.
#define SUBJECT_PROPERTY(member, set, get) \
    decltype(zr::makeProperty(#member, &Subject::set, &Subject::get, "Subject")) member = \
        zr::makeProperty(#member, &Subject::set, &Subject::get, "Subject")

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZREditFieldCustom, ZRNumberEditInt { color: #ffffff; background-color: #303030;"
                           " font-family: \"DejaVu Sans\"; font-size: 14px }"
                           "ZRButton, ZRComboBox, ZRListRow { color: #ffffff; font-family: \"DejaVu Sans\";"
                           " font-size: 14px }"
                           "ZRMenuWindow { background-color: #3060c0 }";

// The editors in the order they stand in the window, top to bottom: the
// colour picker opens below the first, the dropdown's list below the third.
const char* const kRows[] = {"shade", "title", "tone", "count", "steps", "on", "mode", "top", "path", "tint"};

// Counts the source's valueSet signals. The slot keeps the address of the fixture's one instance,
// so a test resets the counts by assigning to it in place.
struct Writes {
    int intermediate = 0;
    int final = 0;
    // The conditional yields the counter itself, not a copy, because both branches are int
    // members; the increment therefore lands in the chosen one.
    void onSet(zr::PropertyTreeNode, bool isIntermediate) { ++(isIntermediate ? intermediate : final); }
};

class PropertyEditorsWindowConcurrent : public ValueEditorsWindow {
protected:
    void SetUp() override {
        ValueEditorsWindow::SetUp();
        // A skip or a fatal failure inside the base SetUp returns from that function alone, so it
        // has to be tested here before the window is used. The check after openScene is there for
        // the same reason.
        if (IsSkipped() || HasFatalFailure()) return;
        zr::registerMenuWidgets();
        openScene(420, 600, "ZRWidget\n\tid spacer\n", kSheet);
        if (HasFatalFailure()) return;
        // Popups live in the viewport's root, beside the styled box.
        viewport->root->setOwnStyleContext(&styles);
        // title and path hold the same type of string; this hint is what gives path a file editor
        // instead of the plain text one. It must be set before the loop below makes the widgets.
        path.hints = zr::HintFile;
        for (zr::PropertyBase* p : std::initializer_list<zr::PropertyBase*>{&title, &path, &count, &steps, &on, &tone,
                                                                             &mode, &edges, &tint, &shade})
            list.add(*p);
        // Maps the enum property named "mode" to the segmented editor. tone has no such mapping
        // and gets the dropdown, so the two enums cover both kinds.
        source.getEditorDb().registerEditorForMapped(
            zr::PropertyKind::Enum, qk::ImmutableString("mode"), 0,
            [](const zr::PropertyBase*, const zr::PropertyContext&) -> zr::PropertyEditorBase* {
                return new zr::PropertyEditorEnumSegmented();
            },
            zr::PropertyEditorEnumSegmented::staticTypeId());
        source.setPropertyList(&list, zr::PropertyContext(static_cast<zr::TypedObject*>(&subject), nullptr, 0));
        // The slot listens to the source, not to single editors, so one counter sees the writes of
        // all the rows.
        slot.setCallback(&writes, &Writes::onSet);
        slot.connect(source.valueSet);
        // A null result is stored too, which keeps editors[k] the widget of kRows[k]; editor()
        // relies on the two running in step.
        for (const char* name : kRows) editors.push_back(editorFor(name));
        settle();
    }
    // Runs even when SetUp skipped or failed, hence the null checks on the viewport. The slot goes
    // first so that nothing is counted while editors are deleted, and the editors and the root's
    // pointer to the styles go before the base class takes the window down.
    void TearDown() override {
        slot.disconnect();
        for (zr::ZRWidget* e : editors) delete e;
        if (viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        ValueEditorsWindow::TearDown();
    }
    // The Value cell of the first row of that name in pre-order (flag
    // keywords are rows under their property's row).
    zr::ZRWidget* editorFor(std::string_view name) {
        const zr::ItemIndex root = source.getRootIndex();
        // Pre-order goes down into children as well as on to siblings. "top" is a child of the
        // "edges" row, so a walk over the root's children alone would miss it.
        for (zr::ItemIndex i = source.getIndexFirstChild(root); i.isValid(); i = i.getNextPreOrder(false)) {
            // Column 0 is the row's name, column 1 below its value.
            if (source.getString(i, 0).view() != name) continue;
            int span = 1;
            zr::ZRWidget* w = source.createItemWidget(i, 1, nullptr, nullptr, span);
            if (w == nullptr) return nullptr;
            zr::LayoutParams size;
            size.setHeight(28);
            w->setLayoutParams(size);
            // With no sibling given, the widget goes in last, so the rows stand in the window in
            // the order of the calls, which is that of kRows.
            WindowApp::root->addChildRelative(w, zr::WidgetZRel::Before, nullptr);
            return w;
        }
        return nullptr;
    }
    // Gives null for a name that is not in kRows. The tests check the pointers before use, which
    // also catches a row whose editor is of another kind than E.
    template <class E> E* editor(std::string_view name) {
        for (size_t k = 0; k < std::size(kRows); ++k)
            if (name == kRows[k]) return zr::typedCast<E>(editors[k]);
        return nullptr;
    }
    // Runs the clock past a popup's fade-in.
    void fadeIn() {
        settle();
        // 40 steps of 1/60 s move the clock on by about 0.67 s. The settle before them lets the
        // popup open first, the one after lets the last changes be drawn.
        for (int i = 0; i < 40; ++i) step(1.0 / 60);
        settle();
    }
    // Near the left end, or in the middle of a control narrower than that
    // (a check box without a label).
    void clickInto(zr::ZRWidget& w) {
        const qk::RectT<int> r = w.getPaddingRect();
        // The middle is taken for controls under 20 pixels wide: at a width of 16 the click lands
        // at 8, at 100 it lands at 10.
        const qk::Vec2T<int> p = at(&w, std::min(10, r.w / 2), r.h / 2);
        click(p.x, p.y);
        settle(2);
    }
    // A point of a widget of a popup, from its top-left corner, in window
    // pixels; its centre.
    qk::Vec2T<int> inPopup(zr::ZRWidget* w, int x, int y) {
        const qk::RectT<int> r = w->getRectInRoot();
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        // Popups hang in the viewport's root, outside the content, so their position is taken
        // relative to the content's corner. With the widget at 130, the content at 10 and x = 5,
        // the result is 125.
        return {r.x - content.x + x, r.y - content.y + y};
    }
    qk::Vec2T<int> centre(zr::ZRWidget* w) { return inPopup(w, w->getRectInRoot().w / 2, w->getRectInRoot().h / 2); }
    void typeText(const std::string& text) {
        for (char c : text) {
            // "#" is Shift with the key of "3"; the other characters are
            // keysyms of their own.
            if (c == '#') holdKey(XK_Shift_L, true);
            // Latin-1 keysyms equal the character codes, so 'h' goes out as 0x68. The step through
            // unsigned char keeps a negative char from being sign-extended into a huge keysym.
            // Shift is held for '#' alone, so a text with capitals would need more than this.
            tapKey(c == '#' ? XK_numbersign : c == '/' ? XK_slash : c == '.' ? XK_period
                                                                             : (unsigned long)(unsigned char)c);
            if (c == '#') holdKey(XK_Shift_L, false);
        }
        settle(2);
    }
    void typeInto(zr::ZRWidget& w, const std::string& text) {
        clickInto(w);
        typeText(text);
    }
    // Removes at most 12 characters, counted from the end; a longer text would keep its beginning.
    // The values cleared here are short numbers and a colour.
    void clearField() {
        tapKey(XK_End);
        for (int i = 0; i < 12; ++i) tapKey(XK_BackSpace);
    }
    // Asks the property about the subject, not the widget about its text, so it shows what was
    // really written.
    std::string readBack(const zr::PropertyBase& p) {
        return p.getString(zr::PropertyContext(static_cast<zr::TypedObject*>(&subject), &p, 0), false).toString();
    }
    // The window as it is now, written as a PNG; its path.
    std::string frameNow(const std::string& name) {
        capture();
        return saveLastFrame(name);
    }
    // Leaves out alpha, so two colours that differ in alpha alone give the same text. "#RRGGBB"
    // and its terminator take 8 of the 16 bytes.
    static std::string hex(qk::Color c) {
        char text[16];
        std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r(), c.g(), c.b());
        return text;
    }

    // The macro turns the member's name into the property's name, and kRows and the "mode" mapping
    // look properties up by it; renaming a member here means renaming it there.
    SUBJECT_PROPERTY(title, setTitle, getTitle);
    SUBJECT_PROPERTY(path, setPath, getPath);
    SUBJECT_PROPERTY(count, setCount, getCount);
    SUBJECT_PROPERTY(steps, setSteps, getSteps);
    SUBJECT_PROPERTY(on, setOn, getOn);
    SUBJECT_PROPERTY(tone, setTone, getTone);
    SUBJECT_PROPERTY(mode, setMode, getMode);
    SUBJECT_PROPERTY(edges, setEdges, getEdges);
    SUBJECT_PROPERTY(tint, setTint, getTint);
    SUBJECT_PROPERTY(shade, setShade, getShade);
    // Members are destroyed in reverse order, so the source, which was given pointers to the list
    // and the subject, goes before both of them and before the properties above.
    Subject subject;
    zr::PropertyList list;
    zr::PropertyTreeItemSource source;
    Writes writes;
    qk::Slot<zr::PropertyTreeNode, bool> slot;
    std::vector<zr::ZRWidget*> editors;
};

#undef SUBJECT_PROPERTY

// Runs the gestures as a table in one window. The cases write different properties, so no case
// depends on the value another one left behind.
TEST_F(PropertyEditorsWindowConcurrent, EveryKindIsEditedByTheUser) {
    for (size_t k = 0; k < std::size(kRows); ++k) ASSERT_NE(editors[k], nullptr) << kRows[k];
    auto* text = editor<zr::PropertyEditorString>("title");
    auto* typed = editor<zr::PropertyEditorInteger>("count");
    auto* dragged = editor<zr::PropertyEditorInteger>("steps");
    auto* box = editor<zr::PropertyEditorBoolCheckbox>("on");
    auto* dropdown = editor<zr::PropertyEditorEnumDropdown>("tone");
    auto* segments = editor<zr::PropertyEditorEnumSegmented>("mode");
    auto* flag = editor<zr::PropertyEditorFlagItemCheckbox>("top");
    auto* file = editor<zr::PropertyEditorFile>("path");
    auto* colour = editor<zr::PropertyEditorColor>("tint");
    auto* picked = editor<zr::PropertyEditorColor>("shade");
    ASSERT_TRUE(text && typed && dragged && box && dropdown && segments && flag && file && colour && picked);

    struct Case {
        const char* gesture;
        const zr::PropertyBase* property;
        std::function<void()> act;
        // What the property core reads afterwards.
        std::function<std::string()> expected;
        int finalWrites;
        bool intermediate; // whether the gesture also wrote intermediate values
    };
    const Case cases[] = {
        {"text typed and entered", &title,
         [&] {
             typeInto(text->getControl(), "hi");
             // After "hi" the counter of final writes is still 0; Return below brings it to the 1
             // that the table expects.
             EXPECT_EQ(writes.final, 0) << "each keystroke is an intermediate write";
             tapKey(XK_Return);
             settle(1);
         },
         [] { return std::string("hi"); }, 1, true},
        {"number typed and committed", &count,
         [&] {
             clickInto(typed->getEdit());
             // Return is pressed only while the field is read-only, where it starts typing. In a
             // field already being typed in, it would commit instead.
             if (typed->getEdit().getReadOnly()) tapKey(XK_Return); // into typing
             settle(1);
             // A failed ASSERT leaves this lambda only; the loop below notices it through
             // HasFatalFailure.
             ASSERT_FALSE(typed->getEdit().getReadOnly());
             clearField();
             typeText("42");
             EXPECT_EQ(subject.count, 0) << "nothing written before the commit";
             tapKey(XK_Return);
             settle(2);
         },
         [] { return std::string("42"); }, 1, false},
        {"number dragged", &steps,
         [&] {
             const qk::Vec2T<int> start = at(&dragged->getEdit(), 20, 10);
             drag(start, {start.x + 40, start.y});
             // The final comparison sets the property against the editor's own text, and would
             // also hold if both had stayed at 0. This check shows that the 40 pixel drag moved
             // the value.
             EXPECT_GT(subject.steps, 0) << "dragged to the right";
             EXPECT_TRUE(dragged->getEdit().getReadOnly()) << "a drag does not start typing";
         },
         [&] { return dragged->getEdit().getText().toString(); }, 1, true},
        {"check box toggled", &on, [&] { clickInto(box->getControl()); }, [] { return std::string("true"); }, 1,
         false},
        {"keyword picked from the dropdown", &tone,
         [&] {
             clickInto(dropdown->getControl());
             // The row can be clicked reliably only once the list is open and its fade has run.
             fadeIn();
             zr::ZRMenuWindow* menu = dropdown->getControl().getMenuIfOpen();
             ASSERT_NE(menu, nullptr) << "the dropdown opens";
             // Row 0 is "warm" and row 1 "cool", as in the enum's table. The menu is a popup, so
             // the point comes from centre() rather than at().
             const qk::Vec2T<int> cool = centre(menu->getList().getRowWidget(1));
             click(cool.x, cool.y);
             settle();
             EXPECT_EQ(dropdown->getControl().getMenuIfOpen(), nullptr);
         },
         [] { return std::string("cool"); }, 1, false},
        {"segment clicked", &mode,
         [&] {
             // Checked before index 2 is used. mode starts as Line, segment 0, so the click has to
             // switch that one off as well as switch "outline" on.
             ASSERT_EQ(segments->getSegments().size(), 3u);
             clickInto(*segments->getSegments()[2]);
             EXPECT_EQ(segments->getSegments()[2]->getValue(), 1);
             EXPECT_EQ(segments->getSegments()[0]->getValue(), 0);
         },
         [] { return std::string("outline"); }, 1, false},
        {"flag toggled", &edges, [&] { clickInto(flag->getControl()); }, [] { return std::string("top"); }, 1,
         false},
        {"path typed and entered", &path,
         [&] {
             typeInto(file->getField(), "/tmp/a.zr2");
             tapKey(XK_Return);
             settle(1);
         },
         [] { return std::string("/tmp/a.zr2"); }, 1, true},
        {"colour typed and entered", &tint,
         [&] {
             clickInto(colour->getField());
             // tint starts with a colour, so its field already holds text; title and path start
             // empty and need no clearing.
             clearField();
             typeText("#0000ff");
             tapKey(XK_Return);
             settle(1);
         },
         [] { return std::string("#0000FF"); }, 1, true},
        {"colour picked", &shade,
         [&] {
             const qk::Vec2T<int> button = at(&picked->getButton(), 8, 8);
             click(button.x, button.y);
             fadeIn();
             zr::ZRPopupWindow* popup = picked->getButton().getPopup();
             ASSERT_NE(popup, nullptr) << "the button opens the picker";
             auto* picker = popup->findWidget<zr::ZRColorPicker>(zr::makeZRID(zr::kColorPickerId));
             ASSERT_NE(picker, nullptr);
             zr::ZRColorHueSlider& bar = picker->getHueSlider();
             // The starting red sits at an end of the hue range, so a point a third of the way
             // down the bar is sure to change the hue.
             const qk::Vec2T<int> green = inPopup(&bar, bar.getRectInRoot().w / 2, bar.getRectInRoot().h / 3);
             click(green.x, green.y);
             settle(3);
             EXPECT_EQ(hex(picked->getButton().getColor()), hex(picker->getColor()));
             // Closes the picker after the gesture has ended. The table still expects one final
             // write, so closing must not add another.
             tapKey(XK_Escape);
             settle(2);
         },
         // The press moves the hue while held, the release ends the gesture.
         [&] { return hex(picked->getButton().getColor()); }, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gesture);
        // Start each case from zero, dropping writes made by the case before.
        writes = {};
        c.act();
        // Stops the whole test: a gesture broken off halfway may leave a popup open or a field in
        // typing, and the later cases use the same window.
        if (HasFatalFailure()) {
            ADD_FAILURE() << frameNow(c.gesture);
            return;
        }
        // Worked out after the gesture, because the dragged number and the picked colour are read
        // from the widgets and depend on pixel positions.
        const std::string expected = c.expected();
        // The streamed text is evaluated only when the check fails, so a passing case writes no
        // picture.
        EXPECT_EQ(readBack(*c.property), expected) << frameNow(c.gesture);
        EXPECT_EQ(writes.final, c.finalWrites);
        // Only the presence of intermediate writes is compared; their number varies with
        // keystrokes and pointer motion.
        EXPECT_EQ(writes.intermediate > 0, c.intermediate) << writes.intermediate << " intermediate writes";
    }
    // The case above compares the editor with the property, which would agree on an unchanged
    // colour too.
    EXPECT_NE(subject.shade.value, 0xFF0000FFu) << "the picked colour differs from the first";
}

// The grid's text and number fields take Delete as any field does: the
// character after the caret, what Enter then writes.
TEST_F(PropertyEditorsWindowConcurrent, TextAndNumberFieldsDeleteForward) {
    auto* text = editor<zr::PropertyEditorString>("title");
    auto* typed = editor<zr::PropertyEditorInteger>("count");
    ASSERT_TRUE(text && typed);
    typeInto(text->getControl(), "abc");
    // Home puts the caret before "a", so Delete leaves "bc"; a backspace there would have nothing
    // to remove.
    tapKey(XK_Home);
    tapKey(XK_Delete);
    tapKey(XK_Return);
    settle(2);
    EXPECT_EQ(readBack(title), "bc") << frameNow("text");
    clickInto(typed->getEdit());
    if (typed->getEdit().getReadOnly()) tapKey(XK_Return);
    settle(1);
    clearField();
    typeText("123");
    tapKey(XK_Left);
    tapKey(XK_Left);
    // Two steps left from the end of "123" put the caret after the 1, so deleting forward removes
    // the 2 and leaves "13". The keypad's Delete has a keysym of its own and is tried here, the
    // ordinary one above.
    tapKey(XK_KP_Delete);
    tapKey(XK_Return);
    settle(2);
    EXPECT_EQ(readBack(count), "13") << frameNow("number");
}

} // namespace
} // namespace e2e
