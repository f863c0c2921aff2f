/*
 * Runs the source pane over a live document and checks how text, node tree and selection stay in
 * step. Pane and document share one text, so a keystroke is in the document at once, while the
 * tree is rebuilt later by a timer, a flush or a completion request. The tests move a fake clock
 * to control that timer and count the structureChanged signals that name the pane as origin.
 * Selection runs both ways: a selected widget marks its name in the text, and a caret move selects
 * the widget around it.
 */
#include "resource_editor/window_source_editor.h"

#include "resource_editor/resource_editor_data.h"
#include "resource_editor/resource_editor_host.h"
#include "support/runtime_fixture.h"
#include "text_editor/zr_text_editor.h"
#include "zr/async/event_loop.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/widget/widget_context_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zr {
namespace {

constexpr const char* kSourcePanel = "# tools\n"
                               "ZRBoxLayout\n"
                               "\tspacing 4\n"
                               "\tZRLabel\n"
                               "\t\ttext hi\n"
                               "\tZRButton\n"
                               "\t\ttext OK\n";

// The event loop hands back the pointer given to setTimeSource, here the fixture's nowNs, so time
// stands still until a test moves it.
int64_t fakeClock(void* user) { return *static_cast<int64_t*>(user); }

// The editor's window as far as the source pane asks of it: the pane is
// open while it sits in the viewport.
class PaneHost : public ResourceEditorHost {
public:
    ResEditWindowBase* hostWindow() override { return window.get(); }
    WindowManager* getWindowManager() override { return nullptr; }
    void fileSave() override {}
    void fileSaveAs() override {}
    void checkSaveNewFile() override {}
    void checkSaveOpenFile() override {}
    // A pane that exists but has no parent counts as closed, as does a request for another class.
    // The string_view makes the comparison go by characters and not by pointer.
    ResEditWindowBase* findOpenPane(const char* className) override {
        const bool open = *pane != nullptr && (*pane)->getParent() != nullptr;
        return open && std::string_view(className) == "WindowSourceEditor" ? *pane : nullptr;
    }
    // Points at the fixture's variable and not at the pane itself, so the host sees null before
    // the pane is created and follows along when a test deletes the pane and stores a new one.
    WindowSourceEditor** pane = nullptr;
    std::unique_ptr<ResEditWindowBase> window;
};

// The source pane in a context's main viewport, over a document loaded
// with a small panel; the event loop runs on a clock the test moves.
class SourcePaneTest : public test::RuntimeFixture {
protected:
    // The clock is replaced before the pane exists, so no timer of the pane can start on real
    // time. The host is given to the document before the load, while its pane is still null, which
    // findOpenPane allows for.
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        async::EventLoop::current().setTimeSource(&fakeClock, &nowNs);
        doc = std::make_unique<ResourceEditorData>();
        host.pane = &pane;
        host.window = std::make_unique<ResEditWindowBase>(*doc);
        doc->setMainWindow(&host);
        doc->loadFromString(kSourcePanel);
        pane = new WindowSourceEditor(*doc);
        ZRWidget* root = ViewportMgr::current()->getMainViewport()->root;
        root->getContentRoot()->addChildRelative(pane, WidgetZRel::Before, nullptr);
        pane->setRect(0, 0, 600, 400);
        structure.setCallback(this, &SourcePaneTest::onStructure);
        structure.connect(doc->structureChanged);
        ASSERT_NE(pane->getEditor(), nullptr);
    }
    // Takes things down from the dependent to what it depends on: the slot, the pane, the host's
    // window, then the document those two were built on. The loop must also drop the fake clock,
    // because that points into this fixture and would dangle after the test.
    void TearDown() override {
        structure.disconnect();
        // A test may leave a pane that was never put in the viewport, so the parent can be null
        // here.
        if (pane->getParent() != nullptr) pane->getParent()->removeChild(pane);
        delete pane;
        host.window.reset();
        doc.reset();
        async::EventLoop::current().clear();
        async::EventLoop::current().setTimeSource(nullptr, nullptr);
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }

