/*
 * Feeds mouse, wheel and touch input through the io() entry points to widgets that record what
 * they receive, then compares the shared log with the expected order. An entry point called from a
 * test puts a record in a buffer, and frame() delivers what has gathered there. Tests that need
 * each event handled by itself run a frame after it, while others queue several and look at the
 * buffer or the combined result first. Hover, capture, button and touch state carry over from one
 * event to the next, so loops within a test have to bring the pointer back to rest and move the
 * clock on between rounds.
 */
#include "input_fixture.h"

using namespace zr;
using zr::test::Log;
using V2 = qk::Vec2T<int>;

namespace {

// One step of a pointer script: press, release, move, wheel, cancel the
// capture, delete a widget, let the pointer leave, or wait.
struct Step {
    enum Op { Down, Up, Move, Wheel, Cancel, RightDown, RightUp, Leave } op;
    // Cancel and Leave carry no position, so their rows leave this at its default.
    V2 at{};
};

// One row of the table: the name labels failures, and expected is the complete log of the steps,
// so an extra event fails the row just as a missing one does.
struct Sequence {
    const char* name;
    std::vector<Step> steps;
    Log expected;
};

class PointerInputTest : public zr::test::InputFixture {
protected:
    // Rectangles are x, y, width, height: A covers x 10 to 109 and B x 200 to 299, both y 10 to
    // 59. The points used by the tests rely on these edges.
    void SetUp() override {
        InputFixture::SetUp();
        a = add("A", {10, 10, 100, 50});
        b = add("B", {200, 10, 100, 50});
    }
    // Runs a frame after each step, so an event is delivered before the next is queued and
    // neighbouring moves or wheel steps can't merge in the buffer.
    void run(const std::vector<Step>& steps) {
        for (const Step& s : steps) {
            switch (s.op) {
            case Step::Down: io().invokeMouseButton(vp, s.at, MouseButton::Left, true, 0); break;
            case Step::Up: io().invokeMouseButton(vp, s.at, MouseButton::Left, false, 0); break;
            case Step::RightDown: io().invokeMouseButton(vp, s.at, MouseButton::Right, true, 0); break;
            case Step::RightUp: io().invokeMouseButton(vp, s.at, MouseButton::Right, false, 0); break;
            case Step::Move: io().invokeMouseMove(vp, s.at, 0); break;
            case Step::Wheel: io().invokeMouseWheel(vp, s.at, {0, 1}, 0); break;
            case Step::Cancel: io().invokeMouseCancel(vp); break;
            case Step::Leave: io().invokeMouseLeave(vp); break;
            }
            frame();
        }
    }
    // Both are set afresh for each test. A test that deletes one sets its pointer to null as well.
    zr::test::RecWidget* a = nullptr;
    zr::test::RecWidget* b = nullptr;
};

} // namespace

