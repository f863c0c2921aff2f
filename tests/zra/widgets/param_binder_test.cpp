/*
 * Exercises a ParamBinder between on-screen widgets, an instance that stores parameter values, and
 * an editor that records what it is told. Input comes in as mouse presses, direct widget edits,
 * menu choices or host changes, and the tests compare the stored value, the widget's value and the
 * log from edits(). Reading that log also empties it, so a bare edits() call drops entries left by
 * the setup before the step under test. A widget's own edit reaches the store at once, while other
 * widgets, the editor and posted menu choices wait for binder.update().
 */
#include "binder_fixture.h"
#include "zr/controls/zr_slider.h"
#include "zr/model/menu_item.h"
#include "zra/widgets/param_check_box.h"
#include "zra/widgets/param_knob.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <thread>

namespace zra::test {
namespace {

using ParamBinderTest = BinderFixture;

// Builds the index part of a log entry. For index 7 an edit to 0.25 reads "b7", "v7=0.25", "e7":
// gesture begin, value, gesture end.
std::string r(unsigned index) {
    return std::to_string(index);
}

TEST_F(ParamBinderTest, KnobDragIsOneGestureSeenByTheInstance) {
    auto* knob = place(new ParamKnob(), {100, 100, 40, 40});
    knob->setDragTooltip(false);
    const unsigned range = indexOf("filter-range");
    binder.bind(knob, range);
    // Empties the log so that seen.front() below is the begin caused by the press.
    edits();
    const qk::Vec2T<int> c{120, 120};
    press(c);
    EXPECT_EQ(instance.openUiGestures, 1);
    moveTo({c.x, c.y + 1}); // the stale first move of a locked drag
    moveTo({c.x, c.y - 30});
    moveTo({c.x, c.y - 60});
    release({c.x, c.y - 60});
    EXPECT_EQ(instance.openUiGestures, 0);
    const std::vector<std::string> seen = edits();
    // A begin, at least one value and an end. The number of values is left open because it depends
    // on how many moves change the knob.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), "b" + r(range));
    EXPECT_EQ(seen.back(), "e" + r(range));
    // rfind with position 0 matches only at the start of the string, so this is a prefix test:
    // nothing but values of this parameter may stand between begin and end.
    for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i].rfind("v" + r(range) + "=", 0), 0u) << seen[i];
    EXPECT_GT(knob->getValueDouble(), 0.0);
    // The store holds floats and the knob doubles, so the knob's value is narrowed first. Compared
    // as doubles, a value such as 0.1 would differ.
    EXPECT_EQ(stored(range), float(knob->getValueDouble())) << "the store holds what the knob shows";
    EXPECT_FALSE(binder.isBusy());
}

