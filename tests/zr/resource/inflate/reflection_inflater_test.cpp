/*
 * Loads resource text into the fixture's root and checks the widgets and property values that come
 * out. AwBox is the measuring instrument: its setters append to a log as they run, and its
 * hand-built property table offers scaled, late, array, lent and redirected properties. Most tests
 * go through loadBox, which empties the root, loads a text and hands back the first widget. Two
 * tests parse a ZRNode tree themselves, because they need a prepared widget or the node pointer.
 * The teardown compares live widget counts, so whatever a test builds has to end up under root or
 * be deleted.
 */
#include "inflate_fixture.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/parser/resource_id.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_array.h"
#include "zr/resource/property/property_detail.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

// The class name is also the key of AwBox's label property, so a single "AwLeaf hello" node can
// match both a property and a class.
class AwLeaf : public ZRWidget {
    ZR_TYPED_OBJECT(AwLeaf, ZRWidget)
};

// A widget with reflected properties of every shape the inflater treats
// differently, recording each write and whether it came before or after the
// widget had a parent.
class AwBox : public ZRWidget {
    ZR_TYPED_OBJECT(AwBox, ZRWidget)

public:
    // The inner widget is added before any resource node is read, so it is child 0 of a box.
    // Expected shapes therefore begin with "ZRWidget", and the first widget loaded from text is
    // getChild(1).
    AwBox() {
        inner = new ZRWidget();
        addChildRelative(inner, WidgetZRel::Before, nullptr);
    }
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }

    // The suffix is taken at the moment of the write: "gap-" means the box had no parent yet,
    // "gap+" that it was already placed. Tests compare the whole list, so an extra or repeated
    // write fails them too.
    void note(const char* what) { writes.push_back(std::string(what) + (getParent() ? "+" : "-")); }
    void setGap(int v) {
        gap = v;
        note("gap");
    }
    int getGap() const { return gap; }
    void setRatio(double v) {
        ratio = v;
        note("ratio");
    }
    double getRatio() const { return ratio; }
    void setLabel(const qk::ImmutableString& v) {
        label = v;
        note("label");
    }
    qk::ImmutableString getLabel() const { return label; }
    void setLate(int v) {
        late = v;
        note("late");
    }
    int getLate() const { return late; }
    void setValue(int v) override {
        value = v;
        note("value");
    }
    int getValue() const override { return value; }
    // Only Changed events are noted, and false is returned for them as for the others. The note
    // lets a test see the event in order among the setter calls.
    bool onEvent(const WidgetEvent& event) override {
        if (event.type == EventType::Changed) note("changed");
        return false;
    }

    // Lent to the widgets placed in it.
    static void setSlot(ZRWidget* child, int v) {
        // The value is kept in the child's own data, since an AwLeaf has no field for it. The
        // parent lookup then logs the write in the box, which can only work if the child was
        // placed before the setter ran.
        child->getData().setInt(v);
        auto* box = typedCast<AwBox>(child->getParent());
        if (box != nullptr) box->slotWrites.push_back(v);
    }
    static int getSlot(ZRWidget* child) { return child->getData().getInt(); }

    static qk::ListAutoDeleteOf<int>* countsOf(AwBox* box) { return &box->counts; }
    // Overwrites an element that must already exist at i, so the array has to be grown before its
    // values are written.
    static void setCount(AwBox* box, int i, const int& v) { *box->counts.get(i) = v; }
    static bool refuseGrowth(AwBox* box) { return box->fixedCounts; }

    int gap = 0;
    double ratio = 0;
    qk::ImmutableString label;
    int late = 0;
    int value = 0;
    // Setter calls and Changed events in the order they happened, with the parent suffix from
    // note().
    std::vector<std::string> writes;
    std::vector<int> slotWrites;
    // Holds heap-allocated ints and deletes them itself, hence the new int in the array test.
    qk::ListAutoDeleteOf<int> counts;
    bool fixedCounts = false;
    // Points at a child of this box and is not deleted here: the child goes with the box's other
    // children.
    ZRWidget* inner = nullptr;
};

// The inner area, addressed as "inner"; its widget nodes become its children.
struct InnerTarget : InflateTargetBase {
    InnerTarget() : InflateTargetBase("Inner", "inner", "Inner", "The inner area.", true) {}
    // The unchecked cast relies on this target being listed in AwBox's table alone.
    ZRWidget* getTarget(ZRWidget* widget) const override { return static_cast<AwBox*>(widget)->inner; }
};