TEST_F(PointerInputTest, EventSequencesReachWidgetsInOrder) {
    const V2 inA{50, 30}, inB{250, 30};
    // The two release rows test the edge of the click area. A ends at x = 10 + 100 = 110, so 109
    // is its last column, 110 lies one unit outside and still clicks, and 111 does not. In the
    // drag row hover and capture part: hover passes to B, while the move and the release still go
    // to A, which took the press.
    const Sequence table[] = {
        {"click", {{Step::Down, inA}, {Step::Up, inA}}, {"A:Hover+", "A:MouseDown", "A:MouseUp", "A:Click"}},
        {"drag across widgets keeps the capture and makes no click",
         {{Step::Down, inA}, {Step::Move, inB}, {Step::Up, inB}},
         {"A:Hover+", "A:MouseDown", "A:Hover-", "B:Hover+", "A:MouseMove", "A:MouseUp"}},
        {"release one unit outside still clicks",
         {{Step::Down, {109, 30}}, {Step::Up, {110, 30}}},
         {"A:Hover+", "A:MouseDown", "A:MouseUp", "A:Click"}},
        {"release two units outside does not",
         {{Step::Down, {109, 30}}, {Step::Up, {111, 30}}},
         {"A:Hover+", "A:MouseDown", "A:MouseUp"}},
        {"capture lost mid drag", {{Step::Down, inA}, {Step::Move, {60, 30}}, {Step::Cancel}, {Step::Up, inA}},
         {"A:Hover+", "A:MouseDown", "A:MouseMove"}},
        {"right click opens the context menu",
         {{Step::RightDown, inA}, {Step::RightUp, inA}},
         {"A:Hover+", "A:MouseDown", "A:MouseUp", "A:MouseMove", "A:ContextMenu"}},
        {"right press moved away sends no context menu",
         {{Step::RightDown, inA}, {Step::RightUp, {90, 30}}},
         {"A:Hover+", "A:MouseDown", "A:MouseUp", "A:MouseMove"}},
        {"hover follows moves, leave clears it",
         {{Step::Move, inA}, {Step::Move, inB}, {Step::Leave}},
         {"A:Hover+", "A:MouseMove", "A:Hover-", "B:Hover+", "B:MouseMove", "B:Hover-"}},
        {"wheel without a scroller reaches the widget under the pointer",
         {{Step::Wheel, inB}},
         {"B:Hover+", "B:Wheel"}},
    };
    for (const Sequence& s : table) {
        SCOPED_TRACE(s.name);
        // Clearing here also discards the Hover- that the Leave step after the previous row may
        // have logged.
        log.clear();
        run(s.steps);
        EXPECT_EQ(log, s.expected);
        // However a sequence ends, by release, cancel or leave, no widget may keep the capture.
        EXPECT_EQ(ZRWidget::getCapturedWidget(), nullptr);
        // Start the next sequence from a clean pointer.
        run({{Step::Leave}});
        // Ten seconds keep the next row's press from counting as the second click of this one, as
        // rows press at the same point.
        backend.time += 10.0;
    }
}

TEST_F(PointerInputTest, WheelIsTakenByTheScrollerAboveTheWidget) {
    auto* area = add("S", {10, 100, 200, 100});
    // S reports wheel events as handled and nothing else, so a wheel event that C leaves unhandled
    // stops at S.
    area->handles = {EventType::Wheel};
    // Child rectangles are relative to the parent: C starts at (10 + 10, 100 + 10) = (20, 110), so
    // the wheel point (30, 120) lies inside it.
    add("C", {10, 10, 50, 20}, area);
    // The second wheel event at the same point brings no new Hover+, which shows that hover is
    // reported on a change and not per event.
    run({{Step::Wheel, {30, 120}}, {Step::Wheel, {30, 120}}});
    // Unhandled events, hover changes included, climb to the parent.
    EXPECT_EQ(log, (Log{"C:Hover+", "S:Hover+", "C:Wheel", "S:Wheel", "C:Wheel", "S:Wheel"}));
    // Wheel hover shows no hover styling until the mouse moves.
    EXPECT_TRUE(input->pointer.hoverPending);
    // One unit of movement is enough to end the pending state, although the pointer stays over C.
    run({{Step::Move, {31, 120}}});
    EXPECT_FALSE(input->pointer.hoverPending);
}

TEST_F(PointerInputTest, AWidgetDeletedWhileCapturedOrHoveredEndsTheSequenceSafely) {
    a->onEventHook = [this](const WidgetEvent& e) {
        if (e.type == EventType::MouseMove) delete a, a = nullptr;
    };
    // The press gives A the capture, so the move reaches A's hook, which deletes the widget in the
    // middle of delivery.
    run({{Step::Down, {50, 30}}, {Step::Move, {60, 30}}});
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(ZRWidget::getCapturedWidget(), nullptr);
    EXPECT_EQ(ZRWidget::getHoveredWidget(), nullptr);
    // The release finds no captured widget and logs nothing. The move then gives B an ordinary
    // Hover+ and MouseMove, so the pointer state still works after the deletion.
    run({{Step::Up, {60, 30}}, {Step::Move, {250, 30}}});
    delete b;
    b = nullptr;
    EXPECT_EQ(ZRWidget::getHoveredWidget(), nullptr);
    // Neither widget exists any more, so these three steps must add nothing to the log compared
    // below.
    run({{Step::Move, {260, 30}}, {Step::Down, {260, 30}}, {Step::Up, {260, 30}}});
    EXPECT_EQ(log, (Log{"A:Hover+", "A:MouseDown", "A:MouseMove", "B:Hover+", "B:MouseMove"}));
}

