#pragma once

#include "zraudio/widgets/analyzer_layer.h"

namespace zr {

// A floating card (the recorder, the confirmation): as large as its first
// child wants, which fills it.
class ZRAnalyzerCard : public ZRAnalyzerLayer {
    ZR_TYPED_OBJECT(ZRAnalyzerCard, ZRAnalyzerLayer)

public:
    ZRAnalyzerCard() : ZRAnalyzerLayer({0.5f, 0.0f}, false) {}

    std::string_view cssTypeName() const override { return "ZRAnalyzerCard"; }
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onResized(qk::Vec2T<int> oldSize) override;

    // The preferred height at the last placing; -1 before.
    int lastMeasuredHeight = -1;
};

} // namespace zr
