/*
 * Drives the editor's document through loading, property writes, structural commands, pasting,
 * typing, selection and saving, and checks that source text, node tree and widgets stay in step.
 * Most tests load a short text, run one command and compare the whole source, the widget tree in
 * string form and the log of notifications, then undo and redo it. Widget pointers are compared on
 * purpose: the same pointer proves that a widget was kept, another one that it was rebuilt. The
 * fixture mounts the real disk in the virtual file system, so saving and loading work on actual
 * temporary files.
 */
#include "resource_editor/resource_editor_data.h"

#include "support/late_clipboard.h"
#include "support/runtime_fixture.h"
#include "support/saved_file_checks.h"
#include "zr/file/platform_file_system.h"
#include "zr/file/virtual_file_system.h"
#include "support/temp_path.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_context_state.h"
#include "zr/controls/zr_label.h"
#include "zr/runtime/log_sink.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zr {
namespace {

// Counts the document's notifications.
struct Notifications {
    // All five signals append to one string, so a single comparison checks which notifications
    // came, how often and in what order.
    explicit Notifications(ResourceEditorData& doc) {
        loaded.setCallback(this, &Notifications::onLoaded);
        structure.setCallback(this, &Notifications::onStructure);
        selected.setCallback(this, &Notifications::onSelected);
        added.setCallback(this, &Notifications::onAdded);
        value.setCallback(this, &Notifications::onValue);
        loaded.connect(doc.sourceLoaded);
        structure.connect(doc.structureChanged);
        selected.connect(doc.selectedWidgetChanged);
        added.connect(doc.nodeAdded);
        value.connect(doc.valueChanged);
    }
    void onLoaded(ResEditWindowBase*) { log += "loaded;"; }
    void onStructure(ResEditWindowBase*) { log += "structure;"; }
    void onSelected(ResEditWindowBase*) { log += "selected;"; }
    void onAdded(ResEditWindowBase*) { log += "added;"; }
    void onValue(ResEditWindowBase*) { log += "value;"; }

    qk::Slot<ResEditWindowBase*> loaded, structure, selected, added, value;
    std::string log;
};

// The warnings logged while it lives.
struct Warnings : LogSink {
    Warnings() : LogSink(LogLevel::Warning) { ZRSystem::getLogger().addSink(this, false); }
    // These sinks live on the stack, so the logger must drop its pointer before the object ends.
    ~Warnings() override { ZRSystem::getLogger().removeSink(this); }
    void log(const LogMsg& message) override { texts.push_back(message.text.toString()); }
    std::vector<std::string> texts;
};

class ResourceEditorDocument : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        // Paths given to loadFile and saveFile reach the disk through this registration, which
        // TearDown takes back while the member still exists.
        VirtualFileSystem::instance().registerFileSystem(&disk, VirtualFileSystem::kPlatformId);
        doc = std::make_unique<ResourceEditorData>();
        events = std::make_unique<Notifications>(*doc);
    }
    void TearDown() override {
        // The slots are connected to the document's signals, so they are dropped before it.
        events.reset();
        doc.reset();
        WidgetContextState::forget(context);
        VirtualFileSystem::instance().unregisterFileSystem(&disk);
        RuntimeFixture::TearDown();
    }

    PlatformFileSystem disk{"./"};

    std::string engineText() const {
        qk::ImmutableString out;
        doc->getText(out);
        return out.toString();
    }
    // The text of the document, checked against the engine's.
    std::string text() const {
        // Each test that reads the text through here also checks that the source pane and the
        // engine agree, after every command it compares.
        const std::string source = doc->getSource().toString();
        EXPECT_EQ(engineText(), source) << "the source pane shows another text";
        return source;
    }
    // The widgets under the build container as "Class(children)", each
    // marked with "*" when it has no node.
    std::string tree() const { return treeOf(&doc->getBuildContainer()); }
    // Each widget is followed by a space, also the last one inside the parentheses, so a panel
    // with two labels reads "ZRWidget(ZRLabel ZRLabel ) ".
    std::string treeOf(ZRWidget* parent) const {
        std::string out;
        for (ZRWidget* w = parent->getContentRoot()->getFirstChild(); w != nullptr; w = w->getNextSibling()) {
            out += w->className();
            if (doc->getNodeFromWidget(w) == nullptr) out += "*";
            const std::string inner = treeOf(w);
            if (!inner.empty()) out += "(" + inner + ")";
            out += " ";
        }
        return out;
    }
    // Steps of the path are separated by ">". Among children of the same name the first is found;
    // tests reach later ones through getNextSibling().
    ZRNode* node(std::string_view path) { return doc->getRoot().getNode(path); }
    // Selects the child of the first node that has that id.
    void selectChild(std::string_view id) {
        // The walk does not stop at a match, so when an id occurs twice each match is selected in
        // turn. An unknown id leaves the selection as it was.
        for (ZRNode* n = node("ZRWidget")->getFirstChild(); n != nullptr; n = n->getNextSibling())
            if (n->getValueStringRaw("id").view() == id) doc->setSelectedNode(n, nullptr, false);
    }
    ZRWidget* widget(std::string_view path) { return doc->getWidgetFromNode(node(path)); }
    PropertyContext contextOf(ZRWidget* w, const char* keyword) {
        // Builds the context chain writeChangedProperty expects: the widget's own property
        // context, then the child context of the one property, at index 0.
        const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(w);
        return props.context.getChildContext(props.ownProps.getProp(keyword), 0);
    }
    // Types into the source pane at offset.
    void typeAt(int offset, std::string_view typed) {
        // The order matters: the caret decides where the text goes, the edit must reach the source
        // next, and only then can the refresh parse the new source.
        doc->caretSetGlobalOfs(offset, false, true);
        doc->insertText(typed, false, false);
        doc->updateSourceFromStyleEdit();
        doc->refreshFromSource();
    }

    std::unique_ptr<ResourceEditorData> doc;
    // Declared after the document, so it is destroyed first here too.
    std::unique_ptr<Notifications> events;
};

