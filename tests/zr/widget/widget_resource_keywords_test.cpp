/*
 * Inflates widgets from short resource texts and checks what each keyword does to them. inflate()
 * parses the text into the shared root node, fills an InflateInfo and calls onInflate, which
 * applies the keywords and adds a widget without a parent to target. Such widgets are created with
 * new and belong to target from then on, so the tests free them with deleteAllChildren(). Whatever
 * is logged on the way ends up in the capture sink, which lets a test demand silence or one
 * particular message.
 */
#include "widget_fixture.h"
#include "zr/resource/parser/resource_id.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/log_sink.h"
#include "zr/runtime/logger.h"
#include "zr/widget/inflate_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zr {
namespace {

using test::WidgetFixture;

// Keeps every line logged to it.
class CaptureSink : public LogSink {
public:
    CaptureSink() : LogSink(LogLevel::Trace) {}
    // Copies the text, so the line can be read after the message itself is gone.
    void log(const LogMsg& message) override { lines.emplace_back(message.text.view()); }
    std::vector<std::string> lines;
};

// A widget with a value, a text, an alignment and an axis of its own.
class ValueWidget : public ZRWidget {
    ZR_TYPED_OBJECT(ValueWidget, ZRWidget)

public:
    // The value is stored as a double even when it comes in as an int, so a test can tell which
    // setter was used: 3.75 ends as 3.0 here but stays whole in setValueDouble.
    void setValue(int v) override { value = v; }
    int getValue() const override { return int(value); }
    void setValueDouble(double v) override { value = v; }
    double getValueDouble() const override { return value; }
    void setText(const qk::ImmutableString& t) override { text = std::string(t.view()); }
    void setTextAlign(TextAlign a) override { align = a; }
    TextAlign getTextAlign() const override { return align; }
    void setAxis(LayoutAxis a) override { axis = a; }
    LayoutAxis getAxis() const override { return axis; }
    // Counts the change notices and returns false, so the event is not reported as handled.
    bool onEvent(const WidgetEvent& event) override {
        changedEvents += event.type == EventType::Changed;
        return false;
    }

    double value = 0;
    std::string text;
    TextAlign align = TextAlign::Left;
    LayoutAxis axis = LayoutAxis::Y;
    int changedEvents = 0;
};

class WidgetResourceKeywords : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        logger.addSink(&sink, false);
    }
    void TearDown() override {
        // The logger was given a pointer to the sink, so the sink is taken out before the rest is
        // torn down.
        logger.removeSink(&sink);
        WidgetFixture::TearDown();
    }

    // Inflates w from the first node of text into the target.
    void inflate(ZRWidget& w, const char* text, uint32_t valueKind = ZRValue::Null) {
        // A failed ASSERT leaves this helper but not the calling test. Reading again replaces what
        // root held, so its first child is the node of the current text.
        ASSERT_TRUE(root.readStringData(text, NodeReadFlags::None, logger));
        ASSERT_NE(root.getFirstChild(), nullptr);
        InflateInfo info;
        info.target = &target;
        info.node = root.getFirstChild();
        info.valueKind = valueKind;
        info.logger = &logger;
        info.addAsContent = true;
        w.onInflate(info);
    }

    // Declared before the logger, so it is destroyed after it and outlives the pointer the logger
    // is given.
    CaptureSink sink;
    Logger logger{qk::ImmutableString("test"), LogLevel::Trace};
    ZRNode root;
    ZRWidget target;
};

