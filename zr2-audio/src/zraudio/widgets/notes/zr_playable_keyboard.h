#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/widgets/notes/pointer_slots.h"

namespace zr {

// An on-screen piano keyboard played with the mouse and up to ten touches:
// each pointer sounds one note and moves it as it slides across the keys.
// The owner hears note-on and note-off through onNote and may mark notes
// sounding elsewhere as active.
class ZRPlayableKeyboard : public ZRWidget {
    ZR_TYPED_OBJECT(ZRPlayableKeyboard, ZRWidget)

public:
    static constexpr uint32_t kMousePointer = 0xFFFFFFFFu;
    static constexpr int kMaxPointers = 10;
    // Black keys cover the top 62 % and this much of a white key's width.
    static constexpr float kBlackHeight = 0.62f, kBlackLeft = 0.72f, kBlackWidth = 0.56f;

    ZRPlayableKeyboard();
    ~ZRPlayableKeyboard() override;

    void setRange(int lowNote, int whiteKeys);
    int noteAt(qk::Vec2T<int> point) const;
    void setActiveNotes(const bool* active);
    bool isSounding(int note) const { return note >= 0 && pointers.contains(note); }
    void playNote(uint32_t pointer, int note);
    void releasePointer(uint32_t pointer);
    void silenceAll(bool invalidate);

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onCaptureChanged(bool captured) override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool flag) const override;

    qk::Color whiteColor{0xE9, 0xE9, 0xF0};
    qk::Color blackColor{0x15, 0x15, 0x1D};
    qk::Color whiteSoundingColor{0xFF, 0x9D, 0xD0};
    qk::Color blackSoundingColor{0xD8, 0x4D, 0x9D};
    qk::Color whiteActiveColor{0x35, 0xC4, 0xB4};
    qk::Color blackActiveColor{0x4A, 0xD8, 0xC8};
    qk::Color separatorColor{0xB8, 0xB8, 0xC4};
    qk::Function<void(int, bool)> onNote;
    int lowNote = 48;
    int whiteKeys = 21;
    PointerSlots<int, kMaxPointers> pointers;
    bool activeNotes[128] = {};

    // The note of white key i, and of the black key right of white key i
    // (-1 where there is none).
    int whiteNote(int i) const;
    int blackNoteAfter(int i) const;

private:
    void noteOff(int note);
    qk::Color keyColor(int note, bool black) const;
};

} // namespace zr