// The two labels share a class but not an id, so a test can tell whether a command hit the right
// one. The comment line shows that edits leave text outside the nodes alone.
constexpr const char* kPanel = "# panel\n"
                               "ZRWidget\n"
                               "\tid top\n"
                               "\topacity 0.5\n"
                               "\tZRLabel\n"
                               "\t\tid first\n"
                               "\t\ttext hi\n"
                               "\tZRLabel\n"
                               "\t\tid second\n"
                               "\t\ttext yo\n";

TEST_F(ResourceEditorDocument, LoadingBuildsTheWidgetsAndSelectsTheFirst) {
    doc->loadFromString(kPanel);
    EXPECT_EQ(text(), kPanel);
    EXPECT_EQ(tree(), "ZRWidget(ZRLabel ZRLabel ) ");
    EXPECT_EQ(doc->getPrimarySelectedWidget(), widget("ZRWidget"));
    EXPECT_EQ(doc->getSelectedWidgetCount(), 1);
    EXPECT_FALSE(doc->isModified());
    // The first widget is selected as part of loading, without a separate "selected;".
    EXPECT_EQ(events->log, "loaded;");
    ZRWidget* label = widget("ZRWidget>ZRLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(doc->getNodeFromWidget(label), node("ZRWidget>ZRLabel"));
    EXPECT_EQ(doc->getNodeFromWidget(&doc->getBuildContainer()), nullptr) << "the root is never mapped";
    EXPECT_EQ(doc->getCommentLines().size(), 1u);
}

// Every case changes the widget first and then lets the document write the value into the text, as
// the editor does when a property is changed by hand.
TEST_F(ResourceEditorDocument, PropertyWritesAreOneUndoStepEach) {
    struct Case {
        const char* name;
        const char* text;
        float opacity;
        const char* written;
        const char* event;
    };
    // A property that already has a line reports "value;", one that needs a new line reports
    // "added;". In the last case the written text gains a final line end, and the undo has to take
    // that away again as well.
    const Case cases[] = {
        {"existing line rewritten", "ZRWidget\n\topacity 0.5\n\tZRLabel\n", 0.25f,
         "ZRWidget\n\topacity 0.25\n\tZRLabel\n", "value;"},
        {"new line above the child widgets", "ZRWidget\n\tid top\n\tZRLabel\n", 0.75f,
         "ZRWidget\n\tid top\n\topacity 0.75\n\tZRLabel\n", "added;"},
        {"windows line ends kept", "ZRWidget\r\n\tid top\r\n\tZRLabel\r\n", 0.75f,
         "ZRWidget\r\n\tid top\r\n\topacity 0.75\r\n\tZRLabel\r\n", "added;"},
        {"text without a last line end", "ZRWidget\n\tZRLabel\n\topacity 0.5", 0.25f,
         "ZRWidget\n\tZRLabel\n\topacity 0.25\n", "value;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->loadFromString(c.text);
        // Drops the "loaded;" of the load above.
        events->log.clear();
        ZRWidget* panel = widget("ZRWidget");
        ASSERT_NE(panel, nullptr);
        panel->setOpacity(c.opacity);
        // No value is passed in: the context leads to the widget, and what is written is the
        // opacity it has now.
        EXPECT_TRUE(doc->writeChangedProperty("opacity", contextOf(panel, "opacity"), nullptr, false));
        EXPECT_EQ(text(), c.written);
        EXPECT_EQ(events->log, c.event);
        EXPECT_TRUE(doc->isModified());
        EXPECT_EQ(widget("ZRWidget"), panel) << "the widget already has the value";

        doc->cmdUndo(nullptr);
        EXPECT_EQ(text(), c.text) << "one undo";
        EXPECT_EQ(tree(), "ZRWidget(ZRLabel ) ");
        doc->cmdRedo(nullptr);
        EXPECT_EQ(text(), c.written);
        // Fetched again because undo and redo may have replaced the widget; its opacity then shows
        // that the value came back from the text.
        ZRWidget* rebuilt = widget("ZRWidget");
        ASSERT_NE(rebuilt, nullptr);
        EXPECT_FLOAT_EQ(rebuilt->getOpacity(), c.opacity);
    }
}

TEST_F(ResourceEditorDocument, WriterSkipsDeadWidgetsAndOffsetsPastTheText) {
    doc->loadFromString("ZRWidget\n\tid top\n\tZRLabel\n");
    // Deletes the widget behind the document's back, which leaves its node in the tree with no
    // widget mapped to it.
    delete widget("ZRWidget>ZRLabel");
    ZRWidget* panel = widget("ZRWidget");
    panel->setOpacity(0.75f);
    EXPECT_TRUE(doc->writeChangedProperty(contextOf(panel, "opacity"), nullptr, false));
    EXPECT_EQ(text(), "ZRWidget\n\tid top\n\tZRLabel\n\topacity 0.75\n")
        << "a node whose widget died is no widget node: the property goes last";

    const std::string before = engineText();
    const size_t records = doc->undoRedo.undos.size();
    PropertyWriter writer = doc->getPropertyWriter();
    // The text is 40 bytes long by now, so offset 1000 lies far behind its end and both calls must
    // be ignored.
    writer.onContentRemoved(1000, 1004);
    writer.onContentInserted(1000, "x");
    writer.onUpdateComplete(2);
    EXPECT_EQ(engineText(), before);
    // Ignored changes must not leave an undo record either, or the next undo would seem to do
    // nothing.
    EXPECT_EQ(doc->undoRedo.undos.size(), records);
}

// Three ways to be refused: a widget that no node belongs to, a property name that is not known,
// and an empty context chain.
TEST_F(ResourceEditorDocument, PropertyWritesNeedAWidgetWithANode) {
    doc->loadFromString(kPanel);
    events->log.clear();
    ZRWidget loose;
    EXPECT_FALSE(doc->writeChangedProperty(contextOf(&loose, "opacity"), nullptr, false));
    EXPECT_FALSE(doc->writeChangedProperty("no_such_property", contextOf(widget("ZRWidget"), "opacity"), nullptr,
                                           false));
    EXPECT_FALSE(doc->writeChangedProperty(PropertySerializer::ContextChain(), nullptr, false));
    EXPECT_EQ(text(), kPanel);
    EXPECT_EQ(events->log, "");
    EXPECT_FALSE(doc->isModified());
}

TEST_F(ResourceEditorDocument, InsertAndDeleteEditTheTextAndUndoByteForByte) {
    doc->loadFromString(kPanel);
    const std::string original = kPanel;
    // The text is given without indentation and comes out one tab deeper, fitted to its new
    // parent. The last argument is the node it is placed before.
    ZRWidget* added = doc->insertString("ZRWidget\n\tid ok\n", node("ZRWidget"), node("ZRWidget>ZRLabel"));
    const std::string box = "\tZRWidget\n\t\tid ok\n";
    const std::string first = "\tZRLabel\n\t\tid first\n\t\ttext hi\n";
    std::string inserted = original;
    // The expected texts are cut together from kPanel, so a single byte changed elsewhere by
    // insert, delete or undo shows up.
    inserted.insert(original.find(first), box);
    std::string deleted = inserted;
    deleted.erase(inserted.find(first), first.size());
    EXPECT_EQ(text(), inserted);
    EXPECT_EQ(tree(), "ZRWidget(ZRWidget ZRLabel ZRLabel ) ");
    ASSERT_NE(added, nullptr);
    // The returned widget is the one mapped to the new node, not a temporary.
    EXPECT_EQ(added, widget("ZRWidget>ZRWidget"));

    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), original);
    EXPECT_EQ(tree(), "ZRWidget(ZRLabel ZRLabel ) ");
    doc->cmdRedo(nullptr);
    EXPECT_EQ(text(), inserted);
    EXPECT_EQ(tree(), "ZRWidget(ZRWidget ZRLabel ZRLabel ) ");

    // Deleting the middle child selects the widget sibling before it.
    ZRWidget* boxWidget = widget("ZRWidget>ZRWidget");
    // Nodes and widgets are looked up again here, since the undo and redo above removed and
    // rebuilt the inserted ones.
    ZRNode* firstLabel = node("ZRWidget")->getNode("ZRLabel");
    doc->setSelectedWidget(doc->getWidgetFromNode(firstLabel), nullptr, false);
    events->log.clear();
    doc->cmdDelete(nullptr);
    EXPECT_EQ(text(), deleted);
    EXPECT_EQ(tree(), "ZRWidget(ZRWidget ZRLabel ) ");
    EXPECT_EQ(widget("ZRWidget>ZRWidget"), boxWidget) << "the siblings keep their widgets";
    EXPECT_EQ(doc->getPrimarySelectedWidget(), boxWidget);
    // The selection moved too, but a structural change is reported once and covers it.
    EXPECT_EQ(events->log, "structure;");

    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), inserted);
    EXPECT_EQ(tree(), "ZRWidget(ZRWidget ZRLabel ZRLabel ) ");
    // Insert and delete made one record each, so this second undo uses up the history and the
    // third finds it empty.
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), original);
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), original) << "an empty history does nothing";
}

