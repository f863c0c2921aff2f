/*
 * Checks how widget classes are recorded in a registry and how a widget's property sets are found
 * from its class and from the widget that lends to it. Most tests fill a registry owned by the
 * fixture; the last one uses the shared instance, which outlives a single test. Property sets are
 * compared by address, so an equal copy in another place would fail. Two small widget classes
 * supply the contrasting cases: one relies on the inherited property set, the other has a set of
 * its own and sends its content to an inner area.
 */
#include "support/runtime_fixture.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>

namespace zr {
namespace {

void add(ZRWidget* parent, ZRWidget* child) { parent->addChildRelative(child, WidgetZRel::After, nullptr); }

// A class that declares no properties of its own.
class PlainChild : public ZRWidget {
    ZR_TYPED_OBJECT(PlainChild, ZRWidget)
};

// A compound widget whose children go into an inner area, like a scroll
// container; it has a property set of its own to lend.
class Compound : public ZRWidget {
    ZR_TYPED_OBJECT(Compound, ZRWidget)

public:
    // The area is attached to the compound itself, not to the content root, so it is part of the
    // compound's structure rather than content placed in it.
    Compound() {
        area = new ZRWidget();
        add(this, area);
    }
    // Copied from the base set on the first call and kept for the whole run. The contents start
    // out equal, but the address differs, which is what the tests compare.
    static WidgetTypeProperties& staticTypeProperties() {
        static WidgetTypeProperties props = ZRWidget::staticTypeProperties();
        return props;
    }
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    // Marks the area as the place for content. A widget inside the area therefore has the compound
    // as its lender, while the area itself has none.
    ZRWidget* getContentRoot() override { return area; }

    ZRWidget* area = nullptr;
};

// Stands in as a factory where a test reads only the stored entry fields and does not create a
// widget.
ZRWidget* makeNothing() { return nullptr; }

struct WidgetRegistryTest : test::RuntimeFixture {
    void TearDown() override {
        // The context belongs to the base fixture, so its widget state is dropped before the base
        // teardown runs.
        WidgetContextState::forget(context);
        RuntimeFixture::TearDown();
    }
    // Names registered from built strings live here, longer than the registry.
    std::deque<std::string> names;
    // Must stay declared after the names: members are destroyed in reverse order, so the registry
    // goes first.
    WidgetRegistry registry;
};

TEST_F(WidgetRegistryTest, LookupIsExactAndFirstRegistrationWins) {
    WidgetTypeProperties first, second;
    registry.registerWidget("Alpha", &makeNothing, nullptr, ZRValue::Bool, first, 0);
    registry.registerWidget("Beta", &makeNothing, nullptr, ZRValue::Int, second, 7);
    // A repeated name is still appended, giving three entries, but lookup keeps returning the one
    // at index 0.
    registry.registerWidget("Alpha", &makeNothing, nullptr, ZRValue::Double, second, 0);

    ASSERT_EQ(registry.getEntries().size(), 3u);
    const WidgetRegistryEntry* alpha = registry.getEntry("Alpha");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha, &registry.getEntries()[0]);
    EXPECT_EQ(alpha->valueKind, uint32_t(ZRValue::Bool));
    EXPECT_EQ(alpha->typeProperties, &first);
    EXPECT_EQ(registry.getEntry("Beta")->flags, 7u);

    // Covers a change of case, a name cut short, a name with an extra letter, an empty name and
    // one that was not registered.
    for (const char* missing : {"alpha", "ALPHA", "Alph", "Alphas", "", "Gamma"}) {
        EXPECT_EQ(registry.getEntry(missing), nullptr) << '"' << missing << '"';
    }
    // The name is matched by its bytes, not by where they are stored.
    const std::string copy = "Beta";
    EXPECT_NE(registry.getEntry(copy), nullptr);

    // Entries keep their place while many more are added.
    for (int i = 0; i < 200; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "W%d", i);
        // Adding at the end of a deque does not move the strings already in it, so earlier names
        // keep their addresses.
        names.emplace_back(name);
        registry.registerWidget(names.back(), &makeNothing, nullptr, ZRValue::Null, first, 0);
    }
    // This pointer was taken before the 200 additions, so callers may hold an entry pointer while
    // registration continues.
    EXPECT_EQ(registry.getEntry("Alpha"), alpha);
    EXPECT_EQ(registry.getEntry("W150")->name, "W150");

    // Clears the list and the name lookup together. Entry pointers taken earlier must not be used
    // after this.
    registry.finalize();
    EXPECT_TRUE(registry.getEntries().empty());
    EXPECT_EQ(registry.getEntry("Alpha"), nullptr);
    EXPECT_EQ(registry.getEntry("W3"), nullptr);
}

