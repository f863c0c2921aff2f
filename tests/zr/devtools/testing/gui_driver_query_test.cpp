/*
 * Asks the GUI driver about a small widget tree and compares its text and JSON answers. SetUp()
 * builds a window with three buttons, and the tests find them by id, text, type, class or position
 * through run(), which hands one command line to the driver. Later tests cover the event ring, the
 * cursor and frame-rate switches and the frame-cost record, which they set up directly before
 * asking. Rectangles, hashes and cut lengths in the expected answers follow from the tree, so a
 * change to SetUp() changes them too.
 */
#include "driver_fixture.h"
#include "qk/string/utf8.h"
#include "zr/containers/zr_window.h"
#include "zr/controls/zr_button.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/controls/zr_slider.h"
#include "zraudio/widgets/zr_knob.h"
#include "zraudio/widgets/zr_volume_meter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace zr::test {
namespace {

// A driver over a small tree: a window holding two buttons with the same
// id, one labelled "Save", and a widget with a long text.
class GUIDriverQueryTest : public DriverFixture {
protected:
    void SetUp() override {
        DriverFixture::SetUp();
        window = new ZRWindow();
        // The window's corner at 10,10 is part of the expected answers: a button at 5,5 inside it
        // is reported at 15,15.
        window->setRect(10, 10, 300, 200);
        panel->addChildRelative(window, WidgetZRel::Before, nullptr);
        // Both buttons carry the id twin. A query by that id answers for the first one added, and
        // nth=1 reaches the second.
        first = button("twin", "Save", {5, 5, 60, 20});
        second = button("twin", "Open file", {5, 40, 60, 20});
        second->addCSSClass(makeZRID("primary"));
        // Fifty letters are more than a tree dump shows. The temporary string lives until the end
        // of this statement, by which time button() has built its own string object from it.
        longText = button("long", std::string(50, 'x').c_str(), {0, 150, 50, 20});
    }
    ZRButton* button(const char* id, const char* text, qk::RectT<int> r) {
        auto* b = new ZRButton();
        b->setID(makeZRID(id));
        b->setText(qk::ImmutableString(text));
        b->setRect(r);
        // Each button goes in after the ones before it in the order the driver walks, which the
        // nth lookups depend on.
        window->addContentChildRelative(b, WidgetZRel::Before, nullptr);
        return b;
    }
    bool has(const std::string& answer, const std::string& part) { return answer.find(part) != std::string::npos; }