TEST_F(ResourceEditorDocument, DeletingSeveralNodesIsOneUndoStep) {
    doc->loadFromString(kPanel);
    ZRNode* top = node("ZRWidget");
    ZRNode* first = top->getNode("ZRLabel");
    ZRNode* second = first->getNextSibling();
    // Selected in reverse document order, so the delete cannot rely on the selection being sorted.
    doc->setSelectedWidget(doc->getWidgetFromNode(second), nullptr, false);
    doc->addSelectedWidget(doc->getWidgetFromNode(first), nullptr, false);
    doc->cmdDelete(nullptr);
    EXPECT_EQ(text(), "# panel\nZRWidget\n\tid top\n\topacity 0.5\n");
    EXPECT_EQ(tree(), "ZRWidget ");
    EXPECT_EQ(doc->getPrimarySelectedWidget(), widget("ZRWidget")) << "the parent when no sibling stays";
    // A single undo has to bring both labels back, in their old order.
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), kPanel);
    EXPECT_EQ(tree(), "ZRWidget(ZRLabel ZRLabel ) ");
}

// Cut, paste, duplicate and drop may remove and insert text in one command, yet one undo must
// revert the whole of it and one redo must repeat it.
TEST_F(ResourceEditorDocument, StructuralCommandsAreOneUndoStepEach) {
    const std::string boxes = "ZRWidget\n\tid top\n\tZRWidget\n\t\tid a\n\tZRWidget\n\t\tid b\n";
    struct Case {
        const char* name;
        std::function<void()> command;
        const char* written;
        const char* tree;
    };
    const auto select = [this](std::string_view id) { selectChild(id); };
    // Two cases differ only in what happens between copy and paste. With "a" still selected from
    // the copy, the paste becomes its next sibling; with "b" selected after the copy, it goes
    // inside "b" as the last child, one tab deeper.
    const Case cases[] = {
        {"copy and paste puts a sibling after the node",
         [&] {
             select("a");
             doc->cmdCopy();
             doc->cmdPaste(nullptr);
         },
         "ZRWidget\n\tid top\n\tZRWidget\n\t\tid a\n\tZRWidget\n\t\tid a\n\tZRWidget\n\t\tid b\n",
         "ZRWidget(ZRWidget ZRWidget ZRWidget ) "},
        {"paste after a pointer selection goes inside, last",
         [&] {
             select("a");
             doc->cmdCopy();
             select("b");
             doc->cmdPaste(nullptr);
         },
         "ZRWidget\n\tid top\n\tZRWidget\n\t\tid a\n\tZRWidget\n\t\tid b\n\t\tZRWidget\n\t\t\tid a\n",
         "ZRWidget(ZRWidget ZRWidget(ZRWidget ) ) "},
        {"duplicate",
         [&] {
             select("a");
             doc->cmdDuplicate(nullptr);
         },
         "ZRWidget\n\tid top\n\tZRWidget\n\t\tid a\n\tZRWidget\n\t\tid a\n\tZRWidget\n\t\tid b\n",
         "ZRWidget(ZRWidget ZRWidget ZRWidget ) "},
        {"cut",
         [&] {
             select("b");
             doc->cmdCut(nullptr);
         },
         "ZRWidget\n\tid top\n\tZRWidget\n\t\tid a\n", "ZRWidget(ZRWidget ) "},
        {"drop moves a node into its sibling",
         [&] {
             ZRNode* a = node("ZRWidget>ZRWidget");
             // The null third argument means no node to be placed before, so the node goes last in
             // its new parent. A successful drop returns a widget, a refused one null.
             EXPECT_NE(doc->dropNodes({a}, a->getNextSibling(), nullptr, false), nullptr);
         },
         "ZRWidget\n\tid top\n\tZRWidget\n\t\tid b\n\t\tZRWidget\n\t\t\tid a\n",
         "ZRWidget(ZRWidget(ZRWidget ) ) "},
        {"drop with copy",
         [&] {
             ZRNode* a = node("ZRWidget>ZRWidget");
             EXPECT_NE(doc->dropNodes({a}, node("ZRWidget"), nullptr, true), nullptr);
         },
         "ZRWidget\n\tid top\n\tZRWidget\n\t\tid a\n\tZRWidget\n\t\tid b\n\tZRWidget\n\t\tid a\n",
         "ZRWidget(ZRWidget ZRWidget ZRWidget ) "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again gives each case the same starting text, whatever the one before it left
        // behind.
        doc->loadFromString(boxes);
        c.command();
        EXPECT_EQ(text(), c.written);
        EXPECT_EQ(tree(), c.tree);
        doc->cmdUndo(nullptr);
        EXPECT_EQ(text(), boxes);
        EXPECT_EQ(tree(), "ZRWidget(ZRWidget ZRWidget ) ");
        doc->cmdRedo(nullptr);
        EXPECT_EQ(text(), c.written);
        EXPECT_EQ(tree(), c.tree);
    }
}

TEST_F(ResourceEditorDocument, RefusedDropsAndEmptyPastesChangeNothing) {
    const std::string boxes = "ZRWidget\n\tid top\n\tZRWidget\n\t\tid a\n\tZRWidget\n\t\tid b\n";
    doc->loadFromString(boxes);
    ZRNode* top = node("ZRWidget");
    ZRNode* a = node("ZRWidget>ZRWidget");
    events->log.clear();
    // Moving a node below itself would cut it off from the tree, so the drop must be refused
    // before any text is touched.
    EXPECT_EQ(doc->dropNodes({top}, a, nullptr, false), nullptr) << "into a descendant";
    EXPECT_EQ(doc->dropNodes({a}, a, nullptr, false), nullptr) << "into itself";
    EXPECT_EQ(doc->dropNodes({a}, top, a, false), nullptr) << "before itself";
    EXPECT_EQ(doc->dropNodes({}, top, nullptr, false), nullptr);
    EXPECT_EQ(doc->dropNodes({a}, nullptr, nullptr, false), nullptr);
    // A node is selected, so the pastes below have a target and fail only for what the clipboard
    // holds.
    doc->setSelectedNode(a, nullptr, false);
    // A comment alone parses to no node, so there is nothing to insert.
    ZRSystem::setClipboardText("# only a comment\n");
    doc->cmdPaste(nullptr);
    ZRSystem::setClipboardText("");
    doc->cmdPaste(nullptr);
    EXPECT_EQ(text(), boxes);
    EXPECT_EQ(events->log, "");
    EXPECT_FALSE(doc->isModified());
    // Refusals must not record an empty step.
    EXPECT_TRUE(doc->undoRedo.undos.empty());
}

// A paste whose text comes later, as from another program, lands at the
// selection of its arrival after the edits made meanwhile, and undoes
// alone; one for a document replaced meanwhile, or an editor gone, or
// with nothing selected then, does nothing, and one that did not arrive
// whole inserts nothing and says why.
TEST_F(ResourceEditorDocument, ALatePasteLandsWhereItWasAskedOrNotAtAll) {
    const std::string boxes = "ZRWidget\n\tid top\n\tZRWidget\n\t\tid a\n\tZRWidget\n\t\tid b\n";
    const std::string pasted = "ZRWidget\n\tid late\n";
    // Holds every paste back until answer() is called, which lets the test act between the request
    // and the arrival of the text.
    test::LateClipboard clipboard;
    doc->loadFromString(boxes);
    selectChild("a");
    doc->cmdCopy();
    doc->cmdPaste(nullptr);
    EXPECT_EQ(text(), boxes) << "nothing before the answer";
    selectChild("b");
    // Changes both the text and the selection while the paste is pending, so a position remembered
    // from the request would now be wrong.
    doc->cmdDuplicate(nullptr);
    const std::string edited = text();
    ASSERT_NE(edited, boxes);
    // The answer differs from what cmdCopy stored, which shows that the paste uses the text that
    // arrives.
    clipboard.answer(pasted);
    EXPECT_EQ(text(), edited + "\tZRWidget\n\t\tid late\n") << "after the duplicate, selected by then";
    ZRNode* placed = doc->getNodeFromWidget(doc->getPrimarySelectedWidget());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->getValueStringRaw("id").view(), "late") << "the pasted node is selected";
    doc->cmdUndo(nullptr);
    EXPECT_EQ(text(), edited) << "undo takes the paste alone";

    // Installed only now, so it collects just what the failing pastes below report.
    Warnings warnings;
    struct Case {
        const char* name;
        ClipboardTextStatus status;
        const char* problem;
        const char* told;
    };
    // An empty clipboard is no failure and is met with silence; the other two must tell the user
    // why nothing was inserted.
    const Case failures[] = {
        {"an empty clipboard", ClipboardTextStatus::Whole, "", nullptr},
        {"a read that failed", ClipboardTextStatus::Failed, "Nothing was pasted: the other program went away.",
         "Nothing was pasted: the other program went away."},
        {"a read cut at the bound", ClipboardTextStatus::Cut, kClipboardTextCutProblem,
         "The clipboard holds more than 4 MiB of resource text: nothing was pasted."},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        warnings.texts.clear();
        selectChild("a");
        doc->cmdPaste(nullptr);
        // The failing reads still deliver usable text. That the document stays unchanged therefore
        // comes from the status, not from a lack of content.
        clipboard.answer(c.status == ClipboardTextStatus::Whole ? "" : pasted, c.status, c.problem);
        EXPECT_EQ(text(), edited);
        EXPECT_EQ(warnings.texts, c.told == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.told});
    }

    selectChild("a");
    doc->cmdPaste(nullptr);
    // Takes the selection away after the request, so the paste had a target when asked but has
    // none on arrival.
    doc->clearSelectedWidgets(nullptr, false);
    clipboard.answer(pasted);
    EXPECT_EQ(text(), edited) << "nothing selected on arrival";
    selectChild("b");
    doc->cmdPaste(nullptr);
    // The new text equals the one the test began with and still has a "b", so only the change of
    // document can stop the paste.
    doc->loadFromString(boxes);
    clipboard.answer(pasted);
    EXPECT_EQ(text(), boxes) << "another document was loaded";
    selectChild("b");
    doc->cmdPaste(nullptr);
    events.reset();
    doc.reset();
    // There is no document left to compare; the check is that a late answer runs without touching
    // the one destroyed above.
    clipboard.answer(pasted);
}

