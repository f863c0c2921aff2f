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

// Plays the instrument from the typing keys: fifteen letter keys, found by
// their physical place (the US layout's A W S E D F T G Y H U J K O L), give
// one and a half octaves from C; Z and X shift the octave, C and V the
// velocity. Notes reach the instance through its UI note queue. A strip
// toggle switches it and carries the key names as the current layout prints
// them. UI thread only.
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