TEST_F(PointerInputTest, DoubleClicksCountByTimeAndDistance) {
    // Time between the clicks in seconds, horizontal shift of the second press, and the count
    // expected for it. The rows bracket the limits: 0.39 s and 6 units still make a double click,
    // while 0.5 s or 7 units start again at one.
    struct Case {
        double gap;
        int dx;
        int second;
    } const cases[] = {{0.3, 4, 2}, {0.5, 0, 1}, {0.3, 7, 1}, {0.39, 6, 2}};
    for (const Case& c : cases) {
        // Separates the cases, so that the first click of each counts as a single one.
        backend.time += 10.0;
        click({50, 30});
        EXPECT_EQ(a->last.type, EventType::Click);
        backend.time += c.gap;
        io().invokeMouseButton(vp, {50 + c.dx, 30}, MouseButton::Left, true, 0);
        frame();
        // Read between press and release, so the count is the one the second press delivered.
        EXPECT_EQ(a->last.count, c.second) << "gap " << c.gap << " dx " << c.dx;
        // Ends the press, so the next case starts with the button up.
        io().invokeMouseButton(vp, {50 + c.dx, 30}, MouseButton::Left, false, 0);
        frame();
    }
}

TEST_F(PointerInputTest, LongTouchPressTurnsIntoLongClickOrContextMenu) {
    // The same press is made twice, with A handling the long click and then refusing it.
    for (bool handleLongClick : {true, false}) {
        SCOPED_TRACE(handleLongClick);
        log.clear();
        a->handles = handleLongClick ? std::set<EventType>{EventType::LongClick} : std::set<EventType>{};
        io().invokeTouchDown(vp, {50, 30}, 7, 0);
        frame();
        // The two advances bracket the delay: nothing has fired after 0.79 s, and the long click
        // has come by 0.79 + 0.02 = 0.81 s.
        advance(0.79);
        EXPECT_EQ(std::count(log.begin(), log.end(), "A:LongClick"), 0);
        advance(0.02);
        io().invokeTouchUp(vp, {50, 30}, 7, 0);
        frame();
        // Compares just what follows the touch down. The events before it differ between the
        // rounds, since Hover+ comes only when the pointer was not already over A.
        const Log tail(std::find(log.begin(), log.end(), "A:TouchDown") + 1, log.end());
        // A handled long click cancels the click; an unhandled one does not.
        if (handleLongClick)
            EXPECT_EQ(tail, (Log{"A:LongClick", "A:TouchUp", "A:MouseUp"}));
        else
            EXPECT_EQ(tail, (Log{"A:LongClick", "A:ContextMenu", "A:TouchUp", "A:MouseUp", "A:Click"}));
    }
    // A mouse press never arms the timer.
    log.clear();
    io().invokeMouseButton(vp, {50, 30}, MouseButton::Left, true, 0);
    frame();
    // Far beyond the 0.81 s that is enough for a touch.
    advance(2.0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "A:LongClick"), 0);
}

TEST_F(PointerInputTest, TouchTapDrivesThePointerAndCancelReleasesTheCapture) {
    // Down and up are queued together and handled in one frame, which must still give the full
    // sequence. The touch also acts as the mouse: its MouseDown comes before TouchDown, and its
    // MouseUp after TouchUp.
    io().invokeTouchDown(vp, {50, 30}, 1, 0);
    io().invokeTouchUp(vp, {50, 30}, 1, 0);
    frame();
    EXPECT_EQ(log, (Log{"A:Hover+", "A:MouseDown", "A:TouchDown", "A:TouchUp", "A:MouseUp", "A:Click"}));

    log.clear();
    // A new native id at the same place. A is still hovered from the tap, so no second Hover+ is
    // expected.
    io().invokeTouchDown(vp, {50, 30}, 2, 0);
    frame();
    EXPECT_EQ(ZRWidget::getCapturedWidget(), a);
    io().invokeTouchCancel(vp, 2);
    // The touch was cancelled just before, so this release has no touch to end: the log stops at
    // TouchCancel, with no MouseUp or Click.
    io().invokeTouchUp(vp, {50, 30}, 2, 0);
    frame();
    EXPECT_EQ(ZRWidget::getCapturedWidget(), nullptr);
    EXPECT_EQ(log, (Log{"A:MouseDown", "A:TouchDown", "A:TouchCancel"}));
    EXPECT_FALSE(a->last.touch);
    EXPECT_EQ(input->touches.getCount(), 0);
}