TEST_F(ResourceEditorDocument, TypingRebuildsOnlyTheChangedWidgetAndKeepsTheSelection) {
    doc->loadFromString(kPanel);
    ZRWidget* top = widget("ZRWidget");
    ZRNode* firstNode = node("ZRWidget>ZRLabel");
    ZRWidget* first = doc->getWidgetFromNode(firstNode);
    ZRWidget* second = doc->getWidgetFromNode(firstNode->getNextSibling());
    // The second label is selected and the first one edited, so the selection is expected to
    // survive a rebuild right beside it.
    doc->setSelectedWidget(second, nullptr, false);

    // "text hi" starts at offset 60 of kPanel and is 7 long, so the "!" is typed at 67, just
    // before the line end.
    const int at = int(std::string(kPanel).find("text hi") + 7);
    typeAt(at, "!");
    EXPECT_NE(std::string(text()).find("text hi!"), std::string::npos);
    EXPECT_EQ(widget("ZRWidget"), top);
    // The refresh parses the source anew, so nodes from before the edit are not used again; only
    // widget pointers are compared across it.
    ZRNode* newFirst = node("ZRWidget>ZRLabel");
    EXPECT_NE(doc->getWidgetFromNode(newFirst), first) << "replaced";
    EXPECT_EQ(doc->getWidgetFromNode(newFirst->getNextSibling()), second) << "kept";
    EXPECT_EQ(doc->getPrimarySelectedWidget(), second);
    EXPECT_EQ(tree(), "ZRWidget(ZRLabel ZRLabel ) ");

    // A new child widget typed in keeps every other widget.
    typeAt(int(doc->getSource().size()), "\tZRWidget\n");
    EXPECT_EQ(tree(), "ZRWidget(ZRLabel ZRLabel ZRWidget ) ");
    EXPECT_EQ(widget("ZRWidget"), top);
    // The selection stays where it was; a widget that is typed in does not take it over.
    EXPECT_EQ(doc->getPrimarySelectedWidget(), second);
}