TEST_F(ParamBinderTest, KnobsTakeTheParametersRangeMappingAndSteps) {
    struct Case {
        const char* keyword;
        int steps;
    };
    // A count of 0 stands for a continuous parameter. Otherwise it counts positions, not the gaps
    // between them: the on/off vibrato-1 has 2.
    const Case cases[] = {{"filter-range", 0}, {"reg-1", 5}, {"oversample", 3}, {"vibrato-1", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        auto* knob = place(new ParamKnob(), {10, 10, 40, 40});
        const unsigned index = indexOf(c.keyword);
        binder.bind(knob, index);
        const ParamDef& def = instance.params.def(index);
        EXPECT_EQ(knob->getValueRange().min, def.minValue);
        EXPECT_EQ(knob->getValueRange().max, def.maxValue);
        EXPECT_EQ(knob->stepCount(), c.steps);
        EXPECT_EQ(knob->defaultValue, def.defaultValue);
        EXPECT_TRUE(knob->resetToDefault);
        // The middle of the range tells a linear mapping from a curved one. The two ends would
        // not, as they map to the same places under both.
        const float mid = (def.minValue + def.maxValue) / 2;
        EXPECT_FLOAT_EQ(float(knob->toNormalized(mid)), instance.params.toNormalized(index, mid));
        EXPECT_EQ(knob->getValueDouble(), double(stored(index)));
    }
    auto* preset = place(new ParamKnob(), {10, 10, 40, 40});
    // Set before bind(), because binding is when an untouched knob takes over the parameter's step
    // count, as in the cases above.
    preset->setStepCount(9);
    binder.bind(preset, indexOf("reg-2"));
    EXPECT_EQ(preset->stepCount(), 9) << "a knob's own step count stays";
}

TEST_F(ParamBinderTest, SlidersShowAndEditTheParameter) {
    auto* slider = place(new zr::ZRSlider(), {10, 10, 100, 20});
    const unsigned level = indexOf("amp-level");
    binder.bind(slider, level);
    EXPECT_EQ(slider->getValueDouble(), double(stored(level)));
    // No update() follows: the edit has to be in the store when the call returns. 0.25 is exact in
    // a float, so plain equality holds.
    slider->setValueDouble(0.25);
    EXPECT_EQ(stored(level), 0.25f);
}

TEST_F(ParamBinderTest, ClickingACheckBoxTogglesItsParameter) {
    auto* box = place(new ParamCheckBox(), {20, 20, 120, 24});
    const unsigned vibrato = indexOf("vibrato-1");
    binder.bind(box, vibrato);
    // The loop expects on and then off, which is right only if the parameter starts at 0.
    ASSERT_EQ(stored(vibrato), 0.0f);
    edits();
    for (float expected : {1.0f, 0.0f}) {
        press(centreOf(box));
        release(centreOf(box));
        pause();
        EXPECT_EQ(stored(vibrato), expected);
        const std::vector<std::string> seen = edits();
        ASSERT_GE(seen.size(), 3u);
        char value[32];
        // %g drops trailing zeros, so 1.0f becomes "=1" and the entry looked for is the index
        // followed by that.
        std::snprintf(value, sizeof(value), "=%g", double(expected));
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "v" + r(vibrato) + value), 1);
        // The number of gestures around a click is left open. What must hold is that each begin
        // has its end and that the value is sent exactly once.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), "b" + r(vibrato)),
                  std::count(seen.begin(), seen.end(), "e" + r(vibrato)));
        EXPECT_EQ(seen.back(), "e" + r(vibrato));
        EXPECT_EQ(instance.openUiGestures, 0);
    }
}

TEST_F(ParamBinderTest, AChangeWithoutAPressIsWrappedInItsOwnGesture) {
    auto* w = place(new FreeValue(), {10, 10, 20, 20});
    const unsigned range = indexOf("filter-range");
    binder.bind(w, range);
    edits();
    // No mouse press has opened a gesture here, so the binder has to supply both the begin and the
    // end around this one value.
    w->userSet(0.25);
    EXPECT_EQ(edits(), (std::vector<std::string>{"b" + r(range), "v" + r(range) + "=0.25", "e" + r(range)}));
    EXPECT_EQ(stored(range), 0.25f);
}

TEST_F(ParamBinderTest, ValuesOutOfRangeAreClampedAndShownWithoutAnotherEdit) {
    struct Case {
        const char* keyword;
        double edit;
        float clamped;
    };
    // 5.0 is cut to 1 and -3.0 raised to 0. For reg-1, 7.0 becomes 4, which shows that the limit
    // is the parameter's own maximum and not a general 1.
    const Case cases[] = {{"filter-range", 5.0, 1.0f}, {"filter-range", -3.0, 0.0f}, {"reg-1", 7.0, 4.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyword);
        auto* w = place(new FreeValue(), {10, 10, 20, 20});
        const unsigned index = indexOf(c.keyword);
        binder.bind(w, index);
        edits();
        editor.changes.clear();
        binder.setEditor(&editor);
        w->userSet(c.edit);
        const std::vector<std::string> seen = edits();
        ASSERT_EQ(seen.size(), 3u) << "begin, one value, end: the write-back is no edit";
        char value[32];
        std::snprintf(value, sizeof(value), "=%g", double(c.clamped));
        EXPECT_EQ(seen[1], "v" + r(index) + value);
        EXPECT_EQ(w->value, double(c.clamped)) << "the widget shows the clamped value";
        EXPECT_EQ(stored(index), c.clamped);
        // The edit has changed the stored value, and update() must not take that for a change from
        // the host.
        binder.update();
        EXPECT_TRUE(editor.changes.empty()) << "the editor is not told of the UI's own edit";
        EXPECT_TRUE(edits().empty());
        // Two cases use filter-range. Without this the widget of the earlier case would stay bound
        // and take part in the later one.
        binder.unbind(w);
    }
}

