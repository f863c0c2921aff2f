/*
 * Declares a note editor whose view, colours and musical measures are plain public fields. The
 * owner configures it by writing them, but a write runs no code, so it neither refits nor repaints
 * the grid by itself. Ticks become pixels through pixelsPerTick and scrollX, as tickX shows. A
 * pointer edit spans several events: mode names its kind, and the private start, end and stretch
 * fields last from one event to the next.
 */
#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/seq/midi_edit_model.h"

#include <cstdint>
#include <vector>

namespace zr {

class MenuItemSource;

// A compact clip editor: keys top to bottom against ticks left to right
// over a MidiEditModel owned elsewhere. It paints the clip's notes with
// ghost notes of other clips and edits them with the pointer, keys and a
// context menu of the model's tools.
class ZRNoteGrid : public ZRWidget {
    ZR_TYPED_OBJECT(ZRNoteGrid, ZRWidget)

public:
    using Tick = long long;

    struct GhostNote {
        Tick start = 0;
        Tick length = 0;
        uint16_t key = 0;
    };
    // The colour belongs to the layer: a GhostNote carries none, so notes that need another colour
    // need a layer of their own.
    struct GhostLayer {
        qk::Color color;
        std::vector<GhostNote> notes;
    };

    ZRNoteGrid();
    ~ZRNoteGrid() override;

    std::string_view cssTypeName() const override { return "ZRNoteGrid"; }
    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    MouseCursor onGetMouseCursor() override;
    bool wantsKeyInput() const override { return true; }

    void refit();
    int stretchStripPx() const;
    Tick pointerTick(int x) const;
    Tick xToTickSnapped(int x, bool superHeld, bool nearest) const;
    int yToCell(int y) const;
    int stretchHandleHit(int x, int y) const;
    void previewCell(int key, int velocity);
    void edited();
    void ensureGesture();
    // Row top of a key and x of a tick, in widget pixels.
    double keyY(int key) const;
    // Scaled first and scrolled second, so scrollX is in pixels, not ticks. With 16 pixels to the
    // default grid step, the tick two steps in lies at 32, and a scrollX of 10 puts it at 22.
    double tickX(Tick tick) const { return double(tick) * pixelsPerTick - scrollX; }
    static MenuItemSource* contextMenuSource(bool withDuplicateSlot);

    qk::Color whiteRowColor{0xAD, 0xAD, 0xAD};
    qk::Color blackRowColor{0xA2, 0xA2, 0xA2};
    qk::Color scaleHighlightColor{0xB6, 0xA8, 0xD8};
    qk::Color gridLineColor{0xB6, 0xB6, 0xB6};
    qk::Color beatLineColor{0x8E, 0x8E, 0x8E};
    qk::Color barLineColor{0x6E, 0x6E, 0x6E};
    qk::Color noteFullColor{0x9A, 0x9A, 0x9A};
    qk::Color noteLowColor{0x6E, 0x6E, 0x6E};
    qk::Color highlightColor{0xFF, 0xFF, 0xFF};
    qk::Color mutedNoteColor{0x8C, 0x8C, 0x8C};
    qk::Color labelColor{0x28, 0x28, 0x28};
    qk::Color playheadColor{0xE0, 0x40, 0x40};
    // Kept for skins; the grid does not paint them.
    qk::Color spareColors[3] = {{0x7E, 0x7E, 0x7E}, {0x90, 0x90, 0x90}, {0xF0, 0xF0, 0xF0}};

    // Not owned, and null until assigned. The pointer keeps nothing alive, so the model must
    // outlast its use here.
    seq::MidiEditModel* model = nullptr;
    double pixelsPerTick = 0;
    int rowHeight = 12;
    double scrollX = 0, scrollY = 0;
    Tick clipStart = 0;
    Tick clipLength = 0xC0000000LL;
    // The defaults fit together: a bar of 0xC0000000 ticks holds 4 beats of 0x30000000 or 16 grid
    // steps of 0x0C000000. They are separate fields, so changing one does not adjust the others.
    // The bar alone exceeds a signed 32-bit int, hence the wide Tick.
    Tick grid = 0x0C000000LL;
    Tick barLength = 0xC0000000LL;
    Tick beatLength = 0x30000000LL;
    bool snap = true;
    int rowCount = 128;
    // These two tables have no default value, unlike the fields around them, so they must be
    // filled before a row or key is looked up.
    int16_t rowKeys[128];
    int16_t keyRows[128];
    uint16_t scaleMask = 0;
    std::vector<GhostLayer> ghostLayers;
    Tick cursorTick = 0;
    Tick playTick = -1;
    bool drawMode = true;
    bool altLocksKey = false;
    bool previewOnPress = true;
    Tick fitTicks = 0;
    Tick fitRows = 24;
    int randomSeed = 1;
    int spareValues[3] = {4, 4, 0};

    qk::Function<void(int, int)> onPreview;
    qk::Function<void()> onEdited;
    qk::Function<void()> onDuplicateToNextSlot;

    enum Mode { Idle, Moving, ResizeStart, ResizeEnd, RubberBand, Drawing, Erasing, Stretching };
    int mode = Idle;

private:
    bool dispatch(const WidgetEvent& e);
    bool handleMouseDown(const WidgetEvent& e);
    bool handleMouseMove(const WidgetEvent& e);
    bool handleMouseUp(const WidgetEvent& e);
    bool handleShortcut(ZRID id);
    bool handleKeyDown(const WidgetEvent& e);
    bool handleMenuClick(ZRID id);
    void pressNote(int index, Tick tick, bool shift);
    Tick snapFloor(Tick tick, bool superHeld) const;
    Tick snapNearest(Tick tick, bool superHeld) const;
    void paintRows(DrawList* list, float width, float height);
    void paintGridLines(DrawList* list, float width, float height);
    void paintNotes(DrawList* list, float width);
    void paintOverlays(DrawList* list, float width, float height);

    int startKey = 0, endKey = 0;
    Tick startTick = 0, endTick = 0;
    uint32_t pressedId = 0;
    int lastDrawnKey = -1;
    qk::Vec2T<int> hoverPoint;
    bool copyStarted = false;
    bool gesturePending = false;
    Tick stretchAnchor = 0, stretchMoving = 0;
};

} // namespace zr
