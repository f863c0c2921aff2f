/*
 * Runs drags by calling the drag handler directly with root positions and checks which widgets
 * hear about them, what effect results and when the handler goes away. Starting a drag adds a
 * handler to the root and gives it the pointer capture; moves then send enter, over and leave to
 * the target under the pointer, and a drop, Escape or an abandoned drag ends it. Two logging
 * targets and a source stand side by side, so the x coordinate alone picks the widget. Files
 * dragged out to the platform take another path, through a fake backend.
 */
#include "support/fake_backend.h"
#include "zr/dragdrop/drag_drop.h"
#include "zr/input/input_state.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_fixture.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace zr {
namespace {

// A drop target that logs the drag events it gets and accepts a set effect.
class DropTarget : public ZRWidget {
    ZR_TYPED_OBJECT(DropTarget, ZRWidget)

public:
    // The log is held by reference and shared by the targets, so it shows the order of events
    // across widgets and must outlive them.
    DropTarget(std::string widgetName, std::vector<std::string>& sharedLog)
        : name(std::move(widgetName)), log(sharedLog) {}
    bool onEvent(const WidgetEvent& event) override {
        DragDrop* drag = DragDrop::fromEvent(event);
        // Events that carry no drag are left unhandled and unlogged.
        if (drag == nullptr) return false;
        static const char* const kNames[] = {"enter", "over", "leave", "drop"};
        // Indexes by distance from DragEnter, which needs the four drag event types to be
        // consecutive in the order of the names: DragDrop is 3 further on and gives "drop".
        log.push_back(name + "." + kNames[uint32_t(event.type) - uint32_t(EventType::DragEnter)]);
        // The effect is accepted on entering only, so a test must set accept before the pointer
        // reaches the target.
        if (event.type == EventType::DragEnter) drag->setAcceptedDropEffect(accept);
        if (event.type == EventType::DragDrop) dropEffect = drag->getDropEffect();
        return true;
    }
    std::string name;
    std::vector<std::string>& log;
    uint32_t accept = DropNone;
    // 99 is a marker for "no drop received"; the tests expect no such effect.
    uint32_t dropEffect = 99;
};

// A drag image that records the effect it is told.
class EffectImage : public ZRWidget {
    ZR_TYPED_OBJECT(EffectImage, ZRWidget)

public:
    bool onEvent(const WidgetEvent& event) override {
        if (event.type != EventType::Custom) return false;
        // The effect arrives as an id packed into the value of a custom event.
        lastId = ZRID(uint32_t(event.value));
        return true;
    }
    ZRID lastId;
};

// A platform that records the files dragged out to it.
class FileDragBackend : public test::FakeBackend {
public:
    // Paths are recorded before the answer is given, so a refused drag leaves its files in the
    // list as well.
    bool appStartFileDrag(std::span<const qk::ImmutableString> paths) override {
        for (const qk::ImmutableString& p : paths) recorded.emplace_back(p.view());
        return accept;
    }
    std::vector<std::string> recorded;
    bool accept = true;
};

// Lays out a at x 0 to 100, b at 100 to 200 and the source at 200 to 300, all 100 high.
class DragDropTest : public test::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        root.setRect(0, 0, 300, 100);
        a = new DropTarget("a", log);
        b = new DropTarget("b", log);
        source = new ZRWidget();
        a->setRect(0, 0, 100, 100);
        b->setRect(100, 0, 100, 100);
        source->setRect(200, 0, 100, 100);
        for (ZRWidget* w : {static_cast<ZRWidget*>(a), static_cast<ZRWidget*>(b), source})
            root.addChildRelative(w, WidgetZRel::After, root.getLastChild());
        // A drag counts as abandoned when no button is down, so the button is held for the whole
        // test.
        InputState::current()->mouse.buttonsDown = 1;
    }
    void TearDown() override {
        InputState::current()->mouse.buttonsDown = 0;
        root.deleteAllChildren();
        // Clears widgets still waiting for deletion before the base fixture is torn down.
        state->deletePendingWidgets();
        WidgetFixture::TearDown();
    }
    // A dying handler fades out and is then deleted.
    void finishFadeOut() {
        // Moves the render time on by 0.9 seconds in three steps, updating the animations at each.
        // The faded widget is only queued by then; the call after the loop deletes it.
        for (int i = 0; i < 3; ++i) {
            context->renderTime += 0.3;
            AnimationManager::current().update();
        }
        WidgetAnimationManager::current()->deletePendingWidgets();
    }
    // The offset of 5, 5 is added to the pointer position to place the handler.
    ZRDragHandlerWidget* start(TypedObject* object, ZRWidget* image = nullptr) {
        return DragDrop::startDragDrop(source, object, image, {5, 5});
    }

    std::vector<std::string> log;
    ZRWidget root;
    DropTarget* a = nullptr;
    DropTarget* b = nullptr;
    ZRWidget* source = nullptr;
};