TEST_F(ParamBinderTest, AWidgetDeletedMidDragEndsItsGestureAtOnce) {
    auto* knob = place(new ParamKnob(), {100, 100, 40, 40});
    knob->setDragTooltip(false);
    const unsigned range = indexOf("filter-range");
    binder.bind(knob, range);
    edits();
    press({120, 120});
    ASSERT_EQ(instance.openUiGestures, 1);
    // Deleted with the button still down, so no release can end the gesture. The binder has to
    // close it while the widget goes away, or the host would be left with an open one.
    delete knob;
    EXPECT_EQ(instance.openUiGestures, 0);
    // There is no value entry between the two, as the pointer never moved.
    EXPECT_EQ(edits(), (std::vector<std::string>{"b" + r(range), "e" + r(range)}));
    release({120, 120});
    // Gives update() a fresh value to hand out for this parameter, so that it has a reason to look
    // at the slot whose widget is gone.
    instance.setParamFromHost(range, 0.5f);
    binder.update(); // the empty slot is skipped
    EXPECT_TRUE(edits().empty());
}

TEST_F(ParamBinderTest, HostChangesReachEveryBoundWidgetAndTheEditorOnceWithoutEcho) {
    auto* first = place(new FreeValue(), {10, 10, 20, 20});
    auto* second = place(new ParamKnob(), {40, 10, 40, 40});
    const unsigned level = indexOf("amp-level");
    binder.setEditor(&editor);
    binder.bind(first, level);
    binder.bind(second, level);
    edits();
    // Automation arrives on another thread; the UI sees it at its next frame.
    std::thread host([&] { instance.setParamFromHost(level, 0.375f); });
    // Joined before update(), so the host's write is certain to be complete when the UI side looks
    // for it. 0.375 is 3/8, exact in float and double alike, which allows the equality checks
    // below.
    host.join();
    binder.update();
    EXPECT_EQ(first->value, 0.375);
    EXPECT_EQ(second->getValueDouble(), 0.375);
    ASSERT_EQ(editor.changes.size(), 1u);
    EXPECT_EQ(editor.changes[0].index, level);
    EXPECT_EQ(editor.changes[0].value, 0.375f);
    EXPECT_TRUE(editor.changes[0].busy) << "the editor is called under the busy flag";
    EXPECT_TRUE(edits().empty()) << "showing a host value sends nothing back";
    // Nothing has changed since the last call, so this one must not report the same value again.
    binder.update();
    EXPECT_EQ(editor.changes.size(), 1u) << "once per change";
}

TEST_F(ParamBinderTest, OneWidgetsEditReachesTheOthersAtTheNextFrame) {
    auto* first = place(new FreeValue(), {10, 10, 20, 20});
    auto* second = place(new FreeValue(), {40, 10, 20, 20});
    const unsigned level = indexOf("amp-level");
    binder.setEditor(&editor);
    binder.bind(first, level);
    binder.bind(second, level);
    first->userSet(0.5);
    // Counted after the edit, so only writes made by update() can raise the number.
    const int writesBefore = first->writes;
    binder.update();
    EXPECT_EQ(second->value, 0.5);
    EXPECT_EQ(first->writes, writesBefore) << "the edited widget is not written again";
    EXPECT_TRUE(editor.changes.empty());
}

TEST_F(ParamBinderTest, BindingIsIgnoredWithoutWidgetInstanceOrValidIndex) {
    auto* w = place(new FreeValue(), {10, 10, 20, 20});
    binder.bind(nullptr, 0);
    // numParams() is one past the last valid index, the smallest that must be refused.
    binder.bind(w, instance.numParams());
    EXPECT_TRUE(binder.getSlots().empty());
    // This binder has no instance, so both bind() and update() must do nothing.
    ParamBinder idle;
    idle.bind(w, 0);
    EXPECT_TRUE(idle.getSlots().empty());
    idle.update();
    binder.bind(w, 0);
    binder.bind(w, 0);
    EXPECT_EQ(binder.getSlots().size(), 2u) << "binding twice makes two slots";
    // One call removes both slots of the widget. A slot left behind would go on driving it.
    binder.unbind(w);
    EXPECT_TRUE(binder.getSlots().empty());
}

