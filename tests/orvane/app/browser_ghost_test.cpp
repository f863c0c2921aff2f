#include "editor_window.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>

// Once the preset browser has closed, the editor above the strip looks as it
// did before it opened: nothing of the browser stays painted over the panel.

namespace orvane::e2e {
namespace {

constexpr uint32_t kFace = 0x1B1B1A; // the browser's face in its sheet

// Pixels above the strip that differ between the two shots.
long panelDifferences(const WindowProbe::Shot& a, const WindowProbe::Shot& b, int stripTop) {
    if (a.width != b.width || a.height != b.height) return long(a.width) * a.height + 1;
    long differ = 0;
    for (int y = 0; y < std::min(stripTop, a.height); ++y)
        for (int x = 0; x < a.width; ++x)
            if (!nearColour(a.at(x, y), b.at(x, y), 2)) ++differ;
    return differ;
}

// The browser's close button from the open shot: its face's top edge in the
// column 16 points in, then the button 10 points inside its top right corner.
void closeButtonCentre(const WindowProbe::Shot& open, int& x, int& y) {
    int top = 160;
    while (top > 0 && nearColour(open.at(16, top - 1), kFace, 2))
        --top;
    x = open.width - 12 - 10 - 12;
    y = top + 10 + 12;
}

enum class CloseBy { Button, Escape };

void checkNoGhost(CloseBy how, const char* tag) {
    EditorWindow editor(tag);
    ASSERT_TRUE(editor.start(96));
    WindowProbe& probe = editor.probe;
    const std::string& name = editor.name;
    WindowProbe::Shot before = editor.shot;
    const StripGeometry strip = findStrip(before);
    ASSERT_TRUE(strip.found());
    // The first frames settled: two captures in a row agree.
    ASSERT_TRUE(zrtest::eventually([&] {
        const WindowProbe::Shot next = probe.capture(name);
        const bool still = panelDifferences(before, next, strip.top) == 0;
        before = next;
        return still;
    }));
    probe.tap(before.x + strip.x(50), before.y + strip.y(32));
    WindowProbe::Shot open;
    ASSERT_TRUE(zrtest::eventually([&] {
        open = probe.capture(name);
        return nearColour(open.at(16, 160), kFace, 2) && nearColour(open.at(16, 140), kFace, 2);
    })) << "the browser did not open";
    // Its opening animation ended: the face no longer moves.
    ASSERT_TRUE(zrtest::eventually([&] {
        const WindowProbe::Shot next = probe.capture(name);
        const bool still = panelDifferences(open, next, strip.top) == 0;
        open = next;
        return still;
    }));
    if (how == CloseBy::Button) {
        int x = 0, y = 0;
        closeButtonCentre(open, x, y);
        probe.tap(open.x + x, open.y + y);
    } else {
        probe.pressKey("Escape");
    }
    WindowProbe::Shot after;
    const bool restored = zrtest::eventually([&] {
        after = probe.capture(name);
        return panelDifferences(before, after, strip.top) == 0;
    });
    EXPECT_TRUE(restored) << panelDifferences(before, after, strip.top) << " pixels differ";
    if (!restored) {
        const std::string base = std::string(ORVANE_E2E_OUTPUT "/orvane-app-") + tag;
        writePng(base + "-before.png", before);
        writePng(base + "-open.png", open);
        writePng(base + "-after.png", after);
    }
    EXPECT_EQ(editor.session.app->stop(), 0) << editor.session.app->log();
}

TEST(OrvaneAppBrowserGhost, ClosedByItsButtonTheEditorIsAsBefore) {
    checkNoGhost(CloseBy::Button, "ghost-button");
}

TEST(OrvaneAppBrowserGhost, ClosedByEscapeTheEditorIsAsBefore) {
    checkNoGhost(CloseBy::Escape, "ghost-escape");
}

} // namespace
} // namespace orvane::e2e