    ZRWindow* window = nullptr;
    ZRButton* first = nullptr;
    ZRButton* second = nullptr;
    ZRButton* longText = nullptr;
};

TEST_F(GUIDriverQueryTest, ArgumentsByKeyWithQuotes) {
    struct Case {
        const char* text;
        const char* key;
        const char* value;
    };
    // Keys ignore case, quotes are stripped and the first of two equal keys wins. An unclosed
    // quote takes the rest of the line, so the nth after it is not found. An empty value does not
    // swallow the next argument. An absent key and an empty value give the same empty result.
    const Case cases[] = {
        {" by=type val=ZRButton", "val", "ZRButton"},
        {" BY=type", "by", "type"},
        {" x by=\"two words\" nth=1", "by", "two words"},
        {" by=\"open nth=1", "nth", ""},
        {" by= nth=2", "by", ""},
        {" plain words", "words", ""},
        {" a=1 a=2", "a", "1"},
    };
    for (const Case& c : cases) EXPECT_EQ(GUIDriver::findArg(c.text, c.key), c.value) << c.text;
}

TEST_F(GUIDriverQueryTest, PickFindsByPredicateInPreOrder) {
    // Text matches on a part and without regard to case, so sav finds Save.
    EXPECT_TRUE(has(run("PICK by=text val=sav"), "\"text\":\"Save\""));
    EXPECT_TRUE(has(run("PICK by=text val=\"open file\""), "\"text\":\"Open file\""));
    // nth counts from 0, so 1 asks for the second match.
    EXPECT_TRUE(has(run("PICK by=id val=twin nth=1"), "\"text\":\"Open file\""));
    EXPECT_TRUE(has(run("PICK by=class val=primary"), "\"text\":\"Open file\""));
    EXPECT_TRUE(has(run("PICK by=type val=zrbutton"), "\"type\":\"ZRButton\""));
    EXPECT_TRUE(has(run("PICK by=window"), "\"type\":\"ZRWindow\""));
    // An unknown predicate is answered as a search that found nothing, not as an error. A known
    // one that needs a value and gets none is an error, while by=window above needs none.
    EXPECT_EQ(run("PICK by=colour val=x"), "OK null\n");
    EXPECT_EQ(run("PICK by=type"), "ERROR PICK requires val=... for this predicate\n");
    EXPECT_EQ(run("PICK"), "ERROR PICK requires by=... [val=...]\n");
}

TEST_F(GUIDriverQueryTest, OneLineQueries) {
    const std::string info = run("QUERY_WIDGET twin");
    // rfind with position 0 tests for a prefix, which leaves the rest of the answer open. The
    // rectangle is in window coordinates, 10 + 5 on both axes, and the id is given by its hash
    // since its text is not available.
    EXPECT_EQ(info.rfind("OK type=ZRButton id=(unavailable) id_hash=" + std::to_string(makeZRID("twin")) +
                             " text=\"Save\" value=0 rect=15,15,60,20 visible=1 enabled=1",
                         0),
              0u)
        << info;
    EXPECT_EQ(run("QUERY_TEXT twin"), "OK text=\"Save\"\n");
    EXPECT_EQ(run("QUERY_VALUE twin"), "OK value=0\n");
    EXPECT_EQ(run("QUERY_RECT twin"), "OK rect=15,15,60,20\n");
    EXPECT_EQ(run("QUERY_TEXT"), "ERROR missing widget id\n");
    EXPECT_EQ(run("QUERY_RECT nobody"), "ERROR widget not found\n");
    EXPECT_EQ(run("QUERY_FOCUSED"), "OK none\n");
    // The point lies in the first button, which covers 15 to 75 across and 15 to 35 down.
    EXPECT_TRUE(has(run("QUERY_WIDGET_AT 20 20"), "text=\"Save\""));
}

// Holds a double of the test's choosing.
class HeldValue : public ZRWidget {
public:
    explicit HeldValue(double held) : held(held) {}
    // Declares a double value, so the value is asked for as a double; this lets the test have an
    // infinite value answered.
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }
    double getValueDouble() const override { return held; }
    double held;
};

