#include "glyph_ink.h"
#include "window_app.h"
#include "zr/widget/zr_widget.h"

#include <X11/keysym.h>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// A window whose target keeps the last frame: after a small change only the
// part that changed is drawn again, and what the user sees is still exactly
// what a full repaint of the window gives. Each case makes its change, lets
// the frames run, then compares the window's pixels on the X server with the
// same viewport drawn whole, and the renderer's count of drawn pixels with
// the size of the widgets the change touched.

namespace e2e {
namespace {

const char* const kScene = "ZRBoxLayout\n"
                           "\tid strip\n"
                           "\tcss-class strip\n"
                           "\tspacing: \"10px\"\n"
                           "\tlp\n"
                           "\t\twidth 380\n"
                           "\t\theight 40\n"
                           "\tZRWidget\n"
                           "\t\tid spacer\n"
                           "\t\tlp\n"
                           "\t\t\twidth 40\n"
                           "\t\t\theight 30\n"
                           "\tZRWidget\n"
                           "\t\tid chip\n"
                           "\t\tcss-class chip\n"
                           "\t\tlp\n"
                           "\t\t\twidth 60\n"
                           "\t\t\theight 30\n"
                           "\tZRLabel\n"
                           "\t\tid readout\n"
                           "\t\ttext: \"CPU 42%\"\n"
                           "\t\tlp\n"
                           "\t\t\twidth 100\n"
                           "\t\t\theight 30\n"
                           "\tZRWidget\n"
                           "\t\tid lamp\n"
                           "\t\tcss-class lamp\n"
                           "\t\tlp\n"
                           "\t\t\twidth 30\n"
                           "\t\t\theight 30\n"
                           "ZRWidget\n"
                           "\tid panel\n"
                           "\tcss-class panel\n"
                           "\tlp\n"
                           "\t\twidth 380\n"
                           "\t\theight 120\n"
                           "ZRBoxLayout\n"
                           "\tid keys\n"
                           "\tspacing: \"20px\"\n"
                           "\tlp\n"
                           "\t\twidth 380\n"
                           "\t\theight 40\n"
                           "\tZRWidget\n"
                           "\t\tid key1\n"
                           "\t\tcss-class key\n"
                           "\t\tfocusable 1\n"
                           "\t\tlp\n"
                           "\t\t\twidth 80\n"
                           "\t\t\theight 30\n"
                           "\tZRWidget\n"
                           "\t\tid key2\n"
                           "\t\tcss-class key\n"
                           "\t\tfocusable 1\n"
                           "\t\tlp\n"
                           "\t\t\twidth 80\n"
                           "\t\t\theight 30\n"
                           // A card between two holders that draw nothing
                           // of their own, all on one spot; a tag in the
                           // holder beneath it.
                           "ZRWidget\n"
                           "\tid cards\n"
                           "\tlp\n"
                           "\t\twidth 380\n"
                           "\t\theight 60\n"
                           "\tZRWidget\n"
                           "\t\tid beneath\n"
                           "\t\tcss-class holder\n"
                           "\t\tZRWidget\n"
                           "\t\t\tid tag\n"
                           "\t\t\tcss-class tag\n"
                           "\tZRWidget\n"
                           "\t\tid card\n"
                           "\t\tcss-class card\n"
                           "\tZRWidget\n"
                           "\t\tid above\n"
                           "\t\tcss-class holder\n";

const char* const kSceneSheet =
    "#root { background-color: #202020 }"
    ".strip { background-image: linear-gradient(to right, #303848, #506070) }"
    ".chip { background-color: #c0c000; border-radius: 6px }"
    ".lamp { background-color: #402020; border-radius: 15px }"
    ".lamp.lit { background-color: #ff4040 }"
    ".panel { background-image: linear-gradient(to bottom, #3060c0, #103060); border: 4px solid #ff8000;"
    "  border-radius: 12px; box-shadow: 0 4px 6px #000000 }"
    ".key { background-color: #606060 }"
    ".key:focus-visible { background-color: #ff00ff; outline: 2px solid #ffffff; outline-offset: 3px }"
    "ZRLabel { color: #e0e0e0; font-family: \"DejaVu Sans\"; font-size: 16px }"
    ".holder { position: absolute; left: 220px; top: 0; width: 120px; height: 60px }"
    ".card { position: absolute; left: 220px; top: 0; width: 120px; height: 60px; background-color: #503050 }"
    ".card.glass { background-color: rgba(80, 48, 80, 0.5) }"
    // A gradient: the tag is a draw of its own, not batched with the card's.
    ".tag { position: absolute; left: 10px; top: 10px; width: 40px; height: 30px;"
    "  background-image: linear-gradient(to right, #40ff40, #208020) }"
    ".tag.warm { background-image: linear-gradient(to right, #ff4040, #802020) }";

constexpr int kWidth = 400, kHeight = 330;

class PartialRepaintConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        fonts.start();
        open(kWidth, kHeight, kScene, kSceneSheet);
        if (HasFatalFailure()) return;
        fonts.useAtlasOf(vgContext);
        settle();
    }
    void TearDown() override {
        WindowApp::TearDown();
        fonts.stop();
    }