TEST_F(ResourceEditorDocument, ANumberReadAsTextByItsWidgetStillMatchesTheNewParse) {
    // Building the box reads its spacing as a string, which turns the
    // parsed number into text in the tree; the next parse has a number.
    doc->loadFromString("ZRBoxLayout\n\tspacing 4\n\tZRLabel\n\t\ttext hi\n");
    ZRWidget* box = widget("ZRBoxLayout");
    ASSERT_NE(box, nullptr);
    // Only the label's text changes. The box is kept only if its spacing, text in the old tree and
    // a number in the new one, counts as equal.
    typeAt(int(doc->getSource().view().find("hi") + 2), "!");
    EXPECT_EQ(widget("ZRBoxLayout"), box) << "the box was rebuilt for a change in its label";
    EXPECT_EQ(tree(), "ZRBoxLayout(ZRLabel ) ");
}

TEST_F(ResourceEditorDocument, CaretFindsTheNodeOfItsIndentation) {
    const std::string source = "ZRWidget\n\tid top\n\tZRLabel\n\t\ttext hi\n";
    struct Case {
        const char* typed;
        const char* node;
    };
    // The last line holds nothing but tabs, and their number names the parent a new entry would
    // get: one tab is inside ZRWidget, two inside ZRLabel, three inside text.
    const Case cases[] = {
        {"\t\t", "ZRLabel"},
        {"\t", "ZRWidget"},
        {"\t\t\t", "text"},
    };
    for (const Case& c : cases) {
        doc->loadFromString(source + c.typed);
        ZRNode* found = doc->findClosestNodeFromGlobalOffset(int(doc->getSource().size()));
        ASSERT_NE(found, nullptr) << c.typed;
        EXPECT_EQ(found->getName(), c.node) << int(std::string(c.typed).size()) << " tabs";
    }
    doc->loadFromString(source);
    // On a line with content the node of that line is found, whether the offset is in its name, as
    // here, or in its value, as below.
    EXPECT_EQ(doc->findClosestNodeFromGlobalOffset(3)->getName(), "ZRWidget");
    EXPECT_EQ(doc->findClosestNodeFromGlobalOffset(int(source.find("hi")))->getName(), "text");
    doc->caretSetGlobalOfs(int(source.find("hi")), false, true);
    // The caret is in a property's value, and a property has no widget of its own, so the search
    // climbs to the label.
    EXPECT_EQ(doc->findWidgetFromCaretPosition(), widget("ZRWidget>ZRLabel")) << "the widget owning the keyword";
}

