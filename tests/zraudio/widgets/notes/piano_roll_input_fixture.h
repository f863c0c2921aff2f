#pragma once

#include "input_fixture.h"
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include <vector>

namespace zr::test {

// A piano roll filling an 800 x 600 viewport, snapping to sixteenths (24
// pixels at the first zoom), key 72 on the grid's top row; input goes
// through the platform's entry points.
class PianoRollInputFixture : public InputFixture {
protected:
    using Tick = seq::Tick;
    static constexpr Tick kStep = seq::kSixteenthTicks;

    void SetUp() override {
        InputFixture::SetUp();
        vp->size = vp->framebufferSize = {800, 600};
        vp->root->setRect(0, 0, 800, 600);
        panel->setRect(0, 0, 800, 600);
        roll = new ZRPianoRoll();
        roll->setRect(0, 0, 800, 600);
        roll->snap = ZRPianoRoll::SnapStep;
        panel->addChildRelative(roll, WidgetZRel::Before, nullptr);
        model().pen.len = kStep;
        roll->onChange = [this] { ++changes; };
        roll->onPreviewNote = [this](int key, int, int, bool on) { previews.push_back(on ? key : -1 - key); };
    }

    seq::PianoRollModel& model() { return *roll->model; }
    // The centre of the cell of key at tick, in steps (fractions allowed).
    qk::Vec2T<int> at(int key, double steps) const {
        return {int(roll->tickToX(steps * double(kStep))), int(roll->rowTop(key)) + roll->rowHeight / 2};
    }
    // Notes placed outside any gesture; the history starts empty.
    void put(const std::vector<seq::RollNote>& notes) {
        model().load(notes.data(), int(notes.size()), nullptr, 0);
        model().changed = false;
    }
    static seq::RollNote note(int key, double steps, double lengthSteps = 1) {
        seq::RollNote n = seq::defaultRollNote();
        n.key = uint8_t(key);
        n.pos = Tick(steps * double(kStep));
        n.len = Tick(lengthSteps * double(kStep));
        return n;
    }

    // A second apart, so that no two presses make a double click.
    void press(qk::Vec2T<int> p, MouseButton b = MouseButton::Left, ModifierKeys mods = 0) {
        advance(1);
        io().invokeMouseButton(vp, p, b, true, mods);
        frame();
    }
    void moveTo(qk::Vec2T<int> p, ModifierKeys mods = 0) {
        io().invokeMouseMove(vp, p, mods);
        frame();
    }
    void release(qk::Vec2T<int> p, MouseButton b = MouseButton::Left, ModifierKeys mods = 0) {
        io().invokeMouseButton(vp, p, b, false, mods);
        frame();
    }
    void drag(qk::Vec2T<int> from, qk::Vec2T<int> to, MouseButton b = MouseButton::Left,
              ModifierKeys mods = 0) {
        press(from, b, mods);
        moveTo(to, mods);
        release(to, b, mods);
    }
    void key(Key k, bool down, ModifierKeys mods = 0) {
        io().invokeKey(vp, k, false, mods, down, 0, 0, k);
        frame();
    }
    void tap(Key k, ModifierKeys mods = 0) {
        key(k, true, mods);
        key(k, false, mods);
    }
    void wheel(qk::Vec2T<int> p, float dy, ModifierKeys mods = 0) {
        io().invokeMouseWheel(vp, p, {0, dy}, mods);
        frame();
    }
    // Lets time pass and runs the widget's per-frame work.
    void hold(double seconds) {
        advance(seconds);
        ZRSystem::getContextSignals().beforeProcess.emit();
    }
    size_t undoSteps() { return model().undoStack.size(); }
    // (key, start in steps, length in steps) of every note, in start order.
    struct Placed {
        int key;
        double pos, len;
        bool operator==(const Placed&) const = default;
    };
    std::vector<Placed> notes() {
        std::vector<Placed> out;
        for (const seq::RollNote& n : model().notes)
            out.push_back({n.key, double(n.pos) / double(kStep), double(n.len) / double(kStep)});
        return out;
    }
    int selected() { return model().selectedCount; }

    ZRPianoRoll* roll = nullptr;
    int changes = 0;
    // Keys sounded; -1 - key for a key stopped.
    std::vector<int> previews;
};

} // namespace zr::test