    // The box around the widgets' rectangles, grown by `margin` on each side.
    qk::RectT<int> around(const std::vector<const char*>& ids, int margin) {
        int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
        for (const char* id : ids) {
            const qk::RectT<int> r = windowRect(id);
            x0 = std::min(x0, r.x);
            y0 = std::min(y0, r.y);
            x1 = std::max(x1, r.x + r.w);
            y1 = std::max(y1, r.y + r.h);
        }
        return {x0 - margin, y0 - margin, x1 - x0 + 2 * margin, y1 - y0 + 2 * margin};
    }

    // Takes the tag out of one holder and puts it last into the other.
    void moveTag(const char* from, const char* to) {
        zr::ZRWidget* tag = widget("tag");
        widget(from)->removeChild(tag);
        widget(to)->addChildRelative(tag, zr::WidgetZRel::Before, nullptr);
    }

    ApplicationFonts fonts;
};

TEST_F(PartialRepaintConcurrent, ASmallChangeDrawsItsOwnPartAndTheWindowStillShowsAFullRepaint) {
    ASSERT_EQ(pixelsUnlikeAFullRepaint("start"), 0) << "the first frames";
    // Widen the spacer: the chip, the readout and the lamp move along the strip.
    const auto widenSpacer = [this] {
        zr::LayoutParams lp;
        lp.setWidth(60);
        lp.setHeight(30);
        widget("spacer")->setLayoutParams(lp);
    };
    struct Case {
        const char* name;
        const char* tag; // of the pictures a failure saves
        std::function<void()> change;
        // The widgets the change touches, before and after it.
        std::vector<const char*> touched;
    };
    const Case cases[] = {
        {"the readout's digits change",
         "digits",
         [this] { widget("readout")->setText(qk::ImmutableString("CPU 43%")); },
         {"readout"}},
        {"the lamp lights", "lamp", [this] { widget("lamp")->addCSSClass(zr::makeZRID("lit")); }, {"lamp"}},
        {"the readout grows a digit",
         "grown",
         [this] { widget("readout")->setText(qk::ImmutableString("CPU 100%")); },
         {"readout"}},
        {"the chip is hidden",
         "hidden",
         [this] { widget("chip")->setVisibility(zr::Visibility::Invisible); },
         {"chip"}},
        {"the chip shows again",
         "shown",
         [this] { widget("chip")->setVisibility(zr::Visibility::Visible); },
         {"chip"}},
        {"the strip's widgets move", "moved", widenSpacer, {"spacer", "lamp"}},
        {"the keyboard focus comes to the first key", "focus", [this] { tapKey(XK_Tab); }, {"key1"}},
        {"the keyboard focus moves on", "focus-moved", [this] { tapKey(XK_Tab); }, {"key1", "key2"}},
        // Its box and its drawing stay; only what it lies over changes.
        {"the tag goes over the card", "tag-over", [this] { moveTag("beneath", "above"); }, {"tag"}},
        {"the tag goes back under it", "tag-under", [this] { moveTag("above", "beneath"); }, {"tag"}},
        // What lies under a card that lets it show through is still drawn.
        {"the card turns to glass", "glass", [this] { widget("card")->addCSSClass(zr::makeZRID("glass")); }, {"card"}},
        {"the tag under the glass changes colour",
         "glass-tag",
         [this] { widget("tag")->addCSSClass(zr::makeZRID("warm")); },
         {"tag"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qk::RectT<int> before = around(c.touched, 8);
        const Redraw drawn = redrawAfter(c.change);
        const qk::RectT<int> after = around(c.touched, 8);
        ASSERT_GT(drawn.frames, 0) << "nothing was drawn";
        EXPECT_EQ(drawn.shown, uint64_t(kWidth * kHeight));
        EXPECT_GT(drawn.pixels, 0u);
        // Where the touched widgets were and where they are, with their
        // focus rings and a pixel of edge: never the whole window.
        const uint64_t bound = uint64_t(before.w * before.h + after.w * after.h);
        EXPECT_LE(drawn.pixels, bound) << "of " << kWidth * kHeight << " in the window";
        EXPECT_EQ(pixelsUnlikeAFullRepaint(c.tag), 0);
    }
}

} // namespace
} // namespace e2e