TEST_F(ResourceEditorDocument, OnlyWidgetsBuiltFromNodesAreSelectable) {
    doc->loadFromString(kPanel);
    ZRWidget* label = widget("ZRWidget>ZRLabel");
    // Stands for a piece a widget creates for itself: it lives in the widget tree but has no node
    // in the document.
    auto* part = new ZRWidget();
    label->addChildRelative(part, WidgetZRel::Before, nullptr);
    ZRWidget outside;

    // Climbs from the part to the nearest widget that has a node. The container and widgets
    // outside it lead to none.
    EXPECT_EQ(doc->findSelectableWidget(part), label);
    EXPECT_EQ(doc->findSelectableWidget(&outside), nullptr);
    EXPECT_EQ(doc->findSelectableWidget(&doc->getBuildContainer()), nullptr);
    // In this mode a widget without a node can be selected itself.
    doc->setShowAll(true);
    EXPECT_EQ(doc->findSelectableWidget(part), part);
    doc->setShowAll(false);

    events->log.clear();
    doc->setSelectedWidget(part, nullptr, true);
    EXPECT_EQ(doc->getPrimarySelectedWidget(), label);
    doc->setSelectedWidget(label, nullptr, true);
    EXPECT_EQ(events->log, "selected;") << "the same selection again tells no one";
    doc->toggleSelectedWidget(widget("ZRWidget"), nullptr, true);
    EXPECT_EQ(doc->getSelectedWidgetCount(), 2);
    // The entry added last is the primary one, and removing it hands the role to the last one
    // left.
    EXPECT_EQ(doc->getPrimarySelectedWidget(), widget("ZRWidget"));
    doc->removeSelectedWidget(widget("ZRWidget"), nullptr, true);
    EXPECT_EQ(doc->getPrimarySelectedWidget(), label) << "the last remaining entry";
    doc->clearSelectedWidgets(nullptr, true);
    EXPECT_EQ(doc->getSelectedWidgetCount(), 0);
    // Four entries for five calls: set, toggle, remove and clear each report once, the repeated
    // selection does not.
    EXPECT_EQ(events->log, "selected;selected;selected;selected;");
}

