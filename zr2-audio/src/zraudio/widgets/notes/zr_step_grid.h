#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"
#include "zraudio/seq/step_edit_model.h"

#include <cstdint>
#include <memory>

namespace zr {

class MenuItemSource;
class ZRMenuWindow;

// The step-sequencer editor: steps left to right by rows top to bottom over
// a StepEditModel owned elsewhere. It paints the pattern and tells its owner
// about edits, selection changes and auditions through the callbacks.
class ZRStepGrid : public ZRWidget {
    ZR_TYPED_OBJECT(ZRStepGrid, ZRWidget)

public:
    using RectF = qk::RectT<float>;

    ZRStepGrid();
    ~ZRStepGrid() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRStepGrid"; }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;
    bool wantsKeyInput() const override { return true; }
    bool onEvent(const WidgetEvent& event) override;
    void onCaptureChanged(bool captured) override;
    MouseCursor onGetMouseCursor() override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    // Draws over a cell's inner rectangle; by default the decoration callback.
    virtual void paintCellDecoration(DrawList* list, const seq::EditStep& cell, const RectF& inner) const;

    // ---- Properties ----
    void setOctaveWrap(bool on);
    bool octaveWrap() const { return wrapOctaves; }
    void setRowsPerOctave(int rows);
    int rowsPerOctave() const { return octaveRows; }
    void setDrawRatchet(bool on) { ratchetDrawing = on; }
    bool drawRatchet() const { return ratchetDrawing; }
    void setDrawSpread(bool on) { spreadDrawing = on; }
    bool drawSpread() const { return spreadDrawing; }

    // ---- Rows and geometry ----
    void setVisibleRows(uint64_t mask);
    void refit();
    void rowLayout(int& count, bool& masked) const;
    bool maskHasRow(int r) const;
    bool rowShown(int r) const;
    int rowRank(int r) const;
    int rowOfRank(int k) const;
    int stepCount() const;
    int rowCount() const;
    int totalWidth() const;
    int totalHeight() const;
    int stepX(int s) const;
    int stepAt(int x) const;
    int rowY(int r) const;
    int rowAt(int y) const;
    float lineWidth() const;
    float cellGap() const { return lineWidth(); }
    float selEdgeWidth() const;
    float cellCornerRadius() const;
    float cellRadius(const RectF& rect) const;
    RectF cellBodyRect(int step, int row, int span) const;
    RectF cellShapeRect(const RectF& rect) const;
    RectF cellInnerRect(const RectF& rect, float& radius) const;
    void cellBodyY(float top, float height, float& y, float& h) const;
    qk::Color cellColor(int velocity) const;
    qk::Color rowColor(int row) const;

    // ---- Editing ----
    void previewRow(int row, int velocity);
    void edited();
    void showEditMenu(qk::Vec2T<int> pos, int options);
    ZRMenuWindow* showEditMenu(ZRWidget* anchor);
    // Shared by every grid; refreshed from the model on every call, and its
    // Paste row again once the system clipboard answers.
    MenuItemSource* editMenuSource();
    void publishClipboard();
    // Asks for the system clipboard without waiting for it. Its answer, if
    // this grid still shows the same pattern then, loads its step cells
    // into the model and runs `then` with whether anything is left to
    // paste: an empty or unreadable system clipboard keeps the model's own,
    // other text or a read cut at the bound leaves nothing.
    void readSystemClipboard(qk::Function<void(bool)> then);
    // The system clipboard pasted at (step, row) when it answers, as one edit.
    void pasteSystemClipboardAt(int step, int row);
    // Tells the owner of edits and selection changes the model made.
    void noticeModelChanges();
    bool selectionHidden() const;
    void applyDraw(int step, int row, bool additive);

