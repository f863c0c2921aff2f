#pragma once

#include "zr/widget/widget_listener.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class ZRAnalyzerCardLayer;

// Holds the analyzers, all in its padding rectangle, and places the panels
// over them: cards centred, the settings overlay at the top right, the
// backdrop over the stage. While a card layer holds the panels they may use
// the whole window, keeping a margin of half a line.
class ZRAnalyzerStage : public ZRWidget {
    ZR_TYPED_OBJECT(ZRAnalyzerStage, ZRWidget)

public:
    ~ZRAnalyzerStage() override;

    void place();
    void onResized(qk::Vec2T<int> oldSize) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

    WidgetSafePtrT<ZRAnalyzerCardLayer> cardLayer;
};

} // namespace zr