TEST_F(ResourceEditorDocument, SavingWritesTheSourceAndReloads) {
    const std::string path = test::tempPath("panel.zr2");
    doc->loadFromString(kPanel);
    ZRWidget* panel = widget("ZRWidget");
    panel->setOpacity(0.25f);
    // Leaves the document modified, so that the save has something to reset.
    doc->writeChangedProperty(contextOf(panel, "opacity"), nullptr, false);
    ASSERT_TRUE(doc->saveFile(path));
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(doc->getFilePath().view(), path);

    // A second document reads the file back, which proves the bytes reached the disk and not just
    // the first document's memory.
    ResourceEditorData again;
    ASSERT_TRUE(again.loadFile(path));
    EXPECT_EQ(again.getSource().view(), doc->getSource().view());
    EXPECT_FALSE(again.loadFile(test::tempPath("missing.zr2")));
    EXPECT_EQ(again.getSource().view(), doc->getSource().view()) << "a failed load changes nothing";
    EXPECT_FALSE(doc->saveFile(test::tempPath("no/such/folder/x.zr2")));
    // A failed save must not adopt the new path, or the next save would go to a file that never
    // existed.
    EXPECT_EQ(doc->getFilePath().view(), path);
    std::remove(path.c_str());
}

TEST_F(ResourceEditorDocument, SavingKeepsTheUsersFileWhatItWas) {
    doc->loadFromString(kPanel);
    // saveFile returns a ReplaceFileResult, which the lambda reduces to plain success; the details
    // of a failure are checked below.
    test::expectSaveKeepsTheUsersFile({"panel.zr2", "ZRLabel\n",
                                       [this](const std::string& path) { return bool(doc->saveFile(path)); },
                                       {"panel.zr2.temp", "panel.zr2.tmp", "panel.temp"}});
    // A failure says why.
    const ReplaceFileResult missing = doc->saveFile(test::tempPath("no/such/folder/x.zr2"));
    // The folder does not exist, so the save already stops at creating the new file. The reason
    // joins that step with the system's own error text.
    EXPECT_EQ(missing.failedStep, ReplaceFileStep::Create);
    EXPECT_EQ(missing.reason(), "creating the new file: No such file or directory");
}

