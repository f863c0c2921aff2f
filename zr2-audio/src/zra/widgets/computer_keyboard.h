#pragma once

#include "qk/container/signal.h"
#include "qk/string/immutable_string.h"
#include "zr/input/input_types.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>

namespace zr {
class ZRButton;
class ZRWidget;
struct Viewport;
} // namespace zr

namespace zra {

class PluginInstance;

// Turns the typing keys into notes. The note keys are found by where they
// sit, not by what they print, so every layout plays the same shape (A is C,
// W C sharp, up to L); Z/X move the octave and C/V the velocity. Notes go
// through the instance's UI note queue. The strip's toggle switches it; its
// tooltip names the keys with the layout's own letters. UI thread only.
class ComputerKeyboard : public zr::WidgetListener {
public:
    static constexpr int kNoteKeys = 15;
    static constexpr int kMinOctave = -5, kMaxOctave = 4;
    static constexpr int kVelocityStep = 20;

    ComputerKeyboard();
    ~ComputerKeyboard() override;
    ComputerKeyboard(const ComputerKeyboard&) = delete;
    ComputerKeyboard& operator=(const ComputerKeyboard&) = delete;

    // Semitone above the octave's C of a letter key (A to Y) or of a
    // lower-case letter; -1 for the others.
    static int semitoneForKey(zr::Key key);
    static int semitoneForChar(int character);
    // Where the key sits: the physical position when the event has one.
    static zr::Key positionOf(const zr::WidgetEvent& event);

    // Also connects the per-frame and active-window signals of the current
    // UI context.
    void setInstance(PluginInstance* instance);
    void setToggleButton(zr::ZRButton* button);
    void setEnabled(bool on);
    // True when the event was a key this keyboard took.
    bool handleKey(const zr::WidgetEvent& event);
    void releaseKey(int semitone);
    void releaseAll();
    void shiftOctave(int delta);
    void shiftVelocity(int delta);
    void syncButton();
    qk::ImmutableString statusText() const;

    void onFrame();
    void onPlatformFocusChanged(zr::Viewport* previous, zr::Viewport* next);
    bool onWidgetInvokeEvent(zr::ZRWidget* widget, const zr::WidgetEvent& event) override;
    void onWidgetDelete(zr::ZRWidget* widget) override;

    bool enabled() const { return enabled_; }
    int octave() const { return octave_; }
    int velocity() const { return velocity_; }
    int heldCount() const { return held; }
    // The note sounding for a semitone index, -1 for none.
    int heldNote(int semitone) const;
    zr::ZRButton* toggleButton() const { return button; }

private:
    void pressNote(int semitone, const zr::WidgetEvent& event);
    void post(uint8_t kind, int note, float value);

    PluginInstance* instance = nullptr;
    zr::ZRButton* button = nullptr;
    bool enabled_ = false;
    int32_t octave_ = 0;
    int32_t velocity_ = 100;
    int32_t held = 0;
    int32_t heldNotes[kNoteKeys];
    int32_t watchedKeys[kNoteKeys];
    qk::Slot<> frameSlot;
    qk::Slot<zr::Viewport*, zr::Viewport*> focusSlot;
};

} // namespace zra