// A target that never has a widget.
struct GhostTarget : InflateTargetBase {
    GhostTarget() : InflateTargetBase("Ghost", "ghost", "Ghost", "Never there.") {}
};

// Sets the hints before the property joins the table, and adds them to those makeProperty chose
// instead of replacing them.
template <class P> void addTo(WidgetTypeProperties& props, P& property, uint32_t hints = 0) {
    property.hints |= hints;
    props.add(property);
}

// Starts from a copy of ZRWidget's table, so inherited keys such as id and opacity work on a box
// as well. The property objects are static so that they outlive the lambda that fills the table.
// The order of the add calls matters: gap is declared before ratio, and a test expects ratio to be
// written first.
WidgetTypeProperties& AwBox::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        static auto gap = makeProperty("gap", &AwBox::setGap, &AwBox::getGap, "AwBox");
        addTo(built, gap, HintScaledDimension);
        static auto ratio = makeProperty("ratio", &AwBox::setRatio, &AwBox::getRatio, "AwBox");
        addTo(built, ratio, HintScaledDimension);
        static auto label = makeProperty("AwLeaf", &AwBox::setLabel, &AwBox::getLabel, "AwBox");
        addTo(built, label);
        static auto late = makeProperty("late", &AwBox::setLate, &AwBox::getLate, "AwBox");
        addTo(built, late, HintApplyAfterAdd);
        static auto counts = makeArrayProperty("counts", &AwBox::setCount, &AwBox::countsOf, "AwBox");
        // A true result refuses growth, so a box with fixedCounts keeps the number of elements it
        // has.
        counts.appendHook = [](AwBox* box) { return box->fixedCounts; };
        addTo(built, counts);
        static auto slot = makeProperty("slot", &AwBox::setSlot, &AwBox::getSlot, "AwBox");
        // Marks the property as one that the box lends to widgets inside it; the box does not
        // accept it for itself.
        slot.isChild = true;
        addTo(built, slot);
        static InnerTarget inner;
        built.add(inner);
        static GhostTarget ghost;
        built.add(ghost);
        return built;
    }();
    return properties;
}

class ReflectionInflaterTest : public test::InflateFixture {
protected:
    void SetUp() override {
        InflateFixture::SetUp();
        registerOnce<AwLeaf>(ZRValue::Null);
        // With the Int kind, the "value" key arrives through setValue(int), which is where the
        // note is taken.
        registerOnce<AwBox>(ZRValue::Int);
    }

    // Clears the old children and log first, so that results belong to this text alone. The answer
    // is null when the first widget is not an AwBox, so callers check it before use.
    AwBox* loadBox(const std::string& text) {
        root->deleteAllChildren();
        sink.messages.clear();
        EXPECT_TRUE(autowidgetLoadStringData(root, text));
        return typedCast<AwBox>(root->getFirstChild());
    }
};

TEST_F(ReflectionInflaterTest, TextsBecomeTreesThroughTheirProperties) {
    struct Case {
        const char* text;
        const char* shape;
    } cases[] = {
        {"AwBox\nAwLeaf\n", "AwBox(ZRWidget) AwLeaf"},
        {"Unknown\n\tAwLeaf\nAwLeaf\n", "AwLeaf"},
        // Written as the property and also created as a child widget.
        {"AwBox\n\tAwLeaf hello\n", "AwBox(ZRWidget AwLeaf)"},
        // Property nodes that name no class create nothing.
        {"AwBox\n\tgap 4\n\tlate 2\n\tcounts\n\t\titem 1\n", "AwBox(ZRWidget)"},
        // The target's widget nodes go into the sub-widget.
        {"AwBox\n\tinner\n\t\tAwLeaf\n\t\tAwLeaf\n", "AwBox(ZRWidget(AwLeaf AwLeaf))"},
        {"ZRGrid\n\tAwLeaf\n\t\tgrid-column-start 2\n", "ZRGrid(AwLeaf)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The returned box is ignored, because some of these texts do not begin with an AwBox.
        loadBox(c.text);
        EXPECT_EQ(test::shapeOf(root), c.shape);
    }
    AwBox* box = loadBox("AwBox\n\tAwLeaf hello\n\tid named\n\topacity 0.5\n");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->label.view(), "hello");
    EXPECT_EQ(box->getID(), resourceId("named"));
    EXPECT_FLOAT_EQ(box->getOpacity(), 0.5f);
}

