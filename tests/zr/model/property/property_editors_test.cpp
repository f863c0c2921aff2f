/*
 * Runs the concrete editors against a live object: text, ids, numbers, choices, colours and files.
 * The fixture lists nine properties of one Owner; a test fetches an editor by row name, drives its
 * control by events or setters, and checks the owner's field together with the write counters.
 * Changes in progress count as intermediate writes, and a completed entry as one final write.
 * Metadata such as hints, ranges and empty values is set before the editor is created, because it
 * decides which editor is built and how it is configured.
 */
#include "property_editor_fixture.h"
#include "zr/controls/zr_icon.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/model/property/property_editor_choice.h"
#include "zr/model/property/property_editor_color.h"
#include "zr/model/property/property_editor_file.h"
#include "zr/model/property/property_editor_number.h"
#include "zr/model/property/property_editor_text.h"
#include "zr/model/string_item.h"

#include <gtest/gtest.h>

#include <functional>

namespace zr::test {
namespace {

class Owner : public Panel {
public:
    void setName(ZRID v) { name = v; }
    ZRID getName() const { return name; }
    void setTint(qk::Color v) { tint = v; }
    qk::Color getTint() const { return tint; }
    ZRID name = 0;
    // The low byte is red, followed by green, blue and, in the high byte, alpha: 0xFF00FF00 is
    // opaque green, shown as #00FF00.
    qk::Color tint{0xFF00FF00u};
};

qk::ImmutableString autoTitle(Panel*) { return qk::ImmutableString("auto"); }

class PropertyEditors : public PropertyEditorFixture {
protected:
    void SetUp() override {
        PropertyEditorFixture::SetUp();
        title.emptyValue = qk::ImmutableString();
        title.effectiveGetter = &autoTitle;
        title.hints = HintShowEffective;
        path.hints = HintFile;
        ratio.range.clampMin = 0.0;
        ratio.range.clampMax = 1.0;
        ratio.range.numDecimalDigits = 2;
        switchy.hints = HintToggleSwitch;
        // The list refers to these members instead of copying them, so a test may still change a
        // range or hint afterwards and see it in the next editor it creates.
        for (PropertyBase* p : std::initializer_list<PropertyBase*>{&title, &path, &name, &tint, &ratio, &count,
                                                                    &switchy, &tone, &edges})
            list.add(*p);
        source->setPropertyList(&list, PropertyContext(static_cast<TypedObject*>(&owner), nullptr, 0), GroupBy::Flat);
    }

