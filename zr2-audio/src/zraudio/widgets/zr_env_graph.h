/*
 * Declares the envelope editor's state and the geometry its painting and hit testing share.
 * Setters and owner-assigned fields feed layout(), whose points serve nodeAt, curveHandleAt and
 * the outline. Input changes the same fields and leaves through the callbacks, whose integer
 * arguments are value or curve indices. The fields are public, but writing one directly skips the
 * clamping, drag checks and repaint request of its setter.
 */
#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"
#include "qk/math/range.h"
#include "qk/string/immutable_string.h"
#include "zr/widget/zr_widget.h"

#include <memory>

namespace zr {

class MenuItem;
class MenuItemSource;

// An editable attack-hold-decay-sustain-release envelope: four draggable
// nodes, three curve handles, a time ruler (milliseconds or beats), a time
// lock and zoom, grey ghost envelopes and playhead dots. The owner pushes
// values in with setters and hears edits through the callbacks.
class ZREnvGraph : public ZRWidget {
    ZR_TYPED_OBJECT(ZREnvGraph, ZRWidget)

public:
    // Times are in milliseconds, and the defaults equal the graph's own. Equality is exact and
    // lets setGhostEnvelopes skip unchanged shapes.
    struct EnvShape {
        float attack = 5, hold = 0, decay = 200, sustain = 0.8f, release = 40;
        float attackCurve = 0, decayCurve = 0, releaseCurve = 0;
        bool operator==(const EnvShape&) const = default;
    };
    struct Playhead {
        int segment = 0;
        float position = 0, level = 0;
        bool operator==(const Playhead&) const = default;
    };
    struct Point {
        float x = 0, y = 0;
    };
    // The outline's corners in pixels: start, attack peak, hold end, decay end, release start and
    // release end. p3 and p4 coincide.
    struct Layout {
        Point p0, p1, p2, p3, p4, p5;
        float pixelsPerMs = 0;
    };
    // Sizes of the fixed arrays below; the setters cut larger counts down to them.
    static constexpr int kMaxGhosts = 3, kMaxPlayheads = 16;
    static constexpr ZRID kExtraItemId = 0x713c0f17u;

    ZREnvGraph();
    // Defined in the source file, because the unique_ptr can destroy a MenuItemSource only where
    // that type is complete.
    ~ZREnvGraph() override;

    void setValues(float attack, float hold, float decay, float sustain, float release);
    void setEndpoints(float start, float end);
    void setCurves(float attack, float decay, float release);
    void setGhostEnvelopes(const EnvShape* shapes, int count);
    void setPlayheads(const Playhead* heads, int count);
    void setBpm(float value);

    int rulerH() const;
    qk::RectT<float> area() const;
    float timeWindow(float a, float h, float d, float r) const;
    Layout layout(const qk::RectT<float>& rect) const;
    Layout layoutFor(const qk::RectT<float>& rect, float a, float h, float d, float s, float r) const;
    Layout layoutAtScale(const qk::RectT<float>& rect, float a, float h, float d, float s, float r, float ppm) const;
    qk::RectT<float> lockRect() const;
    qk::RectT<float> zoomRect() const;
    int nodeAt(qk::Vec2T<float> point) const;
    int curveHandleAt(qk::Vec2T<float> point) const;
    void curveHandlePos(const Layout& l, int curve, float& x, float& y) const;
    // Takes biases, not the -1 to 1 curve values, which go through curveToBias first.
    void appendOutline(DrawList* list, const Layout& l, float attackBias, float decayBias, float releaseBias) const;
    void gestureForNode(int node, bool begin);
    // The ruler's step in ms for a time window.
    float rulerStep(float window) const;
    // Fills the context menu's entries; the menu window shows them.
    void prepareContextMenu();
    // Null until prepareContextMenu has run once. The graph keeps ownership.
    MenuItemSource* contextMenuItems() const { return menuSource.get(); }

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool touch) const override;

    qk::Color lineColor{200, 200, 200};
    qk::Color fillColor{200, 200, 200, 34};
    qk::Color nodeColor{255, 255, 255};
    qk::Color gridColor{64, 64, 80};
    qk::Color ghostColor{128, 128, 136, 85};
    qk::Color playheadColor{255, 255, 255};
    qk::Color textColor{136, 136, 152};
    float lineWidth = 1.8f;
    // These ranges, in milliseconds, limit drags only; setValues stores times as given.
    qk::RangeT<float> attackRange{0.1f, 5000};
    qk::RangeT<float> decayRange{1, 10000};
    qk::RangeT<float> releaseRange{1, 10000};
    float attackCurve = 0, decayCurve = 0, releaseCurve = 0;
    float startLevel = 0, endLevel = 0;
    EnvShape ghosts[kMaxGhosts];
    int ghostCount = 0;
    Playhead playheads[kMaxPlayheads];
    int playheadCount = 0;
    float attack = 5, hold = 0, decay = 200, sustain = 0.8f, release = 40;
    // The grabbed node in nodeAt's numbering, or -1 when idle. At most one of dragNode, dragCurve
    // and zooming is active after a press.
    int dragNode = -1;
    int dragCurve = -1;
    float dragStartY = 0;
    float curveAtDragStart = 0;
    // While locked, timeWindow ignores the zoom and the zoom strip takes no presses.
    bool timeLocked = true;
    float zoom = 1;
    bool zooming = false;
    float zoomStartY = 0, zoomAtStart = 1;
    bool tempoGrid = false;
    float bpm = 120;
    qk::ImmutableString extraMenuLabel;
    qk::Function<bool()> extraMenuChecked;
    qk::Function<void()> extraMenuAction;
    // Index 0 is attack, 1 decay, 2 sustain, 3 release, 4 start level and 5 end level; onGesture
    // uses the same ones. Hold is not reported, as no node edits it.
    qk::Function<void(int, float)> onValueChange;
    qk::Function<void(int, bool)> onGesture;
    // Index 0 is the attack curve, 1 the decay curve and 2 the release curve, also for
    // onCurveGesture.
    qk::Function<void(int, float)> onCurveChange;
    qk::Function<void(int, bool)> onCurveGesture;

private:
    float unit(float designUnits) const;
    float& curveRef(int curve);
    bool onPress(qk::Vec2T<float> at);
    void dragTo(qk::Vec2T<float> at);
    bool onRelease();
    void paintRuler(DrawList* list, const qk::RectT<float>& plot, float window);
    void paintNodes(DrawList* list, const Layout& l) const;
    void paintPlayheads(DrawList* list, const Layout& l, const qk::RectT<float>& plot) const;
    void paintLock(DrawList* list) const;
    void paintZoom(DrawList* list) const;

    std::unique_ptr<MenuItemSource> menuSource;
    // The entries, owned by the source.
    MenuItem* gridItem = nullptr;
    // Stays null when the extra label was empty at the time the menu was built.
    MenuItem* extraItem = nullptr;
};

} // namespace zr