// Widgets of double values (a knob and a meter in dB, a slider) answer the
// value they hold, in digits that read back the same; whole-number widgets
// as before.
TEST_F(GUIDriverQueryTest, ValuesAreAnsweredAsTheWidgetHoldsThem) {
    // The widgets all take the same rectangle and overlap. That does no harm here, because they
    // are looked up by id and never by position.
    auto place = [&](ZRWidget* w, const char* id) {
        w->setID(makeZRID(id));
        w->setRect({100, 5, 40, 40});
        window->addContentChildRelative(w, WidgetZRel::Before, nullptr);
    };
    auto* knob = new ZRKnob();
    knob->setValueRange({-60.0, 6.0});
    knob->setValueDouble(-13.0);
    place(knob, "gain");
    auto* meter = new ZRVolumeMeter();
    meter->setValueDouble(-16.3);
    place(meter, "level");
    auto* slider = new ZRSlider();
    slider->setRange({0.0, 1.0});
    slider->setValueDouble(0.1);
    place(slider, "mix");
    // Infinity is written as -inf in the text answers but as null in JSON, which has no number for
    // it.
    place(new HeldValue(-INFINITY), "silence");
    // Gives the first twin a value other than 0, so its row differs from that of the untouched
    // long button.
    first->setToggleMode(true);
    first->setValue(1);
    struct Case {
        const char* id;
        // Strings rather than char pointers, so that the expected answers can be joined with +
        // below.
        std::string text, json;
    } cases[] = {
        {"gain", "-13", "-13"},  {"level", "-16.3", "-16.3"},   {"mix", "0.1", "0.1"},
        {"silence", "-inf", "null"}, {"twin", "1", "1"}, {"long", "0", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(run(std::string("QUERY_VALUE ") + c.id), "OK value=" + c.text + "\n");
        // The blanks on both sides pin the whole number: without the one at the end, an expected 0
        // would also match 0.1.
        EXPECT_TRUE(has(run(std::string("QUERY_WIDGET ") + c.id), " value=" + c.text + " "));
        const std::string picked = run(std::string("PICK by=id val=") + c.id);
        // The comma and the next key do the same for JSON, and show that the value stands
        // unquoted.
        EXPECT_TRUE(has(picked, ",\"value\":" + c.json + ",\"text\":")) << picked;
    }
}

TEST_F(GUIDriverQueryTest, TreeDumpIndentsAndCutsLongTexts) {
    const std::string tree = run("QUERY_TREE long");
    // The dump gives the button's own rectangle, 0,150 within its parent, where QUERY_RECT adds
    // the window's position.
    const std::string head = "OK\nZRButton id=(unavailable) id_hash=" + std::to_string(makeZRID("long")) +
                             " rect=0,150,50,20 css=\"\"";
    EXPECT_EQ(tree.rfind(head, 0), 0u) << tree;
    // The answer starts with "OK" and a line break, three characters, so the search from 3 finds
    // the end of the first widget's line. Of the 50 letters 40 are shown, followed by dots.
    EXPECT_TRUE(has(tree.substr(0, tree.find('\n', 3)), " text=\"" + std::string(40, 'x') + "...\"")) << tree;
    const std::string whole = run("QUERY_TREE");
    EXPECT_TRUE(has(whole, "\n  ")) << "children are indented";
    EXPECT_EQ(run("QUERY_TREE nobody"), "ERROR widget not found\n");
}

// Whether text is whole UTF-8 throughout.
bool validUtf8(const std::string& text) {
    // decodeNext moves this index past each character it reads, which is what carries the loop
    // forward. An empty text counts as valid.
    int at = 0;
    while (at < int(text.size()))
        if (qk::utf8::decodeNext(text.data(), &at, int(text.size())) == qk::utf8::kInvalid) return false;
    return true;
}

// Answers cut texts of two-byte letters at a character, never inside one.
TEST_F(GUIDriverQueryTest, CutTextsStayWholeUtf8) {
    // The single leading letter puts the two-byte letters at odd offsets, so a cut at 40 bytes
    // falls inside one of them.
    std::string cyrillic = "a";
    for (int i = 0; i < 300; ++i) cyrillic += "\xd0\x94"; // Д
    longText->setText(qk::ImmutableString(cyrillic.c_str()));
    const std::string tree = run("QUERY_TREE long");
    std::string shown = "a";
    // 1 + 19 * 2 = 39 bytes; a twentieth letter would end at byte 41, past the limit of 40.
    for (int i = 0; i < 19; ++i) shown += "\xd0\x94";
    EXPECT_TRUE(has(tree, " text=\"" + shown + "...\"\n")) << "39 of the 40 bytes: " << tree;
    for (const char* line : {"QUERY_TREE long", "QUERY_TREE", "QUERY_TEXT long", "QUERY_WIDGET long"}) {
        const std::string answer = run(line);
        EXPECT_EQ(answer.rfind("OK", 0), 0u) << line;
        EXPECT_TRUE(validUtf8(answer)) << line << ": " << answer;
    }
    // The text is 1 + 300 * 2 = 601 bytes, so a short cut such as the tree dump's would fail here.
    EXPECT_GT(run("QUERY_TEXT long").size(), 500u) << "cut near its buffer's end, not earlier";
    // The unknown command's answer holds 232 bytes of the word: the letter
    // at bytes 231 and 232 goes whole.
    const std::string word = std::string(231, 'x') + "\xd0\x94\xd0\x94";
    EXPECT_EQ(run(word), "ERROR unknown command: " + std::string(231, 'x') + "\n");
}

TEST_F(GUIDriverQueryTest, TargetsNeedAnAddress) {
    EXPECT_EQ(driver.resolveTargetWidget(" ", "SCROLL_TO"), nullptr);
    EXPECT_EQ(run("INSPECT"), "ERROR INSPECT requires id=...\n");
    // The empty list shows that the first twin was taken, as only the second carries the class
    // primary.
    EXPECT_TRUE(has(run("INSPECT id=twin"), "\"css_classes\":[]"));
    EXPECT_EQ(run("STYLES"), "ERROR STYLES requires id=... or by=...[ val=...]\n");
    EXPECT_TRUE(has(run("STYLES by=window"), "\"matched_rules\":["));
}

TEST_F(GUIDriverQueryTest, EventsSinceNextSeqHaveNoDuplicates) {
    // The exact numbers below count from an empty ring, so nothing may be recorded before this
    // loop.
    for (int i = 0; i < 1500; ++i) driver.pushEvent(0, 10, nullptr);
    const std::string all = run("EVENTS since=0");
    // Sequence numbers start at 1 and the ring keeps the newest entries: 477 to 1500 are 1024
    // events, and the 476 before them have been overwritten.
    EXPECT_EQ(all.rfind("OK {\"next_seq\":1500,\"first_seq\":477,", 0), 0u) << all.substr(0, 80);
    const std::string ten = run("EVENTS since=0 max=10");
    // With a limit the oldest events come first, so ten of them run from 477 to 486.
    EXPECT_TRUE(has(ten, "{\"seq\":486,"));
    EXPECT_FALSE(has(ten, "{\"seq\":487,"));
    // Kind 1 is reported as focus_gained, and the code 2 as its reason.
    driver.pushEvent(1, 2, first);
    // since excludes the number it names, and next_seq is the last number given out. Passing
    // next_seq back therefore brings only newer events.
    const std::string newer = run("EVENTS since=1500");
    EXPECT_EQ(newer, "OK {\"next_seq\":1501,\"first_seq\":1501,\"events\":[{\"seq\":1501,\"kind\":\"focus_gained\","
                     "\"reason\":2,\"widget_id_hash\":" +
                         std::to_string(makeZRID("twin")) +
                         ",\"widget_class\":\"ZRButton\",\"widget_id\":\"(unavailable)\"}]}\n");
    // With nothing new, first_seq is one past next_seq and the list is empty.
    EXPECT_EQ(run("EVENTS since=1501"), "OK {\"next_seq\":1501,\"first_seq\":1502,\"events\":[]}\n");
}

TEST_F(GUIDriverQueryTest, CursorAndFrameRateSwitches) {
    EXPECT_EQ(run("CURSOR"), "ERROR CURSOR requires show|hide|toggle\n");
    EXPECT_EQ(run("CURSOR hide"), "OK {\"show\":false,\"x\":0,\"y\":0}\n");
    // The option is shared by the whole program and its start value is not assumed: two toggles
    // must bring back whatever it was.
    const bool before = ZRSystem::getOptions().showFrameRate;
    run("FPS toggle");
    run("FPS toggle");
    EXPECT_EQ(ZRSystem::getOptions().showFrameRate, before);
    EXPECT_EQ(run("FPS off"), "OK {\"show\":false}\n");
    // Without an argument FPS reports the state, whereas CURSOR without one is an error.
    EXPECT_EQ(run("FPS"), "OK {\"show\":false}\n");
    EXPECT_EQ(run("FPS maybe"), "ERROR FPS requires show|hide|toggle|query\n");
}

// The frame-cost record as FRAMES reports it: times in milliseconds, the
// mean over the counted frames, every counter in record order.
TEST_F(GUIDriverQueryTest, FramesReportsAndResetsTheFrameCost) {
    // A reference to the live record, so the values set below are the ones the driver reads.
    FrameCost& cost = ZRSystem::getIO().frameCost;
    // Clears counters left by earlier frames; the fields not set below are expected as 0.
    cost = {};
    cost.frames = 4;
    // Times are kept in nanoseconds: 10000000 become 10.000 ms in total, and over 4 frames a mean
    // of 2.500 ms.
    cost.cpuNsTotal = 10000000;
    cost.cpuNsMax = 4500000;
    cost.over2ms = 3;
    cost.over8ms = 0;
    cost.over16ms = 0;
    cost.driverNs = 1250000;
    cost.trianglesTotal = 400;
    cost.trianglesMax = 150;
    cost.scratchBytes = 4096;
    cost.timeoutMs = 16;
    cost.timeoutMinMs = 0;
    const std::string counted =
        "OK {\"frames\":4,\"cpu_ms_total\":10.000,\"cpu_ms_mean\":2.500,\"cpu_ms_max\":4.500,\"over_2ms\":3,"
        "\"over_8ms\":0,\"over_16ms\":0,\"driver_ms\":1.250,\"lists_total\":0,\"lists_max\":0,\"rebuilds_"
        "total\":0,"
        "\"rebuilds_max\":0,\"async_jobs_total\":0,\"async_builds_total\":0,\"stale_frames\":0,"
        "\"stale_lists_total\":0,\"triangles_total\":400,\"triangles_max\":150,\"draws_total\":0,\"draws_"
        "max\":0,"
        "\"upload_total\":0,\"upload_max\":0,\"resident_bytes\":0,\"cached_mesh_bytes\":0,\"cmdlist_bytes\":"
        "0,"
        "\"cmdlist_used\":0,\"frame_bytes\":0,\"cache_table_bytes\":0,\"scratch_bytes\":4096,\"timeout_ms\":"
        "16,"
        "\"timeout_min_ms\":0}\n";
    // With no frames counted the mean is reported as 0.000, so the division by the frame count
    // must not show through.
    const std::string empty =
        "OK {\"frames\":0,\"cpu_ms_total\":0.000,\"cpu_ms_mean\":0.000,\"cpu_ms_max\":0.000,\"over_2ms\":0,"
        "\"over_8ms\":0,\"over_16ms\":0,\"driver_ms\":0.000,\"lists_total\":0,\"lists_max\":0,\"rebuilds_"
        "total\":0,"
        "\"rebuilds_max\":0,\"async_jobs_total\":0,\"async_builds_total\":0,\"stale_frames\":0,"
        "\"stale_lists_total\":0,\"triangles_total\":0,\"triangles_max\":0,\"draws_total\":0,\"draws_max\":0,"
        "\"upload_total\":0,\"upload_max\":0,\"resident_bytes\":0,\"cached_mesh_bytes\":0,\"cmdlist_bytes\":"
        "0,"
        "\"cmdlist_used\":0,\"frame_bytes\":0,\"cache_table_bytes\":0,\"scratch_bytes\":0,\"timeout_ms\":0,"
        "\"timeout_min_ms\":0}\n";
    struct Case {
        const char* command;
        // A reference member. The row given as a literal binds it to a temporary string, which
        // lives as long as the array because the array is initialized with braces.
        const std::string& answer;
    };
    // The order matters: the queries leave the record unchanged and must come before the reset,
    // which already answers with the emptied record. The wrong word in between must not clear
    // anything by itself.
    const Case cases[] = {
        {"FRAMES", counted},       {"FRAMES query", counted},
        {"FRAMES QUERY", counted}, {"FRAMES later", "ERROR FRAMES requires reset|query\n"},
        {"FRAMES reset", empty},   {"FRAMES", empty},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.command), c.answer) << c.command;
    }
}

} // namespace
} // namespace zr::test