// Checks the make-up and order of the menu: the editor's items, a separator with empty text, then
// the binder's own. The separator appears only when there are items on both sides of it.
TEST_F(ParamBinderTest, ContextMenuItems) {
    struct Case {
        const char* name;
        bool withEditor;
        uint32_t editorItems;
        // The count the editor claims to have filled in. With 0 here the count is simply
        // editorItems, as the case with two editor items shows.
        uint32_t reported;
        bool learnItems;
        // The controller assigned to the parameter, or -1 for none. "Forget MIDI CC" is offered
        // only when there is one.
        int cc;
        bool learning;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"binder's own", false, 0, 0, true, -1, false, {"Set to Default", "Learn MIDI CC"}},
        {"editor first", true, 2, 0, true, -1, false,
         {"Editor 1", "Editor 2", "", "Set to Default", "Learn MIDI CC"}},
        {"learned controller", true, 0, 0, true, 74, false, {"Set to Default", "Learn MIDI CC", "Forget MIDI CC 74"}},
        {"learning ticks", false, 0, 0, true, -1, true, {"Set to Default", "Learn MIDI CC"}},
        {"learn items off", true, 1, 0, false, 74, false, {"Editor 1"}},
        {"off without editor", false, 0, 0, false, -1, false, {}},
    };
    const unsigned index = indexOf("filter-depth");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor.ownItems = c.editorItems;
        editor.reportedItems = c.reported;
        binder.setEditor(c.withEditor ? &editor : nullptr);
        // Also governs "Set to Default", not just the learning entries: when off, one editor item
        // makes a menu of one, without a separator.
        binder.learnItems = c.learnItems;
        instance.setCcForParam(index, c.cc);
        // One value for the whole instance: the index of the parameter being learned, or -1 when
        // learning is off.
        instance.ccLearnParam.store(c.learning ? int32_t(index) : -1);
        ParamMenuItem items[ParamMenuRequest::kMaxItems];
        const uint32_t n = binder.paramMenuItems(index, items);
        // Has to stop the case on a mismatch, since the loop below uses n to index the expected
        // texts.
        ASSERT_EQ(n, c.texts.size());
        for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(std::string(items[i].text), c.texts[i]) << i;
        for (uint32_t i = 0; i < n; ++i) {
            const std::string text = items[i].text;
            if (text.empty()) {
                EXPECT_EQ(items[i].flags, uint32_t(ParamMenuItem::Separator));
            }
            if (text == "Set to Default") {
                EXPECT_EQ(items[i].id, ParamBinder::kSetToDefault);
            }
            if (text == "Learn MIDI CC") {
                EXPECT_EQ(items[i].id, ParamBinder::kLearnMidiCc);
                EXPECT_EQ(items[i].flags, c.learning ? uint32_t(ParamMenuItem::Checked) : 0u);
            }
            if (text.rfind("Forget", 0) == 0) {
                EXPECT_EQ(items[i].id, ParamBinder::kForgetMidiCc);
            }
        }
    }
    // The null array is never to be written: the index must be refused before any item is filled
    // in.
    EXPECT_EQ(binder.paramMenuItems(instance.numParams(), nullptr), 0u) << "no menu past the last parameter";
}

TEST_F(ParamBinderTest, AnEditorAnsweringTooManyItemsIsCutSoTheMenuFits) {
    binder.setEditor(&editor);
    editor.ownItems = 28;
    editor.reportedItems = 40;
    const unsigned index = indexOf("filter-depth");
    // An assigned controller adds the "Forget" entry, so the binder needs its full room: a
    // separator and three items.
    instance.setCcForParam(index, 12);
    ParamMenuItem items[ParamMenuRequest::kMaxItems];
    const uint32_t n = binder.paramMenuItems(index, items);
    // The claimed 40 is cut to 28, and 28 + 1 + 3 = 32 fills the array exactly. The last editor
    // item is then at 27 and the last of the binder's at 31.
    EXPECT_EQ(n, ParamMenuRequest::kMaxItems);
    EXPECT_EQ(std::string(items[27].text), "Editor 28");
    EXPECT_EQ(std::string(items[31].text), "Forget MIDI CC 12");
}

