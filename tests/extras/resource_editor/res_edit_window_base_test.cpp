/*
 * Checks what the editor's panes have in common: hearing the document's changes, passing keys and
 * commands on to it, one shared edit menu and creation by class name; a last test covers the
 * button glyphs. PaneBase holds one document and two recording panes that write to one log, so the
 * log shows who was told what, by whom and in which order. Command tests build an event by hand,
 * give it to a pane or to the document, and compare the document's source afterwards.
 */
#include "resource_editor/button_glyphs.h"
#include "resource_editor/res_edit_window_base.h"
#include "resource_editor/resource_editor_data.h"

#include "support/runtime_fixture.h"
#include "zr/model/menu_item.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zr {
namespace {

// Writes down each notification with the name of its origin.
class RecordingPane : public ResEditWindowBase {
public:
    // In the initializer list "name" means the parameter, so the move takes from the argument. The
    // log is held by reference and has to outlive the pane.
    RecordingPane(ResourceEditorData& d, std::string name, std::vector<std::string>& log)
        : ResEditWindowBase(d), name(std::move(name)), log(log) {}
    void onSourceLoaded(Origin o) override { note("loaded", o); }
    void onStructureChanged(Origin o) override { note("structure", o); }
    void onSelectedWidgetChanged(Origin o) override { note("selected", o); }
    void onNodeAdded(Origin o) override { note("added", o); }
    void onValueChanged(Origin o) override { note("value", o); }

private:
    void note(const char* what, Origin o) {
        // The cast is unchecked and holds because the origins in these tests are RecordingPanes or
        // null; a pane of another type as origin would break it. An entry reads like
        // "first:structure<second".
        const auto* from = static_cast<const RecordingPane*>(o);
        log.push_back(name + ":" + what + "<" + (from != nullptr ? from->name : "none"));
    }
    std::string name;
    std::vector<std::string>& log;
};

// Tabs give the depth. The two children have the same class, so tests tell them apart by id.
constexpr const char* kTwo = "ZRWidget\n"
                             "\tZRWidget\n"
                             "\t\tid one\n"
                             "\tZRWidget\n"
                             "\t\tid two\n";

class PaneBase : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        doc = std::make_unique<ResourceEditorData>();
        // Created before the second pane, and the expected logs rely on that: each change is noted
        // by "first" and then by "second".
        first = std::make_unique<RecordingPane>(*doc, "first", log);
        second = std::make_unique<RecordingPane>(*doc, "second", log);
    }
    void TearDown() override {
        // Both panes go before the document they were built on.
        first.reset();
        second.reset();
        doc.reset();
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }
    static WidgetEvent ctrlKey(Key key) {
        WidgetEvent e(EventType::KeyDown);
        e.key = key;
        // Despite the function's name, the modifier set is kSuper; the duplicate shortcut is
        // tested with that one.
        e.modifierKeys = modifier::kSuper;
        return e;
    }

    std::vector<std::string> log;
    std::unique_ptr<ResourceEditorData> doc;
    std::unique_ptr<RecordingPane> first;
    std::unique_ptr<RecordingPane> second;
};

