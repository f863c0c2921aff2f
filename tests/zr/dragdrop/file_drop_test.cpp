/*
 * Plays the platform's part by invoking the drag callbacks on io() with two fixed paths, then
 * checks both ends of the chain. One end is the drop effect and drag handler that io() holds, the
 * other the events and paths that reach the target widget. The fixture's event hook joins them: it
 * accepts the drag, which turns the reported effect into a copy, and collects the paths at the
 * drop. A drag runs while io().dragHandler is set.
 */
#include "zr/dragdrop/drag_drop.h"
#include "zr/input/input_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Files dragged in from another application, reported through the platform
// entry points, reach the widgets as an in-app drag of a file list.

namespace zr::test {
namespace {

class FileDropTest : public InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        target = add("T", {100, 100, 100, 100});
        target->quietMoves = true;
        target->handles = {EventType::DragEnter, EventType::DragOver, EventType::DragDrop};
        target->onEventHook = [this](const WidgetEvent& e) {
            DragDrop* drag = DragDrop::fromEvent(e);
            // Events that carry no drag leave here, before an effect is set on a null pointer.
            if (drag == nullptr) return;
            drag->setAcceptedDropEffect(DropCopy);
            // Enter and over events pass through this hook too, so only the drop may collect, or
            // one drag could add its paths repeatedly.
            if (e.type == EventType::DragDrop && drag->getFileList() != nullptr)
                for (const auto& path : *drag->getFileList())
                    dropped.push_back(std::string(path.view()));
        };
    }
    std::vector<std::string> dragEvents() const {
        std::vector<std::string> out;
        // Keeps the log's order, so front() and back() of the result are the first and last drag
        // events.
        for (const std::string& entry : log)
            if (entry.find(":Drag") != std::string::npos) out.push_back(entry);
        return out;
    }

    RecWidget* target = nullptr;
    std::vector<std::string> dropped;
    const qk::ImmutableString paths[2] = {qk::ImmutableString("/tmp/kick.wav"), qk::ImmutableString("/tmp/bass.wav")};
};

TEST_F(FileDropTest, EnterOverAndDropReachTheWidgetUnderThePointer) {
    // (10, 10) lies outside the target: the drag starts, but no hook accepts it.
    io().invokeDragEnter(vp, paths, {10, 10}, 0);
    ASSERT_NE(io().dragHandler.get(), nullptr);
    EXPECT_EQ(io().dropEffect, uint32_t(DropNone)) << "nothing accepts outside the target";
    io().invokeDragOver(vp, {150, 150}, 0);
    EXPECT_EQ(io().dropEffect, uint32_t(DropCopy));
    io().invokeDropFiles(vp, paths, {160, 150});
    EXPECT_EQ(io().dragHandler.get(), nullptr);
    EXPECT_EQ(dropped, (std::vector<std::string>{"/tmp/kick.wav", "/tmp/bass.wav"}));
    const std::vector<std::string> events = dragEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "T:DragEnter");
    EXPECT_EQ(events.back(), "T:DragDrop");
    EXPECT_FALSE(input->mouse.anyButtonDown());
    frame();
}

TEST_F(FileDropTest, ADropWithoutEnterStillReachesTheWidget) {
    // With no handler running, the drop has to start a drag, deliver it and end it within this one
    // call.
    io().invokeDropFiles(vp, paths, {150, 150});
    EXPECT_EQ(dropped.size(), 2u);
    EXPECT_EQ(io().dragHandler.get(), nullptr);
    frame();
}

TEST_F(FileDropTest, ANewEnterOrALeaveEndsTheDragThatRan) {
    io().invokeDragEnter(vp, paths, {150, 150}, 0);
    // The safe pointer may turn null once the widget is gone, so the checks below accept either
    // null or a dying widget.
    WidgetSafePtr first = io().dragHandler.get();
    ASSERT_NE(first.get(), nullptr);
    io().invokeDragEnter(vp, paths, {150, 150}, 0);
    EXPECT_TRUE(first.get() == nullptr || first->isDying()) << "the first drag is cancelled";
    EXPECT_NE(io().dragHandler.get(), first.get());
    WidgetSafePtr second = io().dragHandler.get();
    io().invokeDragLeave(vp);
    EXPECT_EQ(io().dragHandler.get(), nullptr);
    EXPECT_TRUE(second.get() == nullptr || second->isDying());
    // A move without a drag is ignored, a drop after the leave starts over.
    io().invokeDragOver(vp, {150, 150}, 0);
    EXPECT_EQ(io().dragHandler.get(), nullptr);
    EXPECT_TRUE(dropped.empty());
    frame();
}

TEST_F(FileDropTest, DragReportsForAClosedWindowAreDropped) {
    Viewport* popup = mgr->alloc();
    popup->size = popup->framebufferSize = {100, 100};
    // The viewport is freed before the three reports name it, so none of them may start a drag.
    mgr->free(popup);
    io().invokeDragEnter(popup, paths, {10, 10}, 0);
    io().invokeDragOver(popup, {10, 10}, 0);
    io().invokeDropFiles(popup, paths, {10, 10});
    EXPECT_EQ(io().dragHandler.get(), nullptr);
    EXPECT_TRUE(dropped.empty());
}

} // namespace
} // namespace zr::test
