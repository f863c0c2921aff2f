#include "instrument.h"
#include "support/runtime_fixture.h"
#include "zr/widget/widget_event.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/widgets/cpu_meter.h"
#include "zra/widgets/fit_text.h"
#include "zra/widgets/frame_poll.h"
#include "zra/widgets/glyph_cap.h"
#include "zra/widgets/icon_cap.h"
#include "zra/widgets/status_strip.h"
#include "zra/widgets/strip_choice_button.h"
#include "zra/widgets/strip_menu_style.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zra {
namespace {

// Ten units a byte: the table's widths are easy to count.
float tenPerByte(std::string_view s) {
    return float(s.size()) * 10.0f;
}

TEST(FitText, KeepsTheSuffixAndCutsWholeCharactersBeforeTheEllipsis) {
    struct Case {
        const char* text;
        const char* suffix;
        float width;
        const char* fitted;
    };
    const Case cases[] = {
        {"Bass", " *", 60, "Bass *"},            // fits as it is
        {"Bass", "", 40, "Bass"},                // exactly the width
        {"Deep Bass", " *", 90, "Deep... *"},     // "Deep " loses its space before the ellipsis
        {"Deep Basses", " *", 110, "Deep B... *"},
        {"Deep Bass", " *", 100, "Deep... *"},
        {"Deep Bass", "", 70, "Deep..."},
        {"Ab   Cd", "", 60, "Ab..."},           // trailing spaces of the prefix go
        {"Velvet", " *", 30, "... *"},           // nothing fits: the ellipsis and suffix anyway
        {"", " *", 10, "... *"},
        {"\xc3\xa9t\xc3\xa9s", "", 50, "\xc3\xa9..."}, // "étés": never half a character
        {"e\xcc\x81te\xcc\x81sss", "", 80, "e\xcc\x81t..."}, // decomposed: never a letter without its mark
        {"\xe0\xa4\x95\xe0\xa4\xbf\xe0\xa4\x95\xe0\xa4\xbf\xe0\xa4\x95\xe0\xa4\xbf", "", 120,
         "\xe0\xa4\x95\xe0\xa4\xbf..."}, // किकिकि: never क without its vowel sign
    };
    for (const Case& c : cases) {
        const qk::ImmutableString out = fitTextWith(tenPerByte, c.text, c.suffix, c.width);
        EXPECT_EQ(std::string(out.view()), c.fitted) << c.text << " in " << c.width;
    }
}

// Six family emoji (each one character of seven code points) in a strip
// too narrow for them: whole families before the ellipsis, never a cut one.
TEST(FitText, EmojiSequencesAreKeptWholeBeforeTheEllipsis) {
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
                               "\xE2\x80\x8D\xF0\x9F\x91\xA6";
    std::string six;
    for (int i = 0; i < 6; ++i)
        six += family;
    for (float width = 30; width <= 1500; width += 10) {
        const std::string out(fitTextWith(tenPerByte, six, "", width).view());
        std::string_view kept(out);
        if (kept.ends_with("...")) kept.remove_suffix(3);
        ASSERT_EQ(kept.size() % family.size(), 0u) << width;
        for (size_t at = 0; at < kept.size(); at += family.size())
            EXPECT_EQ(kept.substr(at, family.size()), family) << width;
    }
}

TEST(FitText, ResultFitsWheneverAnyPrefixDoes) {
    const std::string name = "Strings - Slow Attack Ensemble";
    for (float width = 50; width <= 320; width += 10) {
        const qk::ImmutableString out = fitTextWith(tenPerByte, name, " *", width);
        EXPECT_LE(tenPerByte(out.view()), width) << width;
        EXPECT_TRUE(out.view().ends_with(" *"));
    }
}

// A part (a path, a file's name) gives way in its middle so that what comes
// before and after it stays whole; twice as much of its end is kept.
TEST(FitText, APartGivesWayInItsMiddleBeforeTheTextAroundIt) {
    struct Case {
        const char* before;
        const char* part;
        const char* after;
        float width;
        const char* fitted;
    };
    const Case cases[] = {
        {"", "name.orvp", ": bad", 140, "name.orvp: bad"},             // fits as it is
        {"", "long-name.orvp", ": bad", 150, "lo....orvp: bad"},
        {"why - ", "/a/b/c/d/e/f.orvp", "", 160, "why - /a....orvp"},
        {"", "abcdef", ": reason", 110, "...: reason"},               // nothing of the part but "..."
        {"", "abcdef", ": a long reason", 100, "abcdef:..."},        // not even that: cut from the end
        {"", "\xc3\xa9t\xc3\xa9s.xyz", ": r", 120, "\xc3\xa9....xyz: r"}, // never half a character
    };
    for (const Case& c : cases) {
        const qk::ImmutableString out = fitMiddleWith(tenPerByte, c.before, c.part, c.after, c.width);
        EXPECT_EQ(std::string(out.view()), c.fitted) << c.part << " in " << c.width;
        if (std::string(c.fitted).find(c.after) != std::string::npos) {
            EXPECT_LE(tenPerByte(out.view()), c.width);
        }
    }
}

TEST(PanelEase, RunsFromZeroToOneMostlyEarly) {
    EXPECT_EQ(panelEase(-0.5), 0.0);
    EXPECT_EQ(panelEase(0.0), 0.0);
    EXPECT_EQ(panelEase(1.0), 1.0);
    EXPECT_EQ(panelEase(2.0), 1.0);
    EXPECT_NEAR(panelEase(0.5), 0.96, 0.01);
    double last = 0;
    for (int i = 1; i < 100; ++i) {
        const double v = panelEase(i / 100.0);
        EXPECT_GE(v, last) << i;
        EXPECT_LE(v, 1.0);
        last = v;
    }
}

class StripTest : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        instance = std::make_unique<PluginInstance>();
        ASSERT_TRUE(instance->init(test::instrumentEntry()));
    }
    std::unique_ptr<PluginInstance> instance;
};

