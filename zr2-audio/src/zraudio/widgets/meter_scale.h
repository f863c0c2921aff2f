#pragma once

#include "qk/container/function.h"
#include "qk/math/color.h"
#include "qk/string/immutable_string.h"
#include "zr/graphics/font/font.h"

#include <vector>

namespace zr {

class DrawList;

// Decibel labels in a row beside a meter, each over its own level. The
// outer labels touch the bounds' left and right edges, so the span between
// their centres is narrower than the bounds. Labels and widths are kept
// until the steps or the font change.
class MeterScale {
public:
    MeterScale() = default;

    void setBounds(float x, float y, float width, float height);
    void setFullSteps(const std::vector<float>& steps);
    // Holds the font; a different one makes the labels be measured again.
    void setFont(const FontPtr& font);
    const FontPtr& getFont() const { return font; }

    float defaultStepToPosition(float value) const;
    static qk::ImmutableString defaultSampleToText(float value);
    float measureTextWidth(const qk::ImmutableString& text) const;
    float measureTextHeight(const qk::ImmutableString& text) const;

    void updateLabels();
    void updateMargins();
    float getEffectiveWidth() const { return effectiveWidth; }
    float getLeftTextMargin() const { return leftMargin; }
    float getRightTextMargin() const { return rightMargin; }
    const std::vector<qk::ImmutableString>& getLabels() const { return labels; }
    bool isLayoutDirty() const { return layoutDirty; }

    void drawTick(DrawList& list, float x, float y) const;
    void drawLabel(DrawList& list, float x, float y, const qk::ImmutableString& text) const;
    void drawFullSteps(DrawList& list) const;
    void draw(DrawList& list);

    qk::Function<float(float)> stepToPosition;
    qk::Function<qk::ImmutableString(float)> sampleToText;
    qk::Function<void(float)> onWidthChanged;
    qk::Color tickColor{0xFFFFFFFFu};
    qk::Color labelColor{0xFFFFFFFFu};
    float defaultTextHeight = 10.0f;

private:
    float positionOf(float value) const;

    float x = 0, y = 0, width = 200, height = 20;
    std::vector<float> steps;
    FontPtr font;
    float leftMargin = 0, rightMargin = 0, effectiveWidth = 0;
    bool layoutDirty = true;
    std::vector<qk::ImmutableString> labels;
    std::vector<float> labelWidths;
    bool labelsDirty = true;
};

} // namespace zr