    // ---- Appearance ----
    qk::Color backgroundColor{0x33, 0x33, 0x33};
    qk::Color rowColorA{0x3D, 0x3D, 0x3D};
    qk::Color rowColorB{0x37, 0x37, 0x37};
    qk::Color highlightRowColor{0x46, 0x46, 0x40};
    qk::Color stepLineColor{0x2B, 0x2B, 0x2B};
    qk::Color beatLineColor{0x55, 0x55, 0x55};
    qk::Color barLineColor{0x77, 0x77, 0x77};
    bool outerLines = true;
    qk::Color cellFullColor{0xB4, 0xB4, 0xB4};
    qk::Color cellLowColor{0x5E, 0x5E, 0x5E};
    qk::Color selectionEdgeColor{0x4A, 0xC8, 0xF0};
    qk::Color cellBorderColor{0, 0, 0, 0};
    float cellBorderWidth = 1.0f;
    qk::Color ratchetDividerColor{0x22, 0x22, 0x22};
    qk::Color playColumnColor{0xFF, 0xFF, 0xFF, 0x1C};
    qk::Color rubberBandColor{0xF2, 0xF2, 0xF2, 0x28};
    float cornerRadius = 1.0f;
    // 0 rounded rectangle, 1 circle.
    int cellShape = 0;
    float selectionEdgeWidth = 1.5f;
    bool selectionEdgeOutside = true;
    float maxCellHeight = 0;
    bool highlightPressedRow = true;
    bool pianoRowColoring = false;
    int keyOffset = 0;
    // Kept for skins; the grid does not read them.
    qk::Color spareColors[3] = {{0x4A, 0x4A, 0x4A}, {0xF2, 0xF2, 0xF2}, {0xD0, 0xD0, 0xD0}};
    float spareValue = 0.5f;

    // ---- Layout and behaviour ----
    seq::StepEditModel* model = nullptr;
    uint64_t visibleRows = 0;
    int cellWidth = 24;
    int cellHeight = 16;
    int highlightRow = 0;
    int playStep = -1;
    int drawVelocity = 127;
    bool drawMode = true;
    bool previewOnPress = true;
    bool fitToSize = false;
    bool showCells = true;
    bool showRubberBand = true;

    qk::Function<void(DrawList*, const seq::EditStep&, const RectF&)> onPaintDecoration;
    qk::Function<void(int, int)> onPreview;
    qk::Function<void()> onEdited;
    qk::Function<void()> onSelectionChanged;

    // The rubber band while a selection rectangle is open (gesture mode 3),
    // in widget pixels.
    int gestureMode = 0;
    qk::Vec2T<int> bandStart, bandEnd;

private:
    enum Mode { Idle, Drawing, Erasing, RubberBand, Moving };

    bool dispatch(const WidgetEvent& e);
    bool handleMouseDown(const WidgetEvent& e);
    bool handleMouseMove(const WidgetEvent& e);
    bool handleMouseUp();
    bool handleDrawShiftKey(const WidgetEvent& e, bool down);
    bool handleKey(const WidgetEvent& e);
    bool handleArrowKey(Key key);
    bool handleContextMenu(const WidgetEvent& e);
    bool handleMenuClick(ZRID id);
    void startRubberBand(int step, int row, int mode, qk::Vec2T<int> at);
    void eraseTo(int step, int row);
    void endGesture(bool applyBand);
    int clampStep(int step) const;
    int clampRow(int row) const;

    // A design length in pixels; 0 and -5555 or less are unset.
    float dip(float v) const;
    void paintCell(DrawList* list, const seq::EditStep& cell) const;
    void pushOctaveSettings();

    int anchorStep = 0, anchorRow = 0, lastDrawStep = 0, lastDrawRow = 0;
    int lastEraseStep = 0, lastEraseRow = 0;
    int bandStep0 = 0, bandRow0 = 0, bandStep1 = 0, bandRow1 = 0, bandMode = 0;
    int moveStep = 0, moveRow = 0;
    bool copyStarted = false;
    uint32_t seenSelection = 0;
    int menuStep = 0, menuRow = 0;
    // Lives as long as the grid: clipboard answers still on their way look at it.
    std::shared_ptr<int> clipboardAlive = std::make_shared<int>(0);
    int16_t octaveRows = 0;
    bool wrapOctaves = false;
    bool ratchetDrawing = true;
    bool spreadDrawing = true;
};

} // namespace zr
