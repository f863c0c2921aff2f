/*
 * Follows an editor's content from resource text to live widgets. buildEditorContent asks the
 * Editor for a widget tree, adds it to a host widget and starts the binder on it;
 * updateEditorFrame then runs one frame of binder and editor, and EditorContext hands bind and
 * unbind on to the binder. The test editor inflates its tree from a string and notes the
 * descriptor and style context it met on the way. The fixture's SetUp has already started the
 * binder, so a test that builds content shuts it down first.
 */
#include "binder_fixture.h"
#include "zr/widget/zr_css_root_widget.h"
#include "zra/widgets/editor_content.h"
#include "zra/widgets/param_knob.h"

#include <gtest/gtest.h>

namespace zra::test {
namespace {

// An editor whose content is inflated from resource text; it notes what it
// saw of the keyword descriptor and the style context.
class ResourceEditor : public Editor {
public:
    // Keeps only the pointer, so the text has to outlive the editor; the tests pass string
    // literals.
    explicit ResourceEditor(const char* text) : text(text) {}
    zr::ZRWidget* createContent(EditorContext& context) override {
        sawContext = true;
        descriptorDuringBuild = currentParamDescriptor();
        style = context.styleContext;
        // Comes after the notes above, so a failing build still records what it was given.
        if (fail) return nullptr;
        auto* root = new zr::ZRWidget;
        zr::WidgetsReader reader;
        reader.loadStringData(root, text);
        return root;
    }
    // Nothing to let go of: the editor keeps no pointer to the root it returned.
    void destroyContent() override {}
    void update() override {
        ++updates;
        descriptorDuringUpdate = currentParamDescriptor();
    }

    const char* text;
    bool fail = false;
    bool sawContext = false;
    zr::css::StyleContext* style = nullptr;
    const PluginDescriptor* descriptorDuringBuild = nullptr;
    const PluginDescriptor* descriptorDuringUpdate = nullptr;
    int updates = 0;
};

class EditorContent : public BinderFixture {
protected:
    void SetUp() override {
        // The base goes first, as it starts the instance and the binder and registers the
        // parameter widgets.
        BinderFixture::SetUp();
        registerEditorWidgets();
    }
};

TEST_F(EditorContent, ContentIsBuiltBoundFocusedAndAddedLast) {
    // A sibling that is there beforehand, so that the content's place after it can be checked.
    auto* before = place(new FreeValue(), {0, 0, 10, 10});
    ResourceEditor ed("ParamKnob\n\tparam filter-range\nParamKnob\n\tparam none\n");
    binder.shutdown();
    zr::ZRWidget* content = buildEditorContent(instance, binder, &ed, panel);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(panel->getLastChild(), content);
    EXPECT_EQ(before->getNextSibling(), content);
    EXPECT_EQ(content->getRect(), panel->getPaddingRect()) << "the content fills the host";
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), content);
    EXPECT_EQ(ed.descriptorDuringBuild, instance.descriptor) << "resources read the instance's keywords";
    EXPECT_EQ(ed.style, nullptr) << "no CSS root above the host";
    EXPECT_EQ(binder.getInstance(), &instance);
    EXPECT_EQ(binder.getEditor(), &ed);
    ASSERT_EQ(binder.getSlots().size(), 1u) << "only the knob with a parameter is bound";
    EXPECT_EQ(binder.getSlots()[0]->index, indexOf("filter-range"));
    EXPECT_EQ(binder.getSlots()[0]->widget, content->getChild(0));

    // With no default descriptor left, the one the update sees can only come from a scope that
    // updateEditorFrame opens itself.
    setDefaultParamDescriptor(nullptr);
    updateEditorFrame(binder, &ed);
    EXPECT_EQ(ed.updates, 1);
    EXPECT_EQ(ed.descriptorDuringUpdate, instance.descriptor) << "the update runs under the instance's keywords";
    EXPECT_EQ(currentParamDescriptor(), nullptr) << "and the scope ends with it";
    // The binder still points at ed, which dies with this test body, while TearDown runs later; so
    // it is shut down here already.
    binder.shutdown();
}