    // A non-static member can't be declared auto, so the type is taken from the same call that
    // initialises it.
    decltype(makeProperty("title", &Panel::setTitle, &Panel::getTitle, "Panel")) title =
        makeProperty("title", &Panel::setTitle, &Panel::getTitle, "Panel");
    // Shares the title's accessors, so file paths written through this row end up in owner.title.
    decltype(makeProperty("path", &Panel::setTitle, &Panel::getTitle, "Panel")) path =
        makeProperty("path", &Panel::setTitle, &Panel::getTitle, "Panel");
    decltype(makeProperty("name", &Owner::setName, &Owner::getName, "Owner")) name =
        makeProperty("name", &Owner::setName, &Owner::getName, "Owner");
    decltype(makeProperty("tint", &Owner::setTint, &Owner::getTint, "Owner")) tint =
        makeProperty("tint", &Owner::setTint, &Owner::getTint, "Owner");
    decltype(makeProperty("ratio", &Panel::setRatio, &Panel::getRatio, "Panel")) ratio =
        makeProperty("ratio", &Panel::setRatio, &Panel::getRatio, "Panel");
    decltype(makeProperty("count", &Panel::setCount, &Panel::getCount, "Panel")) count =
        makeProperty("count", &Panel::setCount, &Panel::getCount, "Panel");
    decltype(makeProperty("switchy", &Panel::setOn, &Panel::getOn, "Panel")) switchy =
        makeProperty("switchy", &Panel::setOn, &Panel::getOn, "Panel");
    decltype(makeProperty("tone", &Panel::setTone, &Panel::getTone, "Panel")) tone =
        makeProperty("tone", &Panel::setTone, &Panel::getTone, "Panel");
    decltype(makeProperty("edges", &Panel::setEdges, &Panel::getEdges, "Panel")) edges =
        makeProperty("edges", &Panel::setEdges, &Panel::getEdges, "Panel");
    PropertyList list;
    Owner owner;
};

// ---- Text and identifiers ------------------------------------------------------------

// Each keystroke reaches the target at once as an intermediate value; the
// typing ends in one final write, which is what a document records.
TEST_F(PropertyEditors, TypedTextIsWrittenLiveAndEndsInOneFinalWrite) {
    auto* e = editor<PropertyEditorString>("title");
    ASSERT_NE(e, nullptr);
    ZREditField& field = e->getControl();
    prepare(field);
    // No value: the effective value is the grey hint.
    EXPECT_TRUE(field.getText().empty());
    EXPECT_EQ(field.getPlaceholderText().view(), "auto");
    struct Case {
        const char* name;
        std::function<void()> finish;
    };
    // Four different ways to end an entry, each of which must produce the same single final write.
    const Case cases[] = {
        {"Enter", [&] { keyTo(field, Key::Enter); }},
        {"a command key the field leaves alone", [&] { keyTo(field, Key::S, modifier::kSuper); }},
        {"a shortcut", [&] { shortcutTo(field, "save"); }},
        {"the focus leaving", [&] { focusOn(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        focusOn(&field);
        field.setText(qk::ImmutableString(), CaretPosBegin);
        // Reset after the field is cleared, so that clearing it from code can't be counted as part
        // of the typing.
        finalWrites = intermediateWrites = 0;
        std::vector<std::string> seen;
        for (char ch : std::string("abc")) {
            keyTo(field, Key(int(Key::A) + (ch - 'a'))); // a plain key goes on typing
            // The single char has no terminator, so the view is given its length.
            typeInto(field, std::string_view(&ch, 1));
            seen.push_back(owner.title.toString());
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"a", "ab", "abc"}));
        EXPECT_EQ(intermediateWrites, 3);
        EXPECT_EQ(finalWrites, 0);
        c.finish();
        EXPECT_EQ(finalWrites, 1);
        // Finishing twice and then dropping the focus offers three occasions for a final write;
        // only the first may use it.
        c.finish();
        focusOn(nullptr);
        EXPECT_EQ(finalWrites, 1) << "one final write per entry";
        EXPECT_EQ(owner.title.view(), "abc");
    }
}

TEST_F(PropertyEditors, IdEditorStoresTheHashOfTheTextAndShowsAMarker) {
    auto* e = editor<PropertyEditorId>("name");
    ASSERT_NE(e, nullptr);
    prepare(e->getControl());
    EXPECT_TRUE(e->getControl().getText().empty());
    typeInto(e->getControl(), "a");
    EXPECT_EQ(owner.name, 0xe40c292cu);
    // The row keeps the text, for a writer that wants the name back.
    EXPECT_EQ(e->getTreeNode().data().typedName.view(), "a");
    // With the last letter gone the id returns to 0, the value it had before typing, and the name
    // kept on the row is cleared with it.
    keyTo(e->getControl(), Key::Backspace);
    EXPECT_EQ(owner.name, 0u);
    EXPECT_TRUE(e->getTreeNode().data().typedName.empty());
    // Written straight to the owner, so no text came with it. A hash can't be turned back into a
    // name, and the editor shows its marker instead.
    owner.name = makeZRID("skin");
    e->updateFromProperty();
    EXPECT_EQ(e->getControl().getText().view(), "(unavailable)");
}

TEST_F(PropertyEditors, DropdownEditorsWriteTheChosenItem) {
    StringItemSource fonts;
    for (const char* name : {"Arial", "Courier"})
        fonts.addItem(fonts.getRootIndex(), new StringItem(qk::ImmutableString(name), makeZRID(name)), true);
    auto& db = source->getEditorDb();
    // A keyword entry outranks the generic one for its kind, so these two rows get dropdowns while
    // the others keep their usual editors. The factory captures the list by reference and may only
    // run while fonts exists.
    db.registerEditorForMapped(
        PropertyKind::String, qk::ImmutableString("title"), 0,
        [&fonts](const PropertyBase*, const PropertyContext&) -> PropertyEditorBase* {
            return new PropertyEditorStringEditDropdown(&fonts);
        },
        PropertyEditorStringEditDropdown::staticTypeId());
    db.registerEditorForMapped(
        PropertyKind::Id, qk::ImmutableString("name"), 0,
        [&fonts](const PropertyBase*, const PropertyContext&) -> PropertyEditorBase* {
            return new PropertyEditorIdEditDropdown(&fonts);
        },
        PropertyEditorIdEditDropdown::staticTypeId());
    auto* text = editor<PropertyEditorStringEditDropdown>("title");
    auto* id = editor<PropertyEditorIdEditDropdown>("name");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(id, nullptr);
    EXPECT_TRUE(id->getControl().getLimitTextToList());
    EXPECT_FALSE(text->getControl().getLimitTextToList());
    // Rows count from zero, so 1 is Courier. A choice is complete at once and is written as final,
    // with no intermediate write before it.
    text->getControl().setValue(1);
    EXPECT_EQ(owner.title.view(), "Courier");
    EXPECT_EQ(text->getControl().getText().view(), "Courier");
    id->getControl().setValue(0);
    EXPECT_EQ(owner.name, makeZRID("Arial"));
    EXPECT_EQ(id->getControl().getText().view(), "Arial"); // until the row is refreshed
    EXPECT_EQ(id->getTreeNode().data().typedName.view(), "Arial");
    // A refresh reads only the stored hash, so even a name picked from the list turns into the
    // marker.
    id->updateFromProperty();
    EXPECT_EQ(id->getControl().getText().view(), "(unavailable)");
    EXPECT_EQ(intermediateWrites, 0);
    EXPECT_EQ(finalWrites, 2);
    // Otherwise the panel would delete them in TearDown, after the local fonts list is gone.
    delete text; // before the list they show
    delete id;
}

// ---- Numbers --------------------------------------------------------------------------

TEST_F(PropertyEditors, FloatEditorTakesClampAndDecimalsFromMetadata) {
    owner.ratio = 0.5;
    auto* e = editor<PropertyEditorFloatingPoint>("ratio");
    ASSERT_NE(e, nullptr);
    ZRNumberEditFloat& edit = e->getEdit();
    // Two decimal digits in the metadata turn 0.5 into "0.50".
    EXPECT_EQ(edit.getText().view(), "0.50");
    EXPECT_EQ(edit.getClampHigh(), std::optional<double>(1.0));
    EXPECT_FALSE(edit.getDragClamp());
    edit.setReadOnly(false);
    edit.setText(qk::ImmutableString("5"));
    edit.commitText(true);
    EXPECT_EQ(owner.ratio, 1.0);
}

TEST_F(PropertyEditors, IntegerEditorDragsPastItsSliderRangeUpToTheClamp) {
    count.range.clampMin = 0;
    count.range.clampMax = 100;
    // The slider covers 0 to 10 while values may go up to 100. With drag clamping off, 10 is only
    // the end of the slider and the clamp stays the real limit.
    count.range.sliderRange = std::pair<int, int>(0, 10);
    auto* e = editor<PropertyEditorInteger>("count");
    ASSERT_NE(e, nullptr);
    ZRNumberEditInt& edit = e->getEdit();
    ASSERT_TRUE(edit.getDragRange().has_value());
    EXPECT_EQ(edit.getDragRange()->max, 10);
    EXPECT_EQ(edit.getClampHigh(), std::optional<int>(100));
    EXPECT_FALSE(edit.getDragClamp());
    EXPECT_EQ(edit.getDigits(), -1);
    edit.setReadOnly(false);
    // Cut to the clamp of 100, not to the slider's 10.
    edit.setText(qk::ImmutableString("250"));
    edit.commitText(true);
    EXPECT_EQ(owner.count, 100);
}

TEST_F(PropertyEditors, NumberCommitProtocol) {
    owner.count = 7;
    auto* e = editor<PropertyEditorInteger>("count");
    ASSERT_NE(e, nullptr);
    ZRNumberEditInt& edit = e->getEdit();
    prepare(edit);
    focusOn(&edit);
    // The first Enter opens text entry; selecting all then makes the typed text replace the old
    // number instead of adding to it.
    auto retype = [&](const char* text) {
        keyTo(edit, Key::Enter); // into text entry
        edit.engine().selectionSelectAll();
        typeInto(edit, text);
    };
    struct Case {
        const char* name;
        const char* typed;
        std::function<void()> finish;
        int expected;
        int writes;
    };
    // The cases depend on their order: the first leaves 12 in the owner, which the two cases after
    // it expect to find unchanged.
    const Case cases[] = {
        {"enter commits", "12", [&] { keyTo(edit, Key::Enter); }, 12, 1},
        {"escape reverts", "40", [&] { shortcutTo(edit, "close"); }, 12, 0},
        {"invalid text is refused", "1+", [&] { keyTo(edit, Key::Enter); }, 12, 0},
        {"focus loss commits", "30", [&] { focusOn(nullptr); }, 30, 1},
    };
    for (const Case& c : cases) {
        // Only the final count is reset: intermediate writes must stay at zero through the whole
        // run.
        finalWrites = 0;
        if (ZRWidget::getFocusedWidget() != &edit) focusOn(&edit);
        retype(c.typed);
        c.finish();
        EXPECT_EQ(owner.count, c.expected) << c.name;
        EXPECT_EQ(finalWrites, c.writes) << c.name;
        EXPECT_EQ(intermediateWrites, 0) << c.name;
    }
    EXPECT_EQ(edit.getText().view(), "30");
}

TEST_F(PropertyEditors, KeyStepsWriteIntermediateValuesAndOneFinalValue) {
    owner.count = 0;
    auto* e = editor<PropertyEditorInteger>("count");
    ASSERT_NE(e, nullptr);
    ZRNumberEditInt& edit = e->getEdit();
    prepare(edit);
    focusOn(&edit);
    // Three key-downs without a key-up act like a held key: each one steps the value and writes it
    // as intermediate. Releasing the key below adds the one final write.
    for (int i = 0; i < 3; ++i) keyTo(edit, Key::Right);
    WidgetEvent up(EventType::KeyUp);
    up.key = Key::Right;
    sendTo(edit, up);
    EXPECT_EQ(intermediateWrites, 3);
    EXPECT_EQ(finalWrites, 1);
    EXPECT_EQ(owner.count, edit.getValueT());
    EXPECT_GT(owner.count, 0);
}

TEST_F(PropertyEditors, NumberWithoutValueShowsTheEmptyState) {
    auto optionalCount = makeProperty("maybe", &Panel::setCount, &Panel::getCount, "Panel");
    // From here on -1 means no value, so a count of -1 is shown as empty text instead of a number.
    optionalCount.emptyValue = -1;
    PropertyList one;
    one.add(optionalCount);
    owner.count = -1;
    source->setPropertyList(&one, PropertyContext(static_cast<TypedObject*>(&owner), nullptr, 0), GroupBy::Flat);
    auto* e = editor<PropertyEditorInteger>("maybe");
    ASSERT_NE(e, nullptr);
    // The empty value is the edit's empty state.
    EXPECT_TRUE(e->getEdit().getText().empty());
    EXPECT_EQ(e->getEdit().getEmptyValue(), std::optional<int>(-1));
    EXPECT_EQ(e->getEdit().getValueT(), -1);
    EXPECT_EQ(finalWrites, 0);
}

// ---- Choices ----------------------------------------------------------------------------

TEST_F(PropertyEditors, BoolEditorsByHintWord) {
    EXPECT_NE(typedCast<PropertyEditorBoolToggleSwitch>(cell("switchy")), nullptr);
    auto* sw = editor<PropertyEditorBoolToggleSwitch>("switchy");
    clickOn(sw->getControl());
    EXPECT_TRUE(owner.on);
    EXPECT_EQ(finalWrites, 1);
    // Hints are matched as a whole word. One more bit makes the word different from the one the
    // toggle switch answers to, so the row falls back to the check box.
    switchy.hints = HintToggleSwitch | HintShowEffective;
    EXPECT_NE(typedCast<PropertyEditorBoolCheckbox>(cell("switchy")), nullptr);
}

TEST_F(PropertyEditors, EnumDropdownWritesTheChosenRowsValue) {
    auto* e = editor<PropertyEditorEnumDropdown>("tone");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getControl().getValue(), 0);
    // The hidden keyword keeps its row instead of being left out, so the third row exists but
    // carries the Hidden flag.
    EXPECT_EQ(e->getEnumSource().getFlags(e->getEnumSource().getIndexChild(2, e->getEnumSource().getRootIndex())) &
                  Hidden,
              uint32_t(Hidden));
    e->getControl().setValue(1); // as choosing the second row does
    EXPECT_EQ(owner.tone, Tone::Cool);
    EXPECT_EQ(finalWrites, 1);
}

TEST_F(PropertyEditors, FlagCheckBoxesSetAndClearTheirBits) {
    auto* both = editor<PropertyEditorFlagItemCheckbox>("both");
    ASSERT_NE(both, nullptr);
    both->getControl().setValue(1);
    EXPECT_EQ(owner.edges, Edges::Both);
    auto* none = editor<PropertyEditorFlagItemCheckbox>("none");
    // This keyword has no bits of its own, so it counts as set even while both edges are on.
    EXPECT_EQ(none->getControl().getValue(), 1);
    none->getControl().setValue(0); // clearing no bits writes the value again
    EXPECT_EQ(owner.edges, Edges::Both);
    both->getControl().setValue(0);
    EXPECT_EQ(owner.edges, Edges::None);
}

TEST_F(PropertyEditors, SegmentsFollowTheShownKeywordsAndAlwaysShowTheValue) {
    // There is one icon for two shown segments: the first shows it and keeps the keyword as a
    // tooltip, while the second has none and shows the keyword as text.
    const qk::ImmutableString icons[] = {qk::ImmutableString("icon warm")};
    source->getEditorDb().registerEditorForMapped(
        PropertyKind::Enum, qk::ImmutableString("tone"), 0,
        [icons](const PropertyBase*, const PropertyContext&) -> PropertyEditorBase* {
            return new PropertyEditorEnumSegmented(icons);
        },
        PropertyEditorEnumSegmented::staticTypeId());
    owner.tone = Tone::Warm;
    auto* e = editor<PropertyEditorEnumSegmented>("tone");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->getSegments().size(), 2u); // "secret" is hidden
    ZRButton* warm = e->getSegments()[0];
    ZRButton* cool = e->getSegments()[1];
    EXPECT_EQ(cool->getText().view(), "cool");
    EXPECT_EQ(warm->getTooltipText().view(), "warm");
    EXPECT_NE(typedCast<ZRIcon>(warm->getContentRoot()->getLastChild()), nullptr);
    EXPECT_EQ(warm->getValue(), 1);

