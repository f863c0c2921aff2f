#pragma once

#include "qk/math/rect.h"
#include "qk/string/immutable_string.h"
#include "zr/controls/widget_string.h"
#include "zr/widget/zr_widget.h"

#include <memory>
#include <vector>

namespace zr {

struct Viewport;
class TooltipManager;

enum class TooltipPlacement : uint8_t { Auto = 0, Above = 1, Below = 2 };

// A small window with a text, placed near the pointer or against a
// rectangle in its target's root. It ignores input. Where popups may have
// platform windows it gets one of its own, owned by its target's viewport;
// otherwise it lies on top of its target's root.
class ZRTooltip : public ZRWidget {
    ZR_TYPED_OBJECT(ZRTooltip, ZRWidget)

public:
    explicit ZRTooltip(ZRWidget* target);
    ~ZRTooltip() override;

    std::string_view cssTypeName() const override { return "ZRTooltip"; }
    void setText(const qk::ImmutableString& text) override { setContentText(text); }
    qk::ImmutableString getText() const override { return text; }
    // Fade in when shown, fade out and go when it dies; false while
    // animations are blocked or switched off.
    bool startAnimationsAdded() override;
    bool startAnimationsDying() override;

    ZRWidget* getTarget() const { return target.get(); }
    void setContentText(const qk::ImmutableString& value);
    // The text, wrapped at words into lines as wide as the padding rect.
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onFontChanged() override;
    // The laid-out text: its widest line by the sum of its line heights,
    // wrapped to fit the width less the padding and border.
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    // Fits the tooltip again when its style, font or scale changed its size.
    void onProcess(const ProcessProps& props) override;
    // Places the tooltip at the point (root coordinates of the target).
    virtual bool show(qk::Vec2T<int> point);
    bool showAt(const qk::RectT<int>& rect, TooltipPlacement where, int gapUnits);
    bool retarget(ZRWidget* newTarget, const qk::ImmutableString& value, qk::Vec2T<int> point);
    virtual void updateRect();
    virtual qk::RectT<int> getAlignedRect(qk::Vec2T<int> point);
    qk::RectT<int> getAlignedRect(const qk::RectT<int>& rect, TooltipPlacement where, int gapUnits);

    qk::Vec2T<int> anchorPoint;
    qk::RectT<int> anchorRect;
    int gap = -1;
    TooltipPlacement placement = TooltipPlacement::Auto;
    TooltipManager* manager = nullptr;
    bool rectMode = false;
    bool anchored = false;
    bool pointerManual = false;
    bool custom = false;
    bool animationsOff = false;

protected:
    // Where the tooltip goes now, in pixels of its target's root: sized to
    // its text, against its rectangle or at its point. Its own platform
    // window, when it has one, goes there too.
    virtual qk::RectT<int> placedRect();

private:
    bool fade(float from, float to, bool deleteWhenDone);
    // The preferred size under the limits, each side at most the limit.
    qk::Vec2T<int> sizeWithin(int maxWidth, int maxHeight);
    // About one average character of the text: half its font's size.
    int charWidthPx();
    qk::Vec2T<int> offsetPx() const;
    // Moves the tooltip into its target's root, or keeps it in its own
    // platform window when that belongs to the target's viewport; false
    // without a root.
    bool enterTargetRoot();
    // The root the tooltip is placed in: its target's.
    const ZRWidget* placementRoot() const;
    // The box of the placement root's pixels the tooltip is kept inside
    // when placed at `point`.
    qk::RectT<int> boundsAt(qk::Vec2T<int> point) const;
    // Its own platform window, null when it has none.
    Viewport* ownViewport() const;
    // Gives the tooltip its own platform window at rect (pixels of the
    // target's root) where popups may have them.
    void openOwnViewport(const qk::RectT<int>& rect);
    void moveOwnViewport(Viewport* own, const qk::RectT<int>& rect);
    // Leaves its own platform window, which goes at the next frame.
    void closeOwnViewport();

    // Breaks the text into lines no wider than `width`: at spaces, at line
    // feeds, and inside a word too long for a line of its own.
    void wrapText(int width);

    WidgetSafePtr target;
    qk::ImmutableString text;
    std::vector<std::unique_ptr<WidgetString>> lines;
    int wrappedWidth = -1;
    // The outer size last given by updateRect; (-1, -1) before.
    qk::Vec2T<int> placedSize{-1, -1};
    // The root of its own platform window's viewport.
    WidgetSafePtr ownRoot;
    // Where that window was last sent, in screen points; (-1, -1) sizes
    // until the first move. No one else moves a tooltip's window.
    qk::Vec2T<int> sentPos{0, 0};
    qk::Vec2T<int> sentSize{-1, -1};
    // While its own platform window is being made.
    bool openingWindow = false;
};

} // namespace zr