    // The signal carries the pane that caused the change, so edits made by the document or by
    // other panes do not enter the count.
    void onStructure(ResEditWindowBase* origin) {
        if (origin == pane) ++parsesFromPane;
    }
    void advance(int ms) {
        // Nanoseconds: 50 ms adds 50,000,000. The cast comes before the multiplication because a
        // plain 32-bit int would overflow from 2148 ms on.
        nowNs += int64_t(ms) * 1000000;
        async::EventLoop::current().tick();
    }
    std::string shown() const {
        qk::ImmutableString text;
        pane->getEditor()->getStyleEdit()->getText(text);
        return text.toString();
    }
    // The caret is set on the document, which is also the editor's text object, so the character
    // that follows goes in at that offset. Offsets count from the start of the whole text.
    void typeAt(int offset, char c) {
        doc->caretSetGlobalOfs(offset, false, true);
        pane->getEditor()->onKeyChar(c, 0);
    }
    // Sends the shortcut through the editor and not an undo command to the document, so the test
    // covers the path a user's undo takes in the pane.
    void undoInEditor() {
        WidgetEvent e(EventType::Shortcut);
        e.value = int32_t(makeZRID("undo"));
        pane->getEditor()->invokeEvent(e);
    }
    // Resolves the path in the current tree at each call. A parse replaces the nodes, so a node
    // kept from before it must not be used.
    ZRWidget* widgetOf(std::string_view path) { return doc->getWidgetFromNode(doc->getRoot().getNode(path)); }

    int64_t nowNs = 1'000'000'000;
    PaneHost host;
    std::unique_ptr<ResourceEditorData> doc;
    WindowSourceEditor* pane = nullptr;
    qk::Slot<ResEditWindowBase*> structure;
    int parsesFromPane = 0;
};

TEST_F(SourcePaneTest, ThePaneEditsTheDocumentsOwnText) {
    EXPECT_EQ(pane->getEditor()->getStyleEdit(), doc.get());
    EXPECT_EQ(WindowSourceEditor::openFor(*doc), pane);
    EXPECT_EQ(shown(), kSourcePanel);
    EXPECT_EQ(pane->getEditor()->getCaretStyle(), CaretStyle::Block);
    // Loading again is not typing: nothing to parse, nothing modified.
    doc->loadFromString(kSourcePanel);
    EXPECT_FALSE(pane->hasPendingRefresh());
    EXPECT_FALSE(doc->isModified());
}

// The property write changes text and tree together and leaves nothing pending. The undo changes
// just the text, so the tree catches up through one parse after the delay.
TEST_F(SourcePaneTest, ADocumentEditShowsInThePaneAndUndoesThereInOneStep) {
    ZRWidget* label = widgetOf("ZRBoxLayout>ZRLabel");
    ASSERT_NE(label, nullptr);
    const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(label);
    const PropertyBase* text = props.ownProps.getProp("text");
    ASSERT_NE(text, nullptr);
    // Setting the value changes the label widget alone; writeChangedProperty then carries it into
    // the text.
    ASSERT_TRUE(text->setFromVariant(props.context.getChildContext(text, 0), ZRValue(qk::ImmutableString("hello"))));
    ASSERT_TRUE(doc->writeChangedProperty("text", props.context, nullptr, false));
    std::string edited = kSourcePanel;
    edited.replace(edited.find("text hi"), 7, "text hello");
    EXPECT_EQ(shown(), edited);
    // The write was not typing: no parse waits for the timer.
    EXPECT_FALSE(pane->hasPendingRefresh());

    undoInEditor();
    EXPECT_EQ(shown(), kSourcePanel);
    EXPECT_EQ(doc->getSource().view(), kSourcePanel) << "the document follows the pane's undo";
    advance(int(WindowSourceEditor::kRefreshDelayMs));
    EXPECT_EQ(parsesFromPane, 1);
    EXPECT_EQ(doc->getRoot().getNode("ZRBoxLayout>ZRLabel>text")->getValue().getAsString().view(), "hi");
}