    clickOn(*cool);
    EXPECT_EQ(owner.tone, Tone::Cool);
    EXPECT_EQ(warm->getValue(), 0);
    EXPECT_EQ(finalWrites, 1);
    // A second click must not switch the button off, since a segment has to go on showing the
    // value, and an unchanged value is not written again.
    clickOn(*cool); // already on: stays on
    EXPECT_EQ(cool->getValue(), 1);
    EXPECT_EQ(finalWrites, 1);
    EXPECT_FALSE(e->isEditing());

    // Moving the editor to another row number must keep the buttons. Rebuilding them would leave
    // pointers such as cool dangling.
    e->assignProperty(e->getRowContext(), e->getRowNumber() + 1);
    EXPECT_EQ(e->getSegments()[1], cool); // same enumeration: same buttons
}

// ---- Colours and files ------------------------------------------------------------------

TEST_F(PropertyEditors, ColorTextAndButton) {
    auto* e = editor<PropertyEditorColor>("tint");
    ASSERT_NE(e, nullptr);
    // An opaque colour is written with six digits. Alpha is added only when it is not full, as the
    // 80 (hex for 128) at the end of the next text.
    EXPECT_EQ(e->getField().getText().view(), "#00FF00");
    owner.tint = qk::Color(0x80FF0000u); // blue, alpha 128
    e->updateFromProperty();
    EXPECT_EQ(e->getField().getText().view(), "#0000FF80");

    prepare(e->getField());
    e->getField().setText(qk::ImmutableString(), CaretPosBegin);
    finalWrites = 0;
    std::vector<uint32_t> written;
    // Seven keystrokes give three writes, as only some prefixes read as a colour: "#00f" and
    // "#00ff" are both opaque blue (0xFFFF0000), and "#00ff00" is green (0xFF00FF00). The five
    // digits of "#00ff0" are no colour, and neither are the shorter prefixes.
    for (char c : std::string("#00ff00")) {
        const int before = intermediateWrites;
        typeInto(e->getField(), std::string_view(&c, 1));
        if (intermediateWrites != before) written.push_back(owner.tint.value);
    }
    EXPECT_EQ(written, (std::vector<uint32_t>{0xFFFF0000u, 0xFFFF0000u, 0xFF00FF00u}));
    typeInto(e->getField(), "x"); // no colour: nothing written, text kept
    EXPECT_EQ(owner.tint.value, 0xFF00FF00u);
    EXPECT_EQ(e->getField().getText().view(), "#00ff00x");
    EXPECT_EQ(finalWrites, 0);
    keyTo(e->getField(), Key::Enter);
    EXPECT_EQ(finalWrites, 1) << "the last colour the text read as";

    e->getButton().setColor(qk::Color(0xFF0000FFu)); // as the picker does
    EXPECT_EQ(owner.tint.value, 0xFF0000FFu);
    EXPECT_EQ(e->getField().getText().view(), "#FF0000");
}

TEST_F(PropertyEditors, FileEditorHighlightsDragsAndTakesTheFirstDroppedFile) {
    auto* e = editor<PropertyEditorFile>("path");
    ASSERT_NE(e, nullptr);
    ZRWidget dragSource;
    // The first path contains "..", which is resolved before writing: "/tmp/a/../one.zr2" becomes
    // "/tmp/one.zr2". The other two files are ignored.
    ZRDragHandlerWidget handler(
        new DragFileList({qk::ImmutableString("/tmp/a/../one.zr2"), qk::ImmutableString("/tmp/two.zr2"),
                          qk::ImmutableString("/tmp/three.zr2")}),
        &dragSource);
    auto drag = [&](EventType type) {
        WidgetEvent ev(type);
        ev.refObject = &handler;
        return sendTo(e->getField(), ev);
    };
    EXPECT_TRUE(drag(EventType::DragEnter));
    EXPECT_TRUE(e->getField().hasState(WidgetState::DropTarget));
    EXPECT_EQ(handler.getDragDrop().getAcceptedDropEffect(), 7u);
    drag(EventType::DragLeave);
    EXPECT_FALSE(e->getField().hasState(WidgetState::DropTarget));
    // A new pass over the field after the leave. Only the drop writes, once and as final, and it
    // also leaves the highlight off.
    drag(EventType::DragOver);
    drag(EventType::DragDrop);
    EXPECT_EQ(owner.title.view(), "/tmp/one.zr2");
    EXPECT_EQ(finalWrites, 1);
    EXPECT_FALSE(e->getField().hasState(WidgetState::DropTarget));
    // A chosen path goes through the same clean-up as a dropped one, so the "/./" disappears, and
    // it too is one final write.
    e->applyChosenPath(qk::ImmutableString("/tmp/x/./y.zr2"));
    EXPECT_EQ(owner.title.view(), "/tmp/x/y.zr2");
    EXPECT_EQ(finalWrites, 2);

    // A typed path is written live and once at the end.
    prepare(e->getField());
    focusOn(&e->getField());
    e->getField().setText(qk::ImmutableString(), CaretPosBegin);
    typeInto(e->getField(), "/z");
    EXPECT_EQ(owner.title.view(), "/z");
    EXPECT_EQ(finalWrites, 2);
    focusOn(nullptr);
    EXPECT_EQ(finalWrites, 3);
}

} // namespace
} // namespace zr::test