TEST_F(WidgetResourceKeywords, KeywordsReachTheWidget) {
    struct Case {
        const char* text;
        std::function<void(ValueWidget&)> check;
    };
    // Tabs give the nesting: one tab makes a keyword of the widget W, two tabs an entry inside
    // that keyword. A keyword's own value follows on the same line.
    const Case cases[] = {
        {"W\n\tid: \"ok\"\n\tgroup-id 5", [](ValueWidget& w) {
             EXPECT_EQ(w.getID(), resourceId("ok"));
             EXPECT_EQ(w.getGroupID(), 5u);
         }},
        {"W\n\tvalue 3.75", [](ValueWidget& w) { EXPECT_EQ(w.value, 3.0); }},
        {"W\n\tfocusable true\n\tno-key-focus true\n\tinherit-mouse-cursor true", [](ValueWidget& w) {
             EXPECT_TRUE(w.isFocusable());
             EXPECT_TRUE(w.getNoKeyFocus());
             EXPECT_TRUE(w.getInheritMouseCursor());
             EXPECT_FALSE(w.getNoKeyFocusChildren());
         }},
        {"W\n\topacity 0.5\n\tcss-class: \"a b\"\n\ttooltip Tip\n\ttext Hello", [](ValueWidget& w) {
             EXPECT_FLOAT_EQ(w.getOpacity(), 0.5f);
             EXPECT_EQ(w.getCSSClassString().view(), "a b");
             EXPECT_EQ(w.getTooltipText().view(), "Tip");
             EXPECT_EQ(w.text, "Hello");
         }},
        {"W\n\ttext-align center\n\taxis x\n\tgravity: \"right bottom\"\n\tvisibility invisible",
         [](ValueWidget& w) {
             EXPECT_EQ(w.align, TextAlign::Center);
             EXPECT_EQ(w.axis, LayoutAxis::X);
             // The two words are combined into one set of flags, 2 for right and 8 for bottom.
             EXPECT_EQ(w.getGravity(), Gravity(2 | 8));
             EXPECT_EQ(w.getVisibility(), Visibility::Invisible);
         }},
        // Words that match nothing keep what the widget had.
        {"W\n\ttext-align middle\n\taxis X\n\tvisibility Gone", [](ValueWidget& w) {
             EXPECT_EQ(w.align, TextAlign::Left);
             EXPECT_EQ(w.axis, LayoutAxis::Y);
             EXPECT_EQ(w.getVisibility(), Visibility::Visible);
         }},
        {"W\n\taxis xy", [](ValueWidget& w) { EXPECT_EQ(w.axis, LayoutAxis::Y); }},
        {"W\n\tstate: \"pressed disabled\"", [](ValueWidget& w) { EXPECT_TRUE(w.hasState(WidgetState::Disabled)); }},
        {"W\n\tstate pressed", [](ValueWidget& w) { EXPECT_FALSE(w.hasState(WidgetState::Disabled)); }},
        {"W\n\tlp\n\t\twidth 100\n\t\tmax-width 200\n\t\tpref-height 30", [](ValueWidget& w) {
             ASSERT_NE(w.getLayoutParams(), nullptr);
             const LayoutParams& lp = *w.getLayoutParams();
             // "width" sets the minimum and the preferred width together, while "pref-height" sets
             // just the preferred one and leaves the minimum unset.
             EXPECT_EQ(lp.minWidth, 100);
             EXPECT_EQ(lp.prefWidth, 100);
             EXPECT_EQ(lp.maxWidth, 200);
             EXPECT_EQ(lp.prefHeight, 30);
             EXPECT_EQ(lp.minHeight, LayoutParams::kUnset);
         }},
        {"W\n\tpadding 4 8", [](ValueWidget& w) {
             EXPECT_EQ(w.getPadding().top, 4);
             EXPECT_EQ(w.getPadding().bottom, 4);
             EXPECT_EQ(w.getPadding().left, 8);
             EXPECT_EQ(w.getPadding().right, 8);
         }},
        {"W\n\tpadding 1 2 3", [](ValueWidget& w) { EXPECT_EQ(w.getPadding(), qk::EdgeInset()); }},
        {"W\n\tpadding\n\t\tleft 3\n\t\tbottom 2", [](ValueWidget& w) {
             EXPECT_EQ(w.getPadding().left, 3);
             EXPECT_EQ(w.getPadding().bottom, 2);
             EXPECT_EQ(w.getPadding().top, 0);
         }},
        {"W\n\trender-transform\n\t\ttranslate 5 6\n\t\trotate 90\n\t\tscale 2", [](ValueWidget& w) {
             ASSERT_NE(w.getRenderTransform(), nullptr);
             EXPECT_EQ(w.getRenderTransform()->translation, qk::Vec2T<float>(5, 6));
             EXPECT_EQ(w.getRenderTransform()->rotation, 90.0f);
             EXPECT_EQ(w.getRenderTransform()->scale, 2.0f);
         }},
        {"W\n\trender-transform\n\t\ttranslate 7", [](ValueWidget& w) {
             ASSERT_NE(w.getRenderTransform(), nullptr);
             // A translation needs two numbers. With one, the transform is still created but its
             // translation stays at zero.
             EXPECT_EQ(w.getRenderTransform()->translation, qk::Vec2T<float>(0, 0));
         }},
        {"W\n\tfont\n\t\tbold true\n\t\tunderline true", [](ValueWidget& w) {
             EXPECT_EQ(w.getInlineFontSpec().weight(), FontWeight::Bold);
             EXPECT_EQ(w.getInlineFontSpec().getSize(), 0.0f);
             // The underline is not part of the font spec; it goes to the widget's decoration
             // bits, where underline is 2.
             EXPECT_EQ(w.getTextDecorationLines(), 2);
         }},
        {"W\n\trect 10 20 110 60", [](ValueWidget& w) {
             // The last two numbers are edges, so the size is 110 - 10 = 100 by 60 - 20 = 40.
             EXPECT_EQ(w.getRect(), qk::RectT<int>(10, 20, 100, 40));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto* w = new ValueWidget();
        inflate(*w, c.text);
        EXPECT_EQ(w->getParent(), &target);
        c.check(*w);
        // Deletes the widget of this case, so target is empty again when the next one is added.
        target.deleteAllChildren();
    }
    // Covers the cases with unknown words and a three-number padding as well: those are passed
    // over without a message.
    EXPECT_TRUE(sink.lines.empty());
}

TEST_F(WidgetResourceKeywords, DoubleKindsSetTheValueAsDouble) {
    auto* w = new ValueWidget();
    // The value kind selects the double setter. Through the int setter used by default, 0.25 would
    // arrive as 0.
    inflate(*w, "W\n\tvalue 0.25", ZRValue::Double);
    EXPECT_EQ(w->value, 0.25);
    target.deleteAllChildren();
}

TEST_F(WidgetResourceKeywords, PlacementAmongTheTargetsChildren) {
    auto* a = new ZRWidget();
    auto* b = new ZRWidget();
    target.addChildRelative(a, WidgetZRel::After, nullptr);
    target.addChildRelative(b, WidgetZRel::After, nullptr);

    auto* back = new ZRWidget();
    inflate(*back, "W\n\tz back");
    // Index 0 is the back and the highest index the front, so the order is now back, a, b.
    EXPECT_EQ(target.getChild(0), back);
    auto* front = new ZRWidget();
    inflate(*front, "W\n\tz front");
    EXPECT_EQ(target.getChild(3), front);

    // A target that adds at the back by default, overruled by "front".
    target.setFlag(wflag::kAddAtBack, true);
    auto* byDefault = new ZRWidget();
    inflate(*byDefault, "W");
    EXPECT_EQ(target.getChild(0), byDefault);
    auto* overruled = new ZRWidget();
    inflate(*overruled, "W\n\tz front");
    // Five children were there before, with byDefault at the back, so the new front one gets index
    // 5.
    EXPECT_EQ(target.getChild(5), overruled);

    // A widget that already has a parent stays there but takes its keywords.
    ZRWidget owner;
    auto* part = new ZRWidget();
    owner.addChildRelative(part, WidgetZRel::After, nullptr);
    inflate(*part, "W\n\tfocusable true");
    // Placement is skipped for a widget that has a parent, so part still belongs to owner and the
    // cleanup of target does not touch it.
    EXPECT_EQ(part->getParent(), &owner);
    EXPECT_TRUE(part->isFocusable());
    target.deleteAllChildren();
}

TEST_F(WidgetResourceKeywords, ConnectionNameFromChildOrOwnValue) {
    // Local connections belong to the nearest group root.
    target.setIsGroupRoot(true);
    auto* named = new ValueWidget();
    inflate(*named, "W\n\tvalue 2\n\tconnection\n\t\tname volume\n\t\tglobal true");
    EXPECT_EQ(named->getConnection().name, resourceId("volume"));
    EXPECT_TRUE(named->getConnection().global);
    EXPECT_EQ(named->value, 2.0);
    // Takes both a value and a connection: the two widgets below have one of them each and send no
    // change event.
    EXPECT_EQ(named->changedEvents, 1) << "the value is announced to its new connection";
    auto* bare = new ValueWidget();
    inflate(*bare, "W\n\tconnection pan");
    // Without a "name" entry inside it, the connection's own value is the name, and the connection
    // is local.
    EXPECT_EQ(bare->getConnection().name, resourceId("pan"));
    EXPECT_FALSE(bare->getConnection().global);
    EXPECT_EQ(bare->changedEvents, 0);
    auto* unconnected = new ValueWidget();
    inflate(*unconnected, "W\n\tvalue 3");
    EXPECT_EQ(unconnected->changedEvents, 0);
    target.deleteAllChildren();
}

TEST_F(WidgetResourceKeywords, IdWithoutValueIsReportedAndKept) {
    auto* w = new ZRWidget();
    w->setID(77);
    inflate(*w, "W\n\tid: ok");
    // The id from before stays, because a node without a value must not reset it.
    EXPECT_EQ(w->getID(), 77u);
    // Stops the test unless there is exactly one message, since the next check reads the first
    // line.
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_NE(sink.lines[0].find("`id` in a resource carries no value. A bare word after a colon is a child, not a "
                                 "value: write `id name` or `id: \"name\"`."),
              std::string::npos)
        << sink.lines[0];
    // A null node is accepted and gives back the id passed in as the fallback.
    EXPECT_EQ(getIDFromNode(9, nullptr, &logger), 9u);
    target.deleteAllChildren();
}

} // namespace
} // namespace zr