// Each keystroke restarts the delay. The last one comes 100 ms after the first, so a timer that
// kept running from the first would have fired before the check one millisecond short of the full
// delay.
TEST_F(SourcePaneTest, TypingParsesOnceAfterThePause) {
    const int at = int(std::string_view(kSourcePanel).find("text hi") + 7);
    // Not word characters: completion would parse early.
    typeAt(at, '.');
    advance(50);
    typeAt(at + 1, ',');
    advance(50);
    typeAt(at + 2, '!');
    // The text is the document's at once; the tree waits.
    EXPECT_NE(doc->getSource().view().find("text hi.,!"), std::string_view::npos);
    EXPECT_EQ(doc->getRoot().getNode("ZRBoxLayout>ZRLabel>text")->getValue().getAsString().view(), "hi");
    advance(int(WindowSourceEditor::kRefreshDelayMs) - 1);
    EXPECT_EQ(parsesFromPane, 0);
    advance(1);
    EXPECT_EQ(parsesFromPane, 1);
    EXPECT_FALSE(pane->hasPendingRefresh());
    EXPECT_EQ(doc->getRoot().getNode("ZRBoxLayout>ZRLabel>text")->getValue().getAsString().view(), "hi.,!");
    EXPECT_TRUE(doc->isModified());
    // The timer fires once and does not repeat, so a further second of idle time adds no parse.
    advance(1000);
    EXPECT_EQ(parsesFromPane, 1);
}

TEST_F(SourcePaneTest, AFlushParsesPendingTypingAtOnce) {
    const int at = int(std::string_view(kSourcePanel).find("text OK") + 7);
    typeAt(at, '?');
    // The clock is not moved here, so the new value in the tree can come from nothing but the
    // flush.
    pane->flushPendingRefresh();
    EXPECT_EQ(doc->getRoot().getNode("ZRBoxLayout>ZRButton>text")->getValue().getAsString().view(), "OK?");
}

TEST_F(SourcePaneTest, CompletionWhileTypingParsesFirst) {
    // A typed word character asks for completions, and the provider needs
    // the tree of the text as it is now (here it finds nothing to offer).
    const int at = int(std::string_view(kSourcePanel).find("text hi") + 7);
    // The early parse does not cancel the timer this keystroke started, which is why the count
    // reaches 2 once the delay has passed.
    typeAt(at, 'x');
    EXPECT_EQ(doc->getRoot().getNode("ZRBoxLayout>ZRLabel>text")->getValue().getAsString().view(), "hix");
    // That parse replaced every node: the other panes hear of it at once,
    // before anything can send them to a node of the old tree.
    EXPECT_EQ(parsesFromPane, 1);
    advance(int(WindowSourceEditor::kRefreshDelayMs));
    EXPECT_EQ(parsesFromPane, 2) << "and again when the pause is over";
}

TEST_F(SourcePaneTest, TheSelectedWidgetsNameIsMarked) {
    ZRWidget* button = widgetOf("ZRBoxLayout>ZRButton");
    ASSERT_NE(button, nullptr);
    doc->setSelectedWidget(button, nullptr, true);
    const int nameAt = int(std::string_view(kSourcePanel).find("ZRButton"));
    const TextOfs& mark = pane->getHighlighter().getNodeHighlightStart();
    ASSERT_NE(mark.block, nullptr);
    // In this text the name starts at offset 51 and is 8 characters long, so the mark covers 51 to
    // 58 and the indent guide is anchored at 59, right behind it. The active level is 2 because
    // the button's properties are indented by two tabs.
    EXPECT_EQ(doc->textOfsGetGlobalOfs(mark), nameAt);
    EXPECT_EQ(pane->getHighlighter().getNodeHighlightLength(), 8);
    EXPECT_EQ(pane->getEditor()->getActiveIndentLevel(), 2);
    EXPECT_EQ(pane->getEditor()->indentGuides.activeAnchorOffset, nameAt + 8);

    // A selection without a node of its own clears the mark.
    doc->clearSelectedWidgets(nullptr, true);
    EXPECT_EQ(pane->getHighlighter().getNodeHighlightLength(), 0);
    EXPECT_EQ(pane->getEditor()->getActiveIndentLevel(), -1);
}

TEST_F(SourcePaneTest, MovingTheCaretSelectsTheWidgetThere) {
    // Lands inside the word "text" of the button's property line. A property is no widget, so the
    // widget that encloses it is selected.
    const int inButton = int(std::string_view(kSourcePanel).find("text OK") + 2);
    doc->caretSetGlobalOfs(inButton, false, true);
    pane->caretPositionChanged();
    EXPECT_EQ(doc->getPrimarySelectedWidget(), widgetOf("ZRBoxLayout>ZRButton"));
    EXPECT_EQ(pane->getHighlighter().getNodeHighlightLength(), 8);
}