TEST_F(PointerInputTest, ASecondFingerClicksThroughTheTouchPathOnly) {
    bool extra = false;
    b->onEventHook = [&](const WidgetEvent& e) {
        // Asked while the event is being delivered, and kept for the check after the frame.
        if (e.type == EventType::TouchDown) extra = ZRWidget::isExtraTouchEvent(e);
    };
    io().invokeTouchDown(vp, {50, 30}, 1, 0);
    // The first finger is still down on A and drives the pointer, so B gets touch events and a
    // click but no hover or mouse events.
    io().invokeTouchDown(vp, {250, 30}, 2, 0);
    io().invokeTouchUp(vp, {250, 30}, 2, 0);
    frame();
    // Keeps B's entries alone, as the first finger's events for A are in the same log.
    Log bLog;
    for (const auto& e : log)
        if (e[0] == 'B') bLog.push_back(e);
    EXPECT_EQ(bLog, (Log{"B:TouchDown", "B:TouchUp", "B:Click"}));
    EXPECT_TRUE(extra);
    EXPECT_FALSE(ZRWidget::isExtraTouchEvent(a->last));
    io().invokeTouchUp(vp, {50, 30}, 1, 0);
    frame();
}

TEST_F(PointerInputTest, TouchIdsAreLimitedToSixteenAndReused) {
    // Works on the touch table directly, without events. Native ids 100 to 115 fill slots 0 to 15
    // in order, and the next request gets kNone.
    TouchState& t = input->touches;
    for (uint64_t i = 0; i < 16; ++i)
        EXPECT_EQ(t.allocTouchInfo(100 + i, a), uint16_t(i));
    EXPECT_EQ(t.allocTouchInfo(200, a), TouchState::kNone);
    // Slot 3 held native id 103 for A. Native id 201 takes it over for B, which leaves A with 15
    // touches.
    t.freeTouchID(3);
    EXPECT_EQ(t.allocTouchInfo(201, b), 3);
    EXPECT_EQ(t.getTouchCountForWidget(a), 15);
    // Deleting a widget must free its touches: 16 in use minus A's 15 leaves the one of B, still
    // in slot 3.
    delete a;
    a = nullptr;
    EXPECT_EQ(t.getCount(), 1);
    EXPECT_EQ(t.getTouchIdFromNative(201), 3);
}

