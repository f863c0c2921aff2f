/*
 * Checks how a shared ResourceEditorData reports to the panes built over it, and what the common
 * edit menu holds. The fixture owns the document, and a test hangs recording panes on it, emits
 * signals and compares the log they share. Order matters in that log: the pane built first is
 * expected to hear each signal first. The menu test needs no pane, since the menu comes from a
 * static function.
 */
#include "resource_editor/resource_editor_pane.h"

#include "resource_editor/resource_editor_data.h"
#include "support/runtime_fixture.h"
#include "zr/model/menu_item.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_context_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zr {
namespace {

// Writes down every notification as "kind:origin".
class RecordingPane : public ResEditWindowBase {
public:
    RecordingPane(ResourceEditorData& doc, std::string name, std::vector<std::string>& log)
        : ResEditWindowBase(doc), name(std::move(name)), log(log) {}

    void onSourceLoaded(ResEditWindowBase* o) override { note("loaded", o); }
    void onStructureChanged(ResEditWindowBase* o) override { note("structure", o); }
    void onSelectedWidgetChanged(ResEditWindowBase* o) override { note("selected", o); }
    void onNodeAdded(ResEditWindowBase* o) override { note("added", o); }
    void onValueChanged(ResEditWindowBase* o) override { note("value", o); }

    std::string name;

private:
    void note(const char* kind, ResEditWindowBase* origin) {
        // The cast is unchecked, so an origin must be a RecordingPane or null. A null pointer
        // stays null through static_cast, which is why the test below can come after it.
        const auto* from = static_cast<RecordingPane*>(origin);
        log.push_back(name + " " + kind + ":" + (from != nullptr ? from->name : "none"));
    }
    // A reference to the test's vector, which must outlive the panes. The test declares it before
    // them, so it is destroyed after them.
    std::vector<std::string>& log;
};

class PaneBaseTest : public test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        registerDefaultWidgets();
        doc = std::make_unique<ResourceEditorData>();
    }
    void TearDown() override {
        // Released by hand because fixture members are destroyed after TearDown, when the runtime
        // would already be down.
        doc.reset();
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }
    std::unique_ptr<ResourceEditorData> doc;
};

TEST_F(PaneBaseTest, EveryPaneHearsEveryChangeWithItsOrigin) {
    std::vector<std::string> log;
    auto a = std::make_unique<RecordingPane>(*doc, "a", log);
    auto b = std::make_unique<RecordingPane>(*doc, "b", log);
    doc->loadFromString("ZRWidget\n\tZRLabel\n\t\ttext hi\n");
    ZRWidget* label = doc->getWidgetFromNode(doc->getRoot().getNode("ZRWidget>ZRLabel"));
    // Drops whatever loading reported, so the comparison starts at the selection.
    log.clear();
    doc->setSelectedWidget(label, a.get(), true);
    doc->structureChanged.emit(b.get());
    doc->nodeAdded.emit(nullptr);
    doc->valueChanged.emit(a.get());
    EXPECT_EQ(log, (std::vector<std::string>{"a selected:a", "b selected:a", "a structure:b", "b structure:b",
                                             "a added:none", "b added:none", "a value:a", "b value:a"}));
    // A closed pane hears nothing more.
    b.reset();
    log.clear();
    doc->sourceLoaded.emit(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"a loaded:none"}));
    EXPECT_NE(typedCast<ZRDockWindow>(a.get()), nullptr);
    EXPECT_EQ(std::string(a->className()), "ResEditWindowBase");
}

TEST_F(PaneBaseTest, TheEditMenuIsBuiltOnceForEveryPane) {
    MenuItemSource* menu = ResEditWindowBase::editContextMenuSource();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ResEditWindowBase::editContextMenuSource(), menu);
    std::vector<ZRID> ids;
    for (ItemIndex i = menu->getIndexFirstChild(menu->getRootIndex()); i.isValid(); i = menu->getIndexNext(i))
        ids.push_back(menu->itemOf(i)->id);
    // Compares ids in menu order, so moving an entry fails as well as adding or removing one.
    EXPECT_EQ(ids, (std::vector<ZRID>{makeZRID("cut"), makeZRID("copy"), makeZRID("paste"), makeZRID("duplicate"),
                                      makeZRID("delete")}));
}

} // namespace
} // namespace zr