TEST_F(WidgetRegistryTest, ClassFormCreatesTheClassWithItsNearestProperties) {
    registry.registerWidget<PlainChild>(ZRValue::String);
    // The second template argument ends up in the entry's flags, checked below as 3.
    registry.registerWidget<Compound, 3>(ZRValue::Null);

    const WidgetRegistryEntry* plain = registry.getEntry("PlainChild");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->typeId, PlainChild::staticTypeId());
    EXPECT_EQ(plain->valueKind, uint32_t(ZRValue::String));
    EXPECT_EQ(plain->typeProperties, &ZRWidget::staticTypeProperties());
    // The factory hands back a raw pointer that the caller has to delete, hence the unique_ptr.
    std::unique_ptr<ZRWidget> made(plain->factory());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(typedCast<PlainChild>(made.get()), nullptr);

    const WidgetRegistryEntry* compound = registry.getEntry("Compound");
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->typeProperties, &Compound::staticTypeProperties());
    EXPECT_EQ(compound->flags, 3u);
}

TEST_F(WidgetRegistryTest, InstancePropertiesComeFromTheClassAndItsLender) {
    // A null widget gives a usable record with empty sets. Its lent set is also the reference
    // below for widgets without a lender, which must refer to that same object.
    const InstanceProperties none = registry.getInstanceProperties(nullptr);
    EXPECT_EQ(none.ownProps.count(), 0);
    EXPECT_EQ(none.lentProps.count(), 0);
    EXPECT_TRUE(none.inflateTargets.empty());
    EXPECT_EQ(none.firstWord, 0u);
    EXPECT_EQ(none.context.target, nullptr);

    ZRWidget root;
    auto* compound = new Compound();
    add(&root, compound);
    auto* inArea = new ZRWidget();
    add(compound->area, inArea);
    auto* plainBox = new ZRWidget();
    add(&root, plainBox);
    auto* inBox = new PlainChild();
    add(plainBox, inBox);
    // Has no parent at all, unlike the root, which has children but nothing above it.
    ZRWidget orphan;

    struct Case {
        const char* what;
        ZRWidget* widget;
        ZRWidget* lender;
    };
    const Case cases[] = {
        {"content area of a compound", inArea, compound},
        {"plain container", inBox, plainBox},
        {"the compound's own area", compound->area, nullptr},
        {"child of the root", compound, &root},
        {"root", &root, nullptr},
        {"orphan", &orphan, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WidgetRegistry::instancePropertyParent(c.widget), c.lender);
        const InstanceProperties record = registry.getInstanceProperties(c.widget);
        EXPECT_EQ(record.context.target, c.widget);
        EXPECT_EQ(record.context.targetType, PropertyContext::Widget);
        EXPECT_EQ(record.context.childPropsOwner, c.lender);
        EXPECT_EQ(record.context.property, nullptr);
        EXPECT_EQ(&record.ownProps, &c.widget->getTypeProperties().ownProps);
        if (c.lender != nullptr) EXPECT_EQ(&record.lentProps, &c.lender->getTypeProperties().childProps);
        else EXPECT_EQ(&record.lentProps, &none.lentProps);
        EXPECT_EQ(&record.inflateTargets, &c.widget->getTypeProperties().inflateTargets);
    }
}

TEST_F(WidgetRegistryTest, DefaultRegistrationsRunOnce) {
    // This registry is shared by the whole process, so the test compares counts before and after
    // instead of expecting a fixed number.
    WidgetRegistry& shared = WidgetRegistry::instance();
    registerDefaultWidgets();
    const size_t count = shared.getEntries().size();
    registerDefaultWidgets();
    EXPECT_EQ(shared.getEntries().size(), count);

    int seen = 0;
    // Walks the list because a lookup by name would return the first match and hide a duplicate.
    // Each comparison adds 0 or 1.
    for (const WidgetRegistryEntry& entry : shared.getEntries()) seen += entry.name == "ZRWidget";
    EXPECT_EQ(seen, 1);

    const WidgetRegistryEntry* base = shared.getEntry("ZRWidget");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->valueKind, uint32_t(ZRValue::Null));
    EXPECT_EQ(base->typeProperties, &ZRWidget::staticTypeProperties());
    EXPECT_EQ(base->flags, 0u);
    std::unique_ptr<ZRWidget> made(base->factory());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeId(), ZRWidget::staticTypeId());
}

} // namespace
} // namespace zr
