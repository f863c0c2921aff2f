#pragma once

#include "zr/widget/zr_widget.h"
#include "zraudio/seq/roll_lane.h"

#include <cstdint>
#include <vector>

namespace zr {

class ZRPianoRoll;

// The small window a piano roll opens over its grid for one note tool, the
// note properties or a time-signature change. Every field change puts the
// notes back as they were when it opened and runs the tool again, so the
// grid previews the result; finish keeps it as one undo step or undoes it.
// A child of its roll, UI thread only.
class ZRPianoRollPanel : public ZRWidget {
    ZR_TYPED_OBJECT(ZRPianoRollPanel, ZRWidget)

public:
    using Tick = seq::Tick;
    using Rect = qk::RectT<int>;
    using PanelKind = int;

    enum FieldType : uint8_t { Section, Slider, Toggle, Choice, Integer };
    static constexpr int kKindCount = 16;
    static constexpr int kMaxFields = 48;
    static constexpr int kRowsPerColumn = 17;

    struct Field {
        const char* name;
        FieldType type;
        float min, max, def;
        // Choice texts; a choice without them names a generated list in unit.
        const char* const* choices;
        int choiceCount;
        const char* unit;
    };

    ZRPianoRollPanel(ZRPianoRoll* owner, PanelKind panelKind);

    void setup();
    void loadNoteProperties();
    void apply();
    void setFieldValue(int index, float value);
    void reset();
    void finish(bool commit);

    int rowH() const;
    int pad() const;
    const char* extraLabel() const;
    qk::Vec2T<int> preferredSize() const;
    Rect fieldRect(int index) const;
    Rect buttonRect(int button) const;
    int fieldAt(int x, int y) const;
    float sliderValueAt(int index, int x) const;
    void formatValue(int index, char* buffer, int size) const;
    // The largest value a field takes (generated lists end at their size).
    float fieldMax(int index) const;

    bool onEvent(const WidgetEvent& e) override;
    void onPaint(DrawList* list, PaintProps& props, const Rect& clip) override;
    bool wantsKeyInput() const override { return true; }
    std::string_view cssTypeName() const override { return "ZRPianoRollPanel"; }

    ZRPianoRoll* roll;
    PanelKind kind;
    const char* title = "";
    const Field* fields = nullptr;
    int fieldCount = 0;
    float values[kMaxFields] = {};
    int dragField = -1;
    bool draggingTitle = false;
    qk::Vec2T<int> dragOrigin;
    bool finished = false;
    uint32_t noteId = 0;
    bool singleNote = false;
    Tick rangeStart = 0, rangeEnd = 0;
    std::vector<seq::RollEvent> laneBase;

private:
    bool toggled(int index) const { return values[index] > 0.5f; }
    int seedField() const;
    int laneIndex() const;
    void applyNoteProperties();
    void applyLaneTool();
    void pressField(int index, const WidgetEvent& e);
    bool handleMouseDown(const WidgetEvent& e);
    void handleMouseMove(const WidgetEvent& e);
    void handleWheel(const WidgetEvent& e);
    void paintField(DrawList* list, int index);
    void drawRightAligned(DrawList* list, float right, float y, const char* text, qk::Color color);
};

// The kind's title and fields; kinds out of range give kind 0.
const char* pianoRollPanelTitle(int kind);
const ZRPianoRollPanel::Field* pianoRollPanelFields(int kind, int& count);
// "(none)" and the scale names, built once.
const std::vector<const char*>& pianoRollScaleList();

} // namespace zr