// A label's text written by the editor comes back from the saved file byte
// for byte; one holding a NUL, which the text cannot keep, is refused.
TEST_F(ResourceEditorDocument, TextValuesComeBackFromTheSavedFileExactlyOrAreRefused) {
    // Watches the whole test: the cases in the loop must log nothing, the refused text at the end
    // exactly one warning.
    Warnings sink;
    const std::string path = test::tempPath("texts.zr2");
    struct Case {
        const char* name;
        std::string text;
        const char* inFile; // how the line reads in the saved file
    };
    // Control bytes, quotes and backslashes are written as escapes, so byte 0x01 becomes the four
    // characters \x01. A leading blank needs the quoted "text: " form, because after the plain
    // name it would read as part of the separator.
    const Case cases[] = {
        {"control bytes", std::string("a\x01\x1b[0m\x7f\tb"), "\t\ttext a\\x01\\x1b[0m\\x7f\\tb\n"},
        {"quotes and a backslash", "say \"hi\" it's C:\\dir", "\t\ttext say \\\"hi\\\" it\\'s C:\\\\dir\n"},
        {"a line break and a carriage return", "one\r\ntwo", "\t\ttext one\\r\\ntwo\n"},
        {"a leading blank", " \x02 x", "\t\ttext: \" \\x02 x\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc->loadFromString(kPanel);
        auto* label = typedCast<ZRLabel>(widget("ZRWidget>ZRLabel"));
        ASSERT_NE(label, nullptr);
        label->setText(qk::ImmutableString(c.text));
        ASSERT_TRUE(doc->writeChangedProperty("text", contextOf(label, "text"), nullptr, false));
        ASSERT_TRUE(doc->saveFile(path));
        // Read as raw bytes, so the check sees the escapes exactly as they were written, without
        // any translation of line ends.
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(bytes.find(c.inFile), std::string::npos) << bytes;

        // A fresh document has only the file to go by, so the text it shows is the result of
        // parsing the escapes back.
        ResourceEditorData reopened;
        ASSERT_TRUE(reopened.loadFile(path));
        ZRWidget* back = reopened.getWidgetFromNode(reopened.getRoot().getNode("ZRWidget>ZRLabel"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->getText().toString(), c.text);
    }
    EXPECT_TRUE(sink.texts.empty());

    doc->loadFromString(kPanel);
    events->log.clear();
    ZRWidget* label = widget("ZRWidget>ZRLabel");
    // The length is given because a view of the bare literal would end at the NUL: 3 bytes, the
    // NUL and 4 more make 8.
    label->setText(qk::ImmutableString(std::string_view("cut\0here", 8)));
    EXPECT_FALSE(doc->writeChangedProperty("text", contextOf(label, "text"), nullptr, false));
    EXPECT_EQ(text(), kPanel);
    EXPECT_FALSE(doc->isModified());
    // A refusal leaves the text, the modified flag and the listeners untouched; the warning is its
    // only trace.
    EXPECT_EQ(events->log, "");
    ASSERT_EQ(sink.texts.size(), 1u);
    EXPECT_NE(sink.texts[0].find("\"text\" holds a NUL byte"), std::string::npos) << sink.texts[0];
    std::remove(path.c_str());
}

TEST_F(ResourceEditorDocument, ChangesOnDiskAreNoticedAgainstWhatWasReadOrWritten) {
    const std::string path = test::tempPath("watched.zr2");
    const std::string other = test::tempPath("other.zr2");
    EXPECT_FALSE(doc->changedOnDisk(path)) << "never read: nothing to compare";
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before it is loaded.
    std::ofstream(path, std::ios::binary) << kPanel;
    ASSERT_TRUE(doc->loadFile(path));
    EXPECT_FALSE(doc->changedOnDisk(path));
    // Written within the same second as the load, so a comparison of times in whole seconds alone
    // could miss it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "ZRLabel\n";
    EXPECT_TRUE(doc->changedOnDisk(path)) << "another writer, same second";
    EXPECT_FALSE(doc->changedOnDisk(other)) << "another path is not this file";
    // Saving overwrites the foreign content and makes the saved text the new state to compare
    // with.
    ASSERT_TRUE(doc->saveFile(path));
    EXPECT_FALSE(doc->changedOnDisk(path)) << "our own write is what we compare against";
    std::remove(path.c_str());
    // A missing file counts as unchanged, since there is no foreign content that a save could
    // overwrite.
    EXPECT_FALSE(doc->changedOnDisk(path)) << "a deleted file loses nothing when written";
}

} // namespace
} // namespace zr