TEST_F(StripTest, RowsArePlacedFromTheirOwnEndsInRowUnits) {
    kvui::StatusStrip strip;
    zr::ZRWidget a, b, r1, r2;
    strip.addLeft(&a, 100, 10);
    strip.addLeft(&b, 50, 0);
    strip.addRight(&r1, 80, 20);
    strip.addRight(&r2, 40, 0);
    strip.setRect(0, 0, 2000, 55); // k = 55 / 64 = 0.859375
    struct Case {
        const zr::ZRWidget* w;
        qk::RectT<int> rect;
    };
    // Lefts at 24 and 134 units; rights end at 2000 / k - 24 and 80 + 20 before.
    const double k = 55.0 / 64.0, r = 2000 / k - 24;
    auto at = [k](double x, double w) {
        const int left = int(std::lround(x * k));
        return qk::RectT<int>{left, 11, int(std::lround((x + w) * k)) - left, 33};
    };
    const Case cases[] = {{&a, at(24, 100)}, {&b, at(134, 50)}, {&r1, at(r - 80, 80)}, {&r2, at(r - 140, 40)}};
    for (const Case& c : cases) EXPECT_EQ(c.w->getRect(), c.rect);
    EXPECT_EQ(a.getRect().x, 21); // round(20.625)
    // A wider strip moves only the right row.
    strip.setRect(0, 0, 3000, 55);
    EXPECT_EQ(a.getRect(), at(24, 100));
    EXPECT_EQ(r1.getRect(), at(3000 / k - 24 - 80, 80));
    // A child that leaves takes its cell.
    strip.removeChild(&b);
    EXPECT_EQ(strip.leftCells().size(), 1u);
    strip.removeChild(&a);
    strip.removeChild(&r1);
    strip.removeChild(&r2);
}