TEST_F(ReflectionInflaterTest, EarlyPropertiesComeBeforeThePlacementLateOnesAfter) {
    AwBox* box = loadBox("AwBox\n\tlate 3\n\tgap 1\n\tratio 2\n");
    ASSERT_NE(box, nullptr);
    // Highest declaration index first among the early ones.
    EXPECT_EQ(box->writes, (std::vector<std::string>{"ratio-", "gap-", "late+"}));
}

TEST_F(ReflectionInflaterTest, ScaledDimensionsFollowTheTargetsDensity) {
    root->invokeUIScaleUpdate(1.5f, true);
    // At scale 1.5 the int property rounds, 11 * 1.5 = 16.5 giving 17, while the double keeps 2.5
    // * 1.5 = 3.75. The values -5555 and -6000 come through unscaled in both types.
    struct Case {
        const char* text;
        int gap;
        double ratio;
    } cases[] = {
        {"AwBox\n\tgap 10\n\tratio 10\n", 15, 15.0},
        {"AwBox\n\tgap 11\n\tratio 2.5\n", 17, 3.75},
        {"AwBox\n\tgap -5555\n\tratio -5555\n", -5555, -5555.0},
        {"AwBox\n\tgap 0\n\tratio 0\n", 0, 0.0},
        {"AwBox\n\tgap -6000\n\tratio -6000\n", -6000, -6000.0},
        // Text where a number is wanted, and keywords nothing knows, are
        // passed over without a word.
        {"AwBox\n\tgap wide\n\tratio \"2\"\n\tunknown-key 4\n", 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AwBox* box = loadBox(c.text);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->gap, c.gap);
        EXPECT_DOUBLE_EQ(box->ratio, c.ratio);
        EXPECT_TRUE(logged().empty());
    }
    root->invokeUIScaleUpdate(1.0f, true);
    AwBox* plain = loadBox("AwBox\n\tgap 11\n");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->gap, 11);
}

TEST_F(ReflectionInflaterTest, ArraysGrowToTheirItemNodesWhereTheyMay) {
    // The "other" node lies between the items but takes no index, so 5, 6 and 7 land at 0, 1 and
    // 2.
    const char* text = "AwBox\n\tcounts\n\t\titem 5\n\t\tother 9\n\t\titem 6\n\t\titem 7\n";
    AwBox* box = loadBox(text);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->counts.getCount(), 3);
    EXPECT_EQ(*box->counts.get(0), 5);
    EXPECT_EQ(*box->counts.get(1), 6);
    EXPECT_EQ(*box->counts.get(2), 7);

    // An array that already holds two items and refuses to grow keeps two.
    ZRNode tree;
    ASSERT_TRUE(tree.readStringData(text, NodeReadFlags::None));
    // The box is made by hand because fixedCounts has to be set before the nodes are read, which a
    // load from text gives no chance to do. Placing it under root hands it over for deletion.
    auto* fixed = new AwBox();
    root->deleteAllChildren();
    root->addChildRelative(fixed, WidgetZRel::Before, nullptr);
    fixed->counts.add(new int(1));
    fixed->counts.add(new int(2));
    fixed->fixedCounts = true;
    InflateInfo info;
    info.target = fixed;
    const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(fixed);
    // Items 5 and 6 overwrite the existing 1 and 2; item 7 finds no element and is dropped.
    awReadProperties(props.ownProps, props.context, tree.getFirstChild(), info);
    ASSERT_EQ(fixed->counts.getCount(), 2);
    EXPECT_EQ(*fixed->counts.get(0), 5);
    EXPECT_EQ(*fixed->counts.get(1), 6);
}

TEST_F(ReflectionInflaterTest, LentPropertiesApplyOnceTheChildIsPlaced) {
    AwBox* box = loadBox("AwBox\n\tAwLeaf\n\t\tslot 4\n\tslot 9\n");
    ASSERT_NE(box, nullptr);
    // Child 0 is the box's own inner widget.
    ZRWidget* leaf = box->getChild(1);
    ASSERT_NE(typedCast<AwLeaf>(leaf), nullptr);
    EXPECT_EQ(leaf->getData().getInt(), 4);
    // The box's own "slot" key is not one of its properties: nothing lends
    // it one at the top.
    EXPECT_EQ(box->slotWrites, std::vector<int>{4});
    EXPECT_TRUE(box->getData().isNull());
}