TEST_F(PaneBase, EveryPaneHearsEachChangeWithItsOrigin) {
    doc->loadFromString(kTwo);
    ZRWidget* one = doc->getBuildContainer().findWidget<ZRWidget>(makeZRID("one"));
    // The pane that makes a change is told of it too, as "first:selected<first" shows. A pane that
    // wants to skip its own changes has to compare the origin itself.
    doc->setSelectedWidget(one, first.get(), true);
    doc->structureChanged.emit(second.get());
    EXPECT_EQ(log, (std::vector<std::string>{"first:loaded<none", "second:loaded<none", "first:selected<first",
                                             "second:selected<first", "first:structure<second",
                                             "second:structure<second"}));
    log.clear();
    // The signal is emitted after the pane is gone; without a disconnect on destruction the call
    // would reach a deleted object.
    second.reset();
    doc->selectedWidgetChanged.emit(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first:selected<none"})) << "a destroyed pane is disconnected";
}

TEST_F(PaneBase, CtrlDDuplicatesThePrimaryAndIsHandledWithoutOne) {
    doc->loadFromString(kTwo);
    ZRWidget* one = doc->getBuildContainer().findWidget<ZRWidget>(makeZRID("one"));
    doc->setSelectedWidget(one, nullptr, false);
    EXPECT_TRUE(first->onEvent(ctrlKey(Key::D)));
    // The copy comes directly after the original and before "two". It keeps its id, so "one" now
    // stands twice in the text.
    EXPECT_EQ(doc->getSource().view(), "ZRWidget\n"
                                       "\tZRWidget\n"
                                       "\t\tid one\n"
                                       "\tZRWidget\n"
                                       "\t\tid one\n"
                                       "\tZRWidget\n"
                                       "\t\tid two\n");
    doc->clearSelectedWidgets(nullptr, false);
    const std::string before = doc->getSource().toString();
    // True means that the key was handled, not that something changed: the text stays the same.
    EXPECT_TRUE(second->onEvent(ctrlKey(Key::D))) << "handled even with nothing to duplicate";
    EXPECT_EQ(doc->getSource().view(), before);
    WidgetEvent plain = ctrlKey(Key::D);
    plain.modifierKeys = 0;
    // Without the modifier the same key is not a shortcut, and false leaves it to others.
    EXPECT_FALSE(doc->handleShortcut(plain, nullptr));
}

TEST_F(PaneBase, CommandIdsReachTheDocument) {
    doc->loadFromString(kTwo);
    ZRWidget* two = doc->getBuildContainer().findWidget<ZRWidget>(makeZRID("two"));
    doc->setSelectedWidget(two, nullptr, false);
    WidgetEvent command(EventType::Shortcut);
    // A command travels as the ZRID of its name, cast to an int32 in the event's value. The menu's
    // items carry ids of the same kind.
    command.value = int32_t(makeZRID("delete"));
    EXPECT_TRUE(first->onEvent(command));
    EXPECT_EQ(doc->getSource().view(), "ZRWidget\n\tZRWidget\n\t\tid one\n");
    // The steps build on each other: undo needs the deletion before it, and redo needs this undo.
    command.value = int32_t(makeZRID("undo"));
    EXPECT_TRUE(first->onEvent(command));
    EXPECT_EQ(doc->getSource().view(), kTwo);
    command.value = int32_t(makeZRID("redo"));
    EXPECT_TRUE(first->onEvent(command));
    EXPECT_EQ(doc->getSource().view(), "ZRWidget\n\tZRWidget\n\t\tid one\n");
    // Unlike the file commands below, which are answered with true even when nothing happens, an
    // id the document doesn't know gives false.
    command.value = int32_t(makeZRID("selectall"));
    EXPECT_FALSE(doc->handleShortcut(command, nullptr)) << "not a document command";
    // File commands need the main window; without one they do nothing.
    for (const char* id : {"new", "open", "save", "save_as", "find"}) {
        command.value = int32_t(makeZRID(id));
        EXPECT_TRUE(doc->handleShortcut(command, nullptr)) << id;
    }
}

TEST_F(PaneBase, TheEditMenuIsBuiltOnceForAllPanes) {
    MenuItemSource* menu = ResEditWindowBase::editContextMenuSource();
    ASSERT_NE(menu, nullptr);
    // A second call gives the same pointer, so the panes share one menu and a change to it would
    // show in all of them.
    EXPECT_EQ(ResEditWindowBase::editContextMenuSource(), menu);
    std::vector<ZRID> ids;
    const ItemIndex root = menu->getRootIndex();
    for (int i = 0; i < menu->getNumChildren(root); ++i)
        ids.push_back(menu->itemOf(menu->getIndexChild(i, root))->id);
    EXPECT_EQ(ids, (std::vector<ZRID>{makeZRID("cut"), makeZRID("copy"), makeZRID("paste"), makeZRID("duplicate"),
                                      makeZRID("delete")}));
    // Index 3 counts from 0, so this is the fourth item, "duplicate" in the list above.
    EXPECT_EQ(menu->itemOf(menu->getIndexChild(3, root))->string.view(), "Duplicate");
}

struct PlainPane : ResEditWindowBase {
    // A pane class needs a constructor that takes just the document, since the document is all
    // that create() is given.
    explicit PlainPane(ResourceEditorData& d) : ResEditWindowBase(d) {}
};

TEST_F(PaneBase, PaneClassesAreFoundByName) {
    ResEditWindowBase::registerPaneClass<PlainPane>("PlainPaneForTest");
    const ResEditWindowBase::PaneClass* kind = ResEditWindowBase::findPaneClass("PlainPaneForTest");
    ASSERT_NE(kind, nullptr);
    EXPECT_NE(kind->typeId, nullptr);
    // create() returns a bare pointer that the caller owns. The unique_ptr frees the pane at the
    // end of the test, before TearDown destroys the document.
    std::unique_ptr<ResEditWindowBase> made(kind->create(*doc));
    EXPECT_NE(typedCast<PlainPane>(made.get()), nullptr);
    // An unknown name gives null, so a caller has to check before using the result.
    EXPECT_EQ(ResEditWindowBase::findPaneClass("NoSuchPane"), nullptr);
}

TEST(ButtonGlyphs, TwelveIconGlyphsAtSize17) {
    ButtonGlyphs glyphs;
    EXPECT_EQ(glyphs.getCount(), 12u);
    const ButtonGlyph* first = glyphs.get(ButtonGlyphs::kIds[0]);
    ASSERT_NE(first, nullptr);
    // The three UTF-8 bytes carry the bits F, 00 and 36 in hex, which join to U+F036. In the last
    // glyph below they are F, 01 and 28, which give U+F068.
    EXPECT_STREQ(first->text, "\xEF\x80\xB6") << "U+F036";
    EXPECT_EQ(first->font.sizeField(), 68);
    const ButtonGlyph* last = glyphs.get(ButtonGlyphs::kIds[11]);
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(last->text, "\xEF\x81\xA8") << "U+F068";
}

} // namespace
} // namespace zr