TEST_F(ParamBinderTest, RightClickShowsTheOwnMenuAndSetToDefaultIsOneGesture) {
    auto* knob = place(new ParamKnob(), {100, 100, 40, 40});
    const unsigned depth = indexOf("filter-depth");
    binder.bind(knob, depth);
    // Moves the value off its default, so that the menu choice has something to change.
    knob->setValueDouble(0.75);
    ASSERT_EQ(stored(depth), 0.75f);
    edits();
    rightClick({120, 120});
    zr::ZRMenuWindow* menu = menuFor(panel);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(binder.ownMenuParam(), depth);
    // Without an editor or an assigned controller the menu is just "Set to Default" and "Learn
    // MIDI CC", so row 0 below is the default.
    ASSERT_EQ(menu->getNumItems(), 2);
    edits(); // the right button's own press and release
    chooseRow(menu, 0);
    const float defaultValue = instance.params.def(depth).defaultValue;
    EXPECT_EQ(stored(depth), defaultValue);
    char value[32];
    std::snprintf(value, sizeof(value), "=%g", double(defaultValue));
    EXPECT_EQ(edits(), (std::vector<std::string>{"b" + r(depth), "v" + r(depth) + value, "e" + r(depth)}));
    binder.update();
    EXPECT_EQ(knob->getValueDouble(), double(defaultValue)) << "the knob follows at the next frame";
}

TEST_F(ParamBinderTest, TheOwnMenuCarriesTheRequestsMarks) {
    ParamMenuRequest request;
    request.paramIndex = 5;
    request.itemCount = 3;
    std::snprintf(request.items[0].text, sizeof(request.items[0].text), "Ticked");
    request.items[0].id = 41;
    request.items[0].flags = ParamMenuItem::Checked;
    request.items[1].flags = ParamMenuItem::Separator;
    std::snprintf(request.items[2].text, sizeof(request.items[2].text), "Greyed");
    request.items[2].id = 42;
    request.items[2].flags = ParamMenuItem::Disabled;
    binder.showOwnParamMenu(request, {30, 40});
    zr::ZRMenuWindow* menu = menuFor(panel);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getID(), zr::makeZRID(ParamBinder::kMenuWidgetId));
    EXPECT_EQ(binder.ownMenuParam(), 5u);
    zr::MenuItemSource& items = binder.ownMenuItems();
    const zr::ItemIndex root = items.getRootIndex();
    ASSERT_EQ(items.getNumChildren(root), 3);
    // Flags are checked by two masks: every bit in set must be on and every bit in clear must be
    // off. Other bits are left unchecked.
    struct Row {
        uint32_t id;
        uint32_t set;
        uint32_t clear;
    };
    const Row rows[] = {
        {41, zr::ItemFlagBits::Checked | zr::ItemFlagBits::Checkable, zr::ItemFlagBits::Disabled},
        {0, zr::ItemFlagBits::Separator, zr::ItemFlagBits::Checked},
        {42, zr::ItemFlagBits::Disabled, zr::ItemFlagBits::Checked},
    };
    for (int i = 0; i < 3; ++i) {
        const zr::ItemIndex index = items.getIndexChild(i, root);
        const uint32_t flags = items.getFlags(index);
        EXPECT_EQ(flags & rows[i].set, rows[i].set) << i;
        EXPECT_EQ(flags & rows[i].clear, 0u) << i;
        // The separator has no id of its own, so 0 means there is nothing to compare.
        if (rows[i].id != 0) {
            EXPECT_EQ(items.getID(index), rows[i].id) << i;
        }
    }
    menu->close();
    // Lets time pass after the close, so that the old menu is not found below and taken for one
    // opened by the empty request.
    advance(1.0);
    ParamMenuRequest empty;
    binder.showOwnParamMenu(empty, {30, 40});
    EXPECT_EQ(menuFor(panel), nullptr) << "a request without items opens nothing";
}