TEST_F(ReflectionInflaterTest, ConnectionAppliesTheValueAgainAfterPlacement) {
    AwBox* connected = loadBox("AwBox\n\tvalue 7\n\tconnection shared\n");
    ASSERT_NE(connected, nullptr);
    EXPECT_EQ(connected->value, 7);
    // The first write comes from the plain property pass, before placement. The connection then
    // repeats the value once the box has a parent and sends a Changed event; without the key, only
    // the first write happens.
    EXPECT_EQ(connected->writes, (std::vector<std::string>{"value-", "value+", "changed+"}));
    AwBox* plain = loadBox("AwBox\n\tvalue 7\n");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->writes, std::vector<std::string>{"value-"});
}

TEST_F(ReflectionInflaterTest, MissingTargetWidgetIsReportedAndTheRestIsBuilt) {
    AwBox* box = loadBox("AwBox\n\tghost\n\t\tAwLeaf\n\tgap 3\n\tAwLeaf\n");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->gap, 3);
    // The leaf below "ghost" is not built, so the only AwLeaf here is the one written directly in
    // the box. The failed target stops neither the property nor the widget after it.
    EXPECT_EQ(test::shapeOf(box), "ZRWidget AwLeaf");
    EXPECT_EQ(logged(),
              std::vector<std::string>{"Inflate target property 'Ghost' of widget 'AwBox' returned no target widget."});
}

TEST_F(ReflectionInflaterTest, CompositesTakeAValueOrTheirMembers) {
    root->invokeUIScaleUpdate(2.0f, true);
    // At scale 2, padding 3 becomes 6 and the rect doubles, whereas the members of "lp" stay at
    // 100 and 50.
    AwBox* box = loadBox("AwBox\n\tlp\n\t\twidth 100\n\t\tmax-height 50\n\tpadding 3\n\trect 1 2 30 40\n");
    ASSERT_NE(box, nullptr);
    ASSERT_NE(box->getLayoutParams(), nullptr);
    EXPECT_EQ(box->getLayoutParams()->prefWidth, 100);
    EXPECT_EQ(box->getLayoutParams()->maxHeight, 50);
    EXPECT_EQ(box->getPadding().left, 6);
    // Written after the parent placed the box, so the placement keeps it.
    EXPECT_EQ(box->getGravityRect(), (GravityRect{2, 4, 60, 80}));
    root->invokeUIScaleUpdate(1.0f, true);
}

TEST_F(ReflectionInflaterTest, NodeTreeFormReportsTheReceiverAndAnswersTheFirstWidget) {
    ZRNode tree;
    ASSERT_TRUE(tree.readStringData("gap 1\nAwLeaf\nAwBox\n", NodeReadFlags::None));
    int calls = 0;
    // Two widgets are created below, yet this callback runs once, for the receiver and the tree's
    // root node. The count would rise if it were called for the created widgets as well.
    InflateInfo::Callback callback = [&](ZRWidget* w, const WidgetRegistryEntry*, ZRNode* node) {
        ++calls;
        EXPECT_EQ(w, root);
        EXPECT_EQ(node, &tree);
        return true;
    };
    // Set beforehand to show that the load puts the flag back as it was, and does not simply clear
    // it.
    root->setFlag(wflag::kEventsSuspended, true);
    ZRWidget* first = autowidgetLoadNodeTree(root, &tree, &callback);
    EXPECT_EQ(calls, 1);
    // The answer is the first widget created, an AwLeaf, although a property node precedes it in
    // the text.
    EXPECT_NE(typedCast<AwLeaf>(first), nullptr);
    EXPECT_EQ(test::shapeOf(root), "AwLeaf AwBox(ZRWidget)");
    EXPECT_TRUE(root->getFlag(wflag::kEventsSuspended));
    root->setFlag(wflag::kEventsSuspended, false);
    EXPECT_FALSE(autowidgetLoadFile(root, "/nonexistent/file.zr2"));
    EXPECT_FALSE(autowidgetLoadStringData(nullptr, "AwLeaf\n"));
}

} // namespace
} // namespace zr