// While the editor holds the pointer, caret moves must not change the selection, as the caret
// passes over other widgets on its way. The choice is made once, at the release.
TEST_F(SourcePaneTest, ASelectionDraggedWithThePointerPicksItsWidgetAtTheRelease) {
    ZRTextEditor* editor = pane->getEditor();
    ZRWidget* label = widgetOf("ZRBoxLayout>ZRLabel");
    doc->setSelectedWidget(label, nullptr, false);
    const auto caretMoved = [&] {
        WidgetEvent e(EventType::Edit);
        e.value = int32_t(ZREditFieldCustom::kCaretChangedId);
        editor->invokeEvent(e);
    };
    doc->caretSetGlobalOfs(int(std::string_view(kSourcePanel).find("text OK")), false, true);
    ZRWidget::setCapturedWidget(editor, MouseButton::Left, false);
    caretMoved();
    EXPECT_EQ(doc->getPrimarySelectedWidget(), label) << "still dragging";
    // Capture is given up before the mouse-up arrives. The widget is then chosen by where the
    // caret stands, in the button's text, not by the point 5, 5 of the event.
    editor->releaseCapture();
    WidgetEvent up = WidgetEvent::at(EventType::MouseUp, 5, 5, 0);
    editor->invokeEvent(up);
    EXPECT_EQ(doc->getPrimarySelectedWidget(), widgetOf("ZRBoxLayout>ZRButton"));
    // Without the pointer held the caret picks at once.
    doc->caretSetGlobalOfs(int(std::string_view(kSourcePanel).find("text hi")), false, true);
    caretMoved();
    EXPECT_EQ(doc->getPrimarySelectedWidget(), label);
}

TEST_F(SourcePaneTest, TextAndFileDragsMarkTheEditorAsTarget) {
    ZRTextEditor* editor = pane->getEditor();
    struct Case {
        const char* what;
        TypedObject* dragged;
        bool accepted;
    };
    // The third case has the right type but an empty list, so acceptance depends on the content as
    // well as on the type.
    const Case cases[] = {
        {"a text", new DragString(qk::ImmutableString("ZRLabel")), true},
        {"files", new DragFileList({qk::ImmutableString("/tmp/panel.zr2")}), true},
        {"no files", new DragFileList(), false},
        {"something else", new ZRNode(), false},
    };
    for (const Case& c : cases) {
        ZRDragHandlerWidget handler(c.dragged, pane);
        const auto send = [&](EventType type) {
            WidgetEvent e(type);
            e.refObject = &handler;
            editor->invokeEvent(e);
        };
        send(EventType::DragEnter);
        EXPECT_EQ(editor->hasState(WidgetState::DropTarget), c.accepted) << c.what;
        EXPECT_EQ(handler.getDragDrop().getAcceptedDropEffect(), c.accepted ? 1u : 0u) << c.what;
        send(EventType::DragOver);
        EXPECT_EQ(editor->hasState(WidgetState::DropTarget), c.accepted) << c.what;
        send(EventType::DragLeave);
        EXPECT_FALSE(editor->hasState(WidgetState::DropTarget)) << c.what;
        // The leave has just cleared the target state, so a second enter is needed before the drop
        // can show that it clears the state too.
        send(EventType::DragEnter);
        send(EventType::DragDrop);
        EXPECT_FALSE(editor->hasState(WidgetState::DropTarget)) << c.what;
    }
    // Without a main window the drop opens nothing: the document stays.
    EXPECT_EQ(doc->getSource().view(), kSourcePanel);
}

TEST_F(SourcePaneTest, ClosingThePaneCancelsItsTimerAndLeavesTheDocument) {
    typeAt(int(std::string_view(kSourcePanel).find("hi") + 2), 'x');
    // The typed letter has already caused one parse for completion, yet the timer is still
    // waiting. The count is therefore taken after typing, and any increase later would come from
    // the timer.
    ASSERT_TRUE(pane->hasPendingRefresh());
    const int parsedBefore = parsesFromPane;
    pane->getParent()->removeChild(pane);
    delete pane;
    // Gives TearDown a valid pane to delete. It is never added to the viewport, so openFor must
    // not find it, and the empty highlighter list shows that the closed pane left none behind.
    pane = new WindowSourceEditor(*doc);
    EXPECT_EQ(WindowSourceEditor::openFor(*doc), nullptr);
    advance(1000);
    EXPECT_EQ(parsesFromPane, parsedBefore);
    EXPECT_TRUE(doc->syntaxHighlighters.isEmpty());
}

} // namespace
} // namespace zr