TEST_F(DragDropTest, TargetsFollowThePointerAndTheDropGoesToTheLast) {
    ZRDragHandlerWidget* h = start(new DragString(qk::ImmutableString("text")));
    ASSERT_NE(h, nullptr);
    // Becomes null when the handler is deleted, so the test can ask about it after the fade
    // without touching freed memory.
    WidgetSafePtrT<ZRWidget> alive(h);
    EXPECT_EQ(h->getParent(), &root);
    EXPECT_EQ(h->getRect().w, 1); // no image: 1 x 1
    EXPECT_EQ(state->captured, h);
    b->accept = DropCopy;

    // The first move onto a target sends enter alone and the second sends over. Going to x 150
    // sends leave to a and enter to b, and the drop sends b an over before the drop itself.
    h->invokeDragMove({50, 50});
    h->invokeDragMove({60, 50});
    h->invokeDragMove({150, 50});
    EXPECT_EQ(h->getDragDrop().getAcceptedDropEffect(), DropCopy); // b's, reset on entering
    // The pointer's 150 plus the offset of 5.
    EXPECT_EQ(h->getRect().x, 155);
    h->invokeDrop({160, 50});
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.over", "a.leave", "b.enter", "b.over", "b.drop"}));
    EXPECT_EQ(b->dropEffect, DropCopy); // a target that accepts copy gets copy
    // The drop only starts the fade, so the handler still exists here, marked as dying.
    ASSERT_NE(alive.get(), nullptr);
    EXPECT_TRUE(alive->isDying());
    finishFadeOut();
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(DragDropTest, EscapeLeavesWithoutADrop) {
    ZRDragHandlerWidget* h = start(new DragString(qk::ImmutableString("text")));
    h->invokeDragMove({50, 50});
    WidgetEvent esc(EventType::KeyDown);
    esc.key = Key::Esc;
    // Escape is consumed, and the target that had been entered gets a leave in place of a drop.
    EXPECT_TRUE(h->onEvent(esc));
    EXPECT_EQ(log, (std::vector<std::string>{"a.enter", "a.leave"}));
}

TEST_F(DragDropTest, DeletedTargetIsForgotten) {
    ZRDragHandlerWidget* h = start(new DragString(qk::ImmutableString("text")));
    h->invokeDragMove({150, 50});
    // Taken out of the tree before it is deleted, while the handler still has it as its target.
    root.removeChild(b);
    delete b;
    b = nullptr;
    EXPECT_EQ(h->getTarget(), nullptr);
    h->invokeDrop({250, 50}); // over the source, which takes no drags
    // Neither a leave nor a drop may be sent to the deleted widget, so its enter stays the only
    // entry.
    EXPECT_EQ(log, (std::vector<std::string>{"b.enter"}));
}

TEST_F(DragDropTest, LostCaptureOrButtonEndsTheDragAtTheNextCheck) {
    ZRDragHandlerWidget* h = start(new DragString(qk::ImmutableString("text")));
    WidgetSafePtrT<ZRWidget> alive(h);
    EXPECT_FALSE(h->isAbandoned());
    InputState::current()->mouse.buttonsDown = 0;
    EXPECT_TRUE(h->isAbandoned());
    // Delivers the check by hand instead of waiting for it to fall due. Releasing the button makes
    // the drag abandoned, but the handler starts to die only when this message arrives.
    Message check(makeZRID("drag-abandon-check"), nullptr, 0, nullptr);
    h->onMessageReceived(&check);
    ASSERT_NE(alive.get(), nullptr);
    EXPECT_TRUE(alive->isDying());
    finishFadeOut();
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(DragDropTest, ImageIsToldTheEffect) {
    auto* image = new EffectImage();
    ZRDragHandlerWidget* h = start(new DragString(qk::ImmutableString("text")), image);
    // The image becomes a child of the handler.
    EXPECT_EQ(image->getParent(), h);
    a->accept = DropNone;
    b->accept = DropMove;
    h->invokeDragMove({50, 50});
    // Entering a target that accepts nothing is reported to the image too, as the "none" effect.
    EXPECT_EQ(image->lastId, ZRDragHandlerWidget::kEffectNone);
    h->invokeDragMove({150, 50});
    EXPECT_EQ(image->lastId, ZRDragHandlerWidget::kEffectMove);
    h->invokeDragCancel();
}

TEST_F(DragDropTest, AWidgetStartsADragThroughTheInstalledHook) {
    auto* image = new EffectImage();
    ASSERT_TRUE(source->startDragDrop(new DragString(qk::ImmutableString("text")), image));
    // The widget call returns only a bool, so the handler is looked up as the root's newest child.
    auto* h = typedCast<ZRDragHandlerWidget>(root.getLastChild());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->getDragDrop().getSourceWidget(), source);
    EXPECT_EQ(image->getParent(), h);
    EXPECT_EQ(state->captured, h);
    EXPECT_EQ(h->getRect().x, ZRWidget::getMouseMoveRootPos().x); // no offset
    h->invokeDragCancel();

    // Without the drag library nothing starts and nothing is leaked: the
    // fixture counts the live widgets, ASan the object.
    ZRWidget::setStartDragDropHook(nullptr);
    EXPECT_FALSE(source->startDragDrop(new DragString(qk::ImmutableString("text")), new EffectImage()));
    // The hook is static and outlives this test, so it is put back for the tests that follow.
    DragDrop::installWidgetHook();
}

TEST_F(DragDropTest, FilesDraggedOutOfTheProgramGoToThePlatform) {
    FileDragBackend platform;
    // Backend and feature bits are shared state, and the backend is a local object. Both must be
    // restored before the function returns, or later code would use a dead platform.
    auto* const savedBackend = context->backend;
    const uint32_t savedFeatures = ProcessEnv::ms_processEnv.io.platformFeatures;
    context->backend = &platform;
    ProcessEnv::ms_processEnv.io.platformFeatures = 1u << 6; // outgoing file drags
    // The source holds the pointer as it would in a real drag, which lets the checks below tell a
    // refused start from an accepted one.
    ZRWidget::setCapturedWidget(source, MouseButton::Left, false);
    const qk::ImmutableString paths[] = {qk::ImmutableString("/tmp/a.wav"), qk::ImmutableString("/tmp/b.wav")};

    platform.accept = false;
    EXPECT_FALSE(ZRSystem::startFileDrag(paths, source));
    EXPECT_EQ(state->captured, source); // refused: the source keeps the pointer
    platform.accept = true;
    EXPECT_TRUE(ZRSystem::startFileDrag(paths, source));
    // Two attempts with two paths each: the refused one was passed to the platform as well.
    EXPECT_EQ(platform.recorded, (std::vector<std::string>{"/tmp/a.wav", "/tmp/b.wav", "/tmp/a.wav", "/tmp/b.wav"}));
    EXPECT_EQ(state->captured, nullptr); // the platform runs the drag now
    EXPECT_EQ(context->fileDragSource.get(), source);

    ProcessEnv::ms_processEnv.io.platformFeatures = 0; // a platform without them
    EXPECT_FALSE(ZRSystem::startFileDrag(paths, source));
    // Still four, so without the feature bit the backend is not even asked.
    EXPECT_EQ(platform.recorded.size(), 4u);

    ProcessEnv::ms_processEnv.io.platformFeatures = savedFeatures;
    context->backend = savedBackend;
}

TEST(DragDropRecord, ObjectsAndEffects) {
    // Each record answers only for the kind of object it holds; asking for the other kind gives
    // null.
    DragDrop strings(new DragString(qk::ImmutableString("hello")), nullptr);
    ASSERT_NE(strings.getString(), nullptr);
    EXPECT_EQ(strings.getString()->view(), "hello");
    EXPECT_EQ(strings.getFileList(), nullptr);
    DragDrop files(new DragFileList({qk::ImmutableString("/a"), qk::ImmutableString("/b")}), nullptr);
    ASSERT_NE(files.getFileList(), nullptr);
    EXPECT_EQ(files.getFileList()->size(), 2u);
    EXPECT_EQ(files.getString(), nullptr);

    EXPECT_EQ(DragDrop::modifierKeysToDropEffect(modifier::kSuper), DropCopy);
    EXPECT_EQ(DragDrop::modifierKeysToDropEffect(modifier::kCtrl), DropMove);
    // Pairs of accepted effects and the effect that results with no modifier key set by the test.
    // When both copy and move are accepted, move wins.
    const uint32_t cases[][2] = {{DropNone, DropNone}, {DropMove, DropMove}, {DropCopy, DropCopy},
                                 {DropCopy | DropMove, DropMove}};
    for (const auto& c : cases) {
        files.setAcceptedDropEffect(c[0]);
        EXPECT_EQ(files.getDropEffect(), c[1]) << c[0];
    }
}

} // namespace
} // namespace zr
