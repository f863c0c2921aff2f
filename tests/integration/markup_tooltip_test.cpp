#include "glyph_ink.h"
#include "tooltip_window_app.h"
#include "zr/text/zr_markup_tooltip.h"
#include "zr/widget/tooltip_manager.h"
#include "zr/widget/zr_tooltip.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <string>

// A tooltip whose text holds markup, as the property grid's name cells give
// ("<hr>" between a description and its keyword), in a real window: the
// rule is drawn as a line across the popup, not spelled out as "<hr>".

namespace e2e {
namespace {

constexpr const char* kMarkup = "How far the knob turns for one step\n<hr>\nkeyword: step-size";

// Dark root, blue popup, white text and rule: ink is whatever is bright.
constexpr uint32_t kMarkupFace = 0x3060C0;
const char* const kMarkupSheet = "#root { background-color: #202020 }"
                                 "ZRTooltip { background-color: #3060c0; color: #ffffff; padding: 6px 10px;"
                                 " font-family: \"DejaVu Sans\"; font-size: 16px }"
                                 "ZRTooltip ZREditField { background-color: transparent; color: #ffffff;"
                                 " font-family: \"DejaVu Sans\"; font-size: 16px }";

// A widget that hands the tooltip manager a tooltip of its own, or none
// (then the plain tooltip shows its text as written).
class MarkupTipTarget : public zr::ZRWidget {
public:
    explicit MarkupTipTarget(bool markup) : markup(markup) {}
    bool getTooltip(zr::TooltipContent* content) const override {
        if (content == nullptr) return true;
        content->text = qk::ImmutableString(kMarkup);
        if (markup) content->custom = new zr::ZRMarkupTooltip(const_cast<MarkupTipTarget*>(this), content->text);
        return true;
    }

private:
    bool markup;
};

class MarkupTooltipWindow : public TooltipWindowApp, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        openAt(1, false, "ZRWidget\n\tid top\n\tlp\n\t\theight 1\n", kMarkupSheet);
        if (HasFatalFailure()) return;
        target = new MarkupTipTarget(GetParam());
        target->setRect(20, 20, 120, 40);
        viewport->root->addChildRelative(target, zr::WidgetZRel::Before, nullptr);
        settle();
    }
    // The pointer rests on the target past the show delay and the fade.
    zr::ZRTooltip* hoverTarget() { return hoverAt(30, 30, 32, 32); }

    MarkupTipTarget* target = nullptr;
};

// The longest run of bright pixels on one row of the box.
int longestBrightRun(const Screenshot& shot, const qk::RectT<int>& box) {
    int longest = 0;
    for (int y = box.y; y < box.y + box.h; ++y) {
        int run = 0;
        for (int x = box.x; x < box.x + box.w; ++x) {
            run = (shot.at(x, y) >> 16 & 0xFF) > 0x98 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

TEST_P(MarkupTooltipWindow, TheRuleIsDrawnAsALineAndNotSpelledOut) {
    const bool markup = GetParam();
    zr::ZRTooltip* tip = hoverTarget();
    ASSERT_NE(tip, nullptr) << "no tooltip after the delay";
    ASSERT_EQ(zr::typedCast<zr::ZRMarkupTooltip>(tip) != nullptr, markup);
    const qk::RectT<int> box = tip->getRectInRoot();
    const Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(box.x + 1, box.y + 1), kMarkupFace, 8)) << "the popup is where it says it is";

    // Text and rule lie inside the popup.
    const InkMask drawn = inkWithin(shot.width, shot.height, [&](int x, int y) {
        return (shot.at(x, y) >> 16 & 0xFF) > 0x98;
    });
    ASSERT_GT(drawn.count(), 0) << "nothing drawn";
    EXPECT_GE(drawn.left, box.x);
    EXPECT_LE(drawn.left + drawn.width, box.x + box.w);
    EXPECT_GE(drawn.top, box.y);
    EXPECT_LE(drawn.top + drawn.height, box.y + box.h);

    // A rule runs across most of the text's width; glyphs never join up so.
    const int run = longestBrightRun(shot, box);
    if (markup)
        EXPECT_GE(run, drawn.width * 3 / 4) << "no rule across the popup";
    else
        EXPECT_LT(run, drawn.width / 4) << "the plain popup spells the tag";
}

INSTANTIATE_TEST_SUITE_P(Kinds, MarkupTooltipWindow, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Markup" : "Plain";
                         });

} // namespace
} // namespace e2e