TEST_F(PointerInputTest, BurstsMergeInTheBufferAndButtonsSplitThem) {
    // A press an earlier case left held would keep the first move apart.
    io().invokeMouseButton(vp, {0, 0}, MouseButton::Left, false, 0);
    frame();
    // The modifiers alternate between 0 and 1, yet all twenty moves become one record holding the
    // last values: position 19 and modifiers 19 & 1 = 1.
    for (int i = 0; i < 20; ++i)
        io().invokeMouseMove(vp, {i, 5}, ModifierKeys(i & 1));
    ASSERT_EQ(io().bufferedEvents().size(), 1u);
    EXPECT_EQ(io().bufferedEvents()[0].position, (V2{19, 5}));
    EXPECT_EQ(io().bufferedEvents()[0].modifiers, 1u);
    io().invokeMouseButton(vp, {1, 1}, MouseButton::Left, true, 0);
    io().invokeMouseMove(vp, {2, 2}, 0);
    // The merged move, the press and the move after it. The press keeps the two moves apart, so
    // their order around it is preserved.
    EXPECT_EQ(io().bufferedEvents().size(), 3u);
    // The first move after a press keeps its record, which a drag may
    // treat apart; the moves after it merge again, in this frame or the next.
    io().invokeMouseMove(vp, {3, 3}, 0);
    // Merges into the record of (3, 3), which had to start a new one because (2, 2) is the first
    // move after the press.
    io().invokeMouseMove(vp, {4, 4}, 0);
    ASSERT_EQ(io().bufferedEvents().size(), 4u);
    EXPECT_EQ(io().bufferedEvents()[2].position, (V2{2, 2}));
    EXPECT_EQ(io().bufferedEvents()[3].position, (V2{4, 4}));
    frame();
    // The button ends this frame held, so the rule for the first move must carry over into the
    // next buffer: (5, 5) stays alone, and (6, 5) merges into (7, 5).
    io().invokeMouseButton(vp, {1, 1}, MouseButton::Left, false, 0);
    io().invokeMouseButton(vp, {1, 1}, MouseButton::Left, true, 0);
    frame();
    for (int i = 0; i < 3; ++i)
        io().invokeMouseMove(vp, {5 + i, 5}, 0);
    ASSERT_EQ(io().bufferedEvents().size(), 2u) << "a press in the frame before";
    EXPECT_EQ(io().bufferedEvents()[0].position, (V2{5, 5}));
    EXPECT_EQ(io().bufferedEvents()[1].position, (V2{7, 5}));
    io().invokeMouseButton(vp, {1, 1}, MouseButton::Left, false, 0);
    frame();

    // Wheel records add up instead of keeping the last value: three steps of 1 give 3.
    for (int i = 0; i < 3; ++i)
        io().invokeMouseWheel(vp, {5, 5}, {0, 1}, 0);
    ASSERT_EQ(io().bufferedEvents().size(), 1u);
    EXPECT_EQ(io().bufferedEvents()[0].delta.y, 3.0f);
    frame();

    // Touch moves collapse per touch at the end of the buffer.
    io().invokeTouchDown(vp, {1, 1}, 1, 0);
    io().invokeTouchMove(vp, {2, 2}, 1, 0);
    io().invokeTouchMove(vp, {3, 3}, 2, 0);
    // Joins the earlier move of touch 1, although touch 2's record lies between them. That leaves
    // the down and one move per touch.
    io().invokeTouchMove(vp, {4, 4}, 1, 0);
    const auto& ev = io().bufferedEvents();
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[1].touchId, 1u);
    EXPECT_EQ(ev[1].position, (V2{4, 4}));
    EXPECT_EQ(ev[2].touchId, 2u);
    io().invokeTouchCancel(vp);
    frame();
}

TEST_F(PointerInputTest, EventsForAViewportClosedBeforeTheFrameAreDropped) {
    Viewport* popup = mgr->alloc();
    popup->root->setRect(0, 0, 100, 100);
    auto* w = new zr::test::RecWidget("P", &log, {0, 0, 100, 100});
    popup->root->getContentRoot()->setRect(0, 0, 100, 100);
    popup->root->getContentRoot()->addChildRelative(w, WidgetZRel::Before, nullptr);
    // Queued for the main viewport before the popup's events, to show that closing the popup
    // removes its two records and leaves this one.
    io().invokeMouseMove(vp, {50, 30}, 0);
    io().invokeMouseButton(popup, {10, 10}, MouseButton::Left, true, 0);
    io().invokeMouseButton(popup, {10, 10}, MouseButton::Left, false, 0);
    mgr->destroyViewport(popup);
    EXPECT_EQ(io().bufferedEvents().size(), 1u);
    frame();
    EXPECT_EQ(log, (Log{"A:Hover+", "A:MouseMove"}));

    // A stale record that survived the drop is still refused at execution.
    InputEvent stale;
    stale.kind = InputEvent::MouseButtonKind;
    stale.viewport = popup;
    stale.down = true;
    stale.button = 1;
    // Bypasses the buffer. The count of two below is unchanged from the check above, so the press
    // reached no widget.
    io().executeInputEvent(stale);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(PointerInputTest, EntryPointsCalledFromAHandlerActAtOnce) {
    a->onEventHook = [this](const WidgetEvent& e) {
        // The hook answers MouseDown alone, so the move it sends does not set it off again.
        if (e.type == EventType::MouseDown) io().invokeMouseMove(vp, {250, 30}, 0);
    };
    io().invokeMouseButton(vp, {50, 30}, MouseButton::Left, true, 0);
    frame();
    // Everything happens within one frame. A holds the capture from the press, so it gets the
    // MouseMove while the hover passes to B.
    EXPECT_EQ(log, (Log{"A:Hover+", "A:MouseDown", "A:Hover-", "B:Hover+", "A:MouseMove"}));
    EXPECT_TRUE(io().bufferedEvents().empty());
    // Acting at once is limited to calls made during delivery; buffering is on again after the
    // frame.
    EXPECT_TRUE(io().isInputBufferingEnabled());
}