TEST_F(ParamBinderTest, LearnTogglesAndForgetClears) {
    const unsigned a = indexOf("tune-1"), b = indexOf("tune-2");
    binder.chooseParamMenuItem(a, ParamBinder::kLearnMidiCc);
    EXPECT_EQ(instance.ccLearnParam.load(), int32_t(a));
    // There is no need to switch off learning for the first parameter: the new index replaces the
    // old one.
    binder.chooseParamMenuItem(b, ParamBinder::kLearnMidiCc);
    EXPECT_EQ(instance.ccLearnParam.load(), int32_t(b)) << "learning moves to the other parameter";
    binder.chooseParamMenuItem(b, ParamBinder::kLearnMidiCc);
    EXPECT_EQ(instance.ccLearnParam.load(), -1) << "the second choice turns learning off";
    instance.setCcForParam(a, 74);
    binder.chooseParamMenuItem(a, ParamBinder::kForgetMidiCc);
    EXPECT_EQ(instance.ccForParam(a), -1);
    // Learning is off at this point, so an unchecked index would show up in ccLearnParam as
    // numParams() instead of -1.
    binder.chooseParamMenuItem(instance.numParams(), ParamBinder::kLearnMidiCc);
    EXPECT_EQ(instance.ccLearnParam.load(), -1) << "an index past the table is ignored";
}

TEST_F(ParamBinderTest, EditorItemsComeBackToTheEditor) {
    binder.setEditor(&editor);
    // 7 is not one of the binder's own ids, so the choice is passed on. The editor's record keeps
    // the id in its value field, hence the 7.0f below.
    binder.chooseParamMenuItem(3, 7);
    ASSERT_EQ(editor.chosen.size(), 1u);
    EXPECT_EQ(editor.chosen[0].index, 3u);
    EXPECT_EQ(editor.chosen[0].value, 7.0f);
    EXPECT_TRUE(edits().empty());
}

TEST_F(ParamBinderTest, HostMenusAreRequestedAndDeclinedOnesShownByTheBinder) {
    auto* knob = place(new ParamKnob(), {100, 100, 40, 40});
    const unsigned depth = indexOf("filter-depth");
    binder.bind(knob, depth);
    // With a host menu available, a right click posts a request to the instance instead of opening
    // the binder's menu.
    instance.hostMenuAvailable.store(1);
    rightClick({110, 130});
    EXPECT_EQ(menuFor(panel), nullptr) << "the host shows it";
    ParamMenuRequest request;
    ASSERT_TRUE(instance.takeHostParamMenuRequest(request));
    EXPECT_EQ(request.paramIndex, depth);
    EXPECT_EQ(request.itemCount, 2u);
    EXPECT_EQ(request.x, 110.0f);
    EXPECT_EQ(request.y, 130.0f);

    // Declining only hands the request back through the instance. The binder finds it at its next
    // update(), which opens the menu.
    instance.declineHostParamMenu(request);
    binder.update();
    EXPECT_NE(menuFor(panel), nullptr) << "a declined request opens the binder's own menu";

    knob->setValueDouble(0.5);
    edits();
    // The host's answer is posted, not carried out on the spot. update() applies it as a full
    // gesture, which gives the three entries counted below.
    instance.postParamMenuChoice(depth, ParamBinder::kSetToDefault);
    binder.update();
    EXPECT_EQ(stored(depth), instance.params.def(depth).defaultValue);
    EXPECT_EQ(edits().size(), 3u);
}

TEST_F(ParamBinderTest, ShutdownEndsOpenGesturesAndLetsWidgetsGo) {
    auto* knob = place(new ParamKnob(), {100, 100, 40, 40});
    knob->setDragTooltip(false);
    binder.bind(knob, indexOf("filter-range"));
    press({120, 120});
    ASSERT_EQ(instance.openUiGestures, 1);
    // Called in the middle of a drag: the open gesture has to be ended while the instance is still
    // attached, since afterwards there is nothing to send the end to.
    binder.shutdown();
    EXPECT_EQ(instance.openUiGestures, 0);
    EXPECT_TRUE(binder.getSlots().empty());
    EXPECT_EQ(binder.getInstance(), nullptr);
    release({120, 120});
    // Drops the begin and end of the interrupted drag, so that the check below sees only what the
    // next edit would send.
    edits();
    knob->setValueDouble(0.9);
    EXPECT_TRUE(edits().empty()) << "the knob no longer edits";
    EXPECT_EQ(knob->toNormalized(0.5), 0.5) << "nor maps through the gone slot";
}

} // namespace
} // namespace zra::test