TEST_F(StripTest, AWiderCellGrowsTowardsTheMiddleAndMovesOnlyItsOwnRow) {
    kvui::StatusStrip strip;
    zr::ZRWidget a, r1, r2, stranger;
    strip.addLeft(&a, 100, 10);
    strip.addRight(&r1, 80, 20);
    strip.addRight(&r2, 40, 0);
    strip.setRect(0, 0, 2000, 64); // one pixel a unit
    const qk::RectT<int> left = a.getRect(), outer = r1.getRect(), inner = r2.getRect();
    struct Case {
        const zr::ZRWidget* w;
        double width;
        bool changed;
    };
    const Case cases[] = {{&r2, 300, true}, {&r2, 300, false}, {&stranger, 300, false}, {&r2, 40, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(strip.setCellWidth(c.w, c.width), c.changed) << c.width;
        EXPECT_EQ(a.getRect(), left);
        EXPECT_EQ(r1.getRect(), outer);
        const double shown = strip.rightCells()[1].width;
        // The inner right cell keeps its right edge and grows leftwards.
        EXPECT_EQ(r2.getRect().x + r2.getRect().w, inner.x + inner.w);
        EXPECT_EQ(r2.getRect().w, int(shown));
    }
    strip.removeChild(&a);
    strip.removeChild(&r1);
    strip.removeChild(&r2);
}

TEST_F(StripTest, CapIconsAreCentredSquaresOfTheirFactor) {
    IconCap cap("zra-keys", 0.5f);
    cap.setRect(0, 0, 40, 30);
    EXPECT_EQ(cap.icon().getRect(), (qk::RectT<int>{12, 7, 15, 15}));
    EXPECT_EQ(cap.icon().getIconClass(), zr::makeZRID("zra-keys"));
    EXPECT_TRUE(cap.icon().getIgnoreInput());
    GlyphCap glyph;
    glyph.setRect(0, 0, 50, 50);
    EXPECT_EQ(glyph.icon().getRect(), (qk::RectT<int>{6, 6, 38, 38})); // 0.76
    glyph.setKind(GlyphCap::kLibrary);
    EXPECT_EQ(glyph.icon().getRect(), (qk::RectT<int>{4, 4, 42, 42})); // 0.84
    IconCap none("", 1.0f);
    EXPECT_EQ(none.icon().getIconClass(), 0u);
}

TEST_F(StripTest, ChoiceButtonFollowsTheParameterAndSetsItInOneGesture) {
    static const char* const kNames[] = {"1x", "2x", "4x"};
    constexpr unsigned kOversample = 42;
    kvui::StripChoiceButton os;
    instance->params.setPlain(kOversample, 2.4f);
    os.setup(instance.get(), kOversample, "OS ", kNames, 3, "Oversampling");
    EXPECT_EQ(os.currentChoice(), 2);
    EXPECT_EQ(os.getText().view(), "OS 4x");
    EXPECT_EQ(os.menuCount(), 3);
    EXPECT_EQ(os.menuText(1).view(), "2x");
    EXPECT_FALSE(os.isFocusable());
    const int32_t gesturesBefore = instance->openUiGestures;
    const int32_t editsBefore = instance->uiEditCount;
    os.menuPick(0);
    EXPECT_EQ(instance->params.plainValue(kOversample), 0.0f);
    EXPECT_EQ(os.getText().view(), "OS 1x");
    EXPECT_EQ(instance->uiEditCount, editsBefore + 1);
    EXPECT_EQ(instance->openUiGestures, gesturesBefore);
    // Automation moves it; a value out of the names clamps to the ends.
    instance->params.setPlain(kOversample, 1.0f);
    os.poll();
    EXPECT_EQ(os.getText().view(), "OS 2x");
}

TEST_F(StripTest, LoadMeterReadsOncePerSecondWithItsAlertFromThreeQuarters) {
    kvui::CpuMeter meter;
    meter.instance = instance.get();
    struct Case {
        float load;
        double at;
        const char* text;
        bool alert;
    };
    const Case cases[] = {
        {0.749f, 0.0, "CPU 75%", false}, {0.75f, 0.5, "CPU 75%", false}, // within the second: unchanged
        {0.75f, 1.0, "CPU 75%", true},   {12.0f, 2.0, "CPU 999%", true},
        {-1.0f, 3.0, "CPU 0%", false},
    };
    for (const Case& c : cases) {
        instance->averageLoad = c.load;
        meter.updateText(c.at);
        EXPECT_STREQ(meter.text(), c.text) << c.load << " at " << c.at;
        EXPECT_EQ(meter.alert(), c.alert) << c.load << " at " << c.at;
    }
    // A status takes the load's place; once it goes, the load is read
    // again at once rather than a second later.
    instance->averageLoad = 0.5f;
    EXPECT_TRUE(meter.setStatus("No JACK server is running"));
    EXPECT_FALSE(meter.setStatus("No JACK server is running"));
    meter.updateText(3.1);
    EXPECT_STREQ(meter.text(), "No JACK server is running");
    EXPECT_TRUE(meter.setStatus(""));
    meter.updateText(3.2);
    EXPECT_STREQ(meter.text(), "CPU 50%");
    instance->measureLoad = 1;
    { kvui::CpuMeter gone; gone.instance = instance.get(); }
    EXPECT_EQ(instance->measureLoad, 0);
}

// A refused file's notice stands in for the status and the load for eight
// seconds from its first poll, or until a press on the meter; the next one
// waiting then has its turn, each with its long form as the tooltip.
TEST_F(StripTest, NoticesTakeTheMetersPlaceInTurnUntilTheirTimeOrAPress) {
    kvui::CpuMeter meter;
    meter.instance = instance.get();
    instance->averageLoad = 0.5f;
    meter.setStatus("No JACK server is running");
    meter.addNotice("state.zra: empty", "/home/a/state.zra: empty");
    meter.addNotice(".library: unread", "/home/a/.library: unread");
    auto press = [&meter] {
        zr::WidgetEvent e(zr::EventType::MouseDown);
        e.target = &meter;
        return meter.onEvent(e);
    };
    struct Case {
        double at;
        const char* text;
        const char* tooltip;
    };
    const Case cases[] = {
        {10.0, "state.zra: empty", "/home/a/state.zra: empty"},
        {17.9, "state.zra: empty", "/home/a/state.zra: empty"},
        {18.0, ".library: unread", "/home/a/.library: unread"}, // its own eight seconds start here
        {25.9, ".library: unread", "/home/a/.library: unread"},
    };
    for (const Case& c : cases) {
        meter.pollNotices(c.at);
        EXPECT_STREQ(meter.text(), c.text) << "at " << c.at;
        EXPECT_EQ(meter.getTooltipText().view(), c.tooltip) << "at " << c.at;
    }
    EXPECT_TRUE(press());
    meter.pollNotices(26.0);
    EXPECT_FALSE(meter.hasNotice());
    EXPECT_STREQ(meter.text(), "No JACK server is running");
    EXPECT_TRUE(meter.getTooltipText().view().empty());
    EXPECT_FALSE(press()) << "without a notice a press is not the meter's";
    meter.setStatus("");
    meter.updateText(26.0);
    EXPECT_STREQ(meter.text(), "CPU 50%");
}

// A file stepped over at every click of NEXT is named once while its
// notice waits or shows, and again once it has gone.
TEST_F(StripTest, ANoticeThatWaitsOrShowsIsNotQueuedAgain) {
    kvui::CpuMeter meter;
    meter.instance = instance.get();
    const char* const kSkipped[] = {"B.orvanepreset: skipped, empty", "/p/B.orvanepreset: skipped, empty"};
    const char* const kOther[] = {"C.orvanepreset: skipped, empty", "/p/C.orvanepreset: skipped, empty"};
    meter.addNotice(kSkipped[0], kSkipped[1]);
    meter.addNotice(kOther[0], kOther[1]);
    meter.addNotice(kSkipped[0], kSkipped[1]); // shows already
    meter.addNotice(kOther[0], kOther[1]);     // waits already
    struct Case {
        double at;
        const char* text; // null: no notice
    };
    const Case cases[] = {{1.0, kSkipped[0]}, {9.0, kOther[0]}, {17.0, nullptr}};
    for (const Case& c : cases) {
        meter.pollNotices(c.at);
        EXPECT_EQ(meter.hasNotice(), c.text != nullptr) << "at " << c.at;
        if (c.text != nullptr) {
            EXPECT_STREQ(meter.text(), c.text) << "at " << c.at;
        }
    }
    meter.addNotice(kSkipped[0], kSkipped[1]);
    meter.pollNotices(18.0);
    EXPECT_STREQ(meter.text(), kSkipped[0]) << "gone, it is queued again";
}

TEST(FramePolled, MembersLeaveTheirListWhenTheyGoOrMove) {
    struct Counter : kvui::FramePolled {
        void poll() override { ++polls; }
        int polls = 0;
    };
    auto first = std::make_shared<kvui::FramePoll>();
    auto second = std::make_shared<kvui::FramePoll>();
    Counter a, b;
    a.attachPoll(first);
    {
        Counter c;
        c.attachPoll(first);
        b.attachPoll(first);
        EXPECT_EQ(first->items.size(), 3u);
    }
    first->pollAll();
    EXPECT_EQ(first->items.size(), 2u);
    b.attachPoll(second);
    first->pollAll();
    EXPECT_EQ(a.polls, 2);
    EXPECT_EQ(b.polls, 1);
    EXPECT_EQ(second->items.size(), 1u);
}

} // namespace
} // namespace zra