TEST_F(EditorContent, ContentUnderACssRootGetsThatRootsStyleContext) {
    auto* cssRoot = new zr::ZRCSSRootWidget;
    cssRoot->setRect(0, 0, 200, 100);
    panel->addChildRelative(cssRoot, zr::WidgetZRel::Before, nullptr);
    // The host sits below the CSS root and is not one itself, so the build has to look up the
    // parent chain for the style context.
    auto* host = new zr::ZRWidget;
    cssRoot->addChildRelative(host, zr::WidgetZRel::Before, nullptr);
    ResourceEditor ed("");
    binder.shutdown();
    ASSERT_NE(buildEditorContent(instance, binder, &ed, host), nullptr);
    // Checked on its own because the comparison below would also hold if both pointers were null.
    EXPECT_NE(ed.style, nullptr);
    EXPECT_EQ(ed.style, cssRoot->styleRoot().context);
    binder.shutdown();
}

TEST_F(EditorContent, FailuresStillStartTheBinder) {
    // editor and parent say whether that argument is passed or null; fails makes createContent
    // return null although both are there.
    struct Case {
        const char* name;
        bool editor;
        bool parent;
        bool fails;
    };
    const Case cases[] = {
        {"no editor", false, true, false},
        {"no host", true, false, false},
        {"content fails", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops what SetUp or the round before started, so that each build begins with a stopped
        // binder.
        binder.shutdown();
        ResourceEditor ed("ParamKnob\n\tparam tune\n");
        ed.fail = c.fails;
        const int children = panel->getChildCount();
        EXPECT_EQ(buildEditorContent(instance, binder, c.editor ? &ed : nullptr, c.parent ? panel : nullptr), nullptr);
        EXPECT_EQ(binder.getInstance(), &instance);
        EXPECT_EQ(panel->getChildCount(), children) << "nothing is added to the host";
        EXPECT_TRUE(binder.getSlots().empty());
    }
}

TEST_F(EditorContent, FrameWithoutEditorStillRunsTheBinder) {
    auto* w = place(new FreeValue(), {0, 0, 10, 10});
    const unsigned level = indexOf("amp-level");
    binder.bind(w, level);
    // 0.125 is exact in float and in double, so the widget's value can be compared without a
    // tolerance.
    instance.setParamFromHost(level, 0.125f);
    updateEditorFrame(binder, nullptr);
    EXPECT_EQ(w->value, 0.125);
}

TEST_F(EditorContent, DefaultEditorOperationsDoNothing) {
    ResourceEditor ed("");
    // ResourceEditor overrides only the content and update functions, so the calls below reach the
    // defaults of Editor.
    Editor& base = ed;
    ParamMenuItem items[2];
    EXPECT_EQ(base.paramMenu(0, items, 2), 0u);
    EXPECT_EQ(base.cvJack(true, 0), nullptr);
    EXPECT_FALSE(base.markCvJack(false, 1, Editor::CvJackMark::Source));
    EXPECT_EQ(base.pinButton(), nullptr);
    const Editor::CvCordStyle style = base.cvCordStyle();
    EXPECT_EQ(style.sag, 0.22f);
    EXPECT_EQ(style.alpha, 0x70);
}

TEST_F(EditorContent, ContextForwardsToTheBinderAndToleratesNone) {
    auto* w = place(new FreeValue(), {0, 0, 10, 10});
    // Has no binder: bind and unbind must return without touching one, though the widget and the
    // index are valid.
    EditorContext none;
    none.bind(w, 0);
    none.unbind(w);
    EXPECT_EQ(none.resolvedStyleContext(), context->styleContext) << "falls back to the UI context's";
    EditorContext bound = contextForBinding();
    bound.bind(w, 2);
    ASSERT_EQ(binder.getSlots().size(), 1u);
    bound.unbind(w);
    EXPECT_TRUE(binder.getSlots().empty());
}

} // namespace
} // namespace zra::test
