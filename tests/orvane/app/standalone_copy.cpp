#include "standalone_copy.h"

#include "driver_session.h"
#include "support/bounded_wait.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/plugin_entry.h"

#include <chrono>

namespace orvane::e2e {

using std::chrono::seconds;

StandaloneCopy::StandaloneCopy(const char* tag, const char* display)
    : session(tag), driver(session.home.path()), probe(display), name(zra::thisPlugin().descriptor().name),
      displayName(display != nullptr ? display : "") {}

testing::AssertionResult StandaloneCopy::start() {
    // What is shown already belongs to the other program.
    probe.passOver(probe.shownWindows());
    if (!session.startApp(displayName.empty() ? nullptr : displayName.c_str(), driver.env()) ||
        !probe.waitForTitle(name, name))
        return testing::AssertionFailure() << "the program did not start: " << log();
    if (!waitForSettledLayout(driver, probe, name))
        return testing::AssertionFailure() << "the program did not lay out: " << log();
    return testing::AssertionSuccess();
}

testing::AssertionResult StandaloneCopy::moveTo(int x, int y) {
    const WindowProbe::Geometry before = probe.geometry(name);
    probe.move(name, x, y);
    // A window manager may keep it a little off the place asked for.
    const bool moved = zrtest::within(seconds(30), [&] {
        const WindowProbe::Geometry now = probe.geometry(name);
        return now.x != before.x || now.y != before.y;
    });
    if (!moved) return testing::AssertionFailure() << "the window stays in its place: " << probe.describeWindows();
    if (!waitForSettledLayout(driver, probe, name))
        return testing::AssertionFailure() << "the program did not lay out again: " << log();
    return testing::AssertionSuccess();
}

testing::AssertionResult StandaloneCopy::openComment() {
    if (auto clicked = clickOnPicked(probe, name, driver.send("PICK by=text val=SAVE")); !clicked) return clicked;
    takeKeys();
    std::string nameField;
    if (!zrtest::within(seconds(30), [&] { return !(nameField = focusedFieldPick(driver)).empty(); }))
        return testing::AssertionFailure() << "the save dialog does not take the keys: "
                                           << driver.send("QUERY_FOCUSED");
    for (int i = 0; i < 3; ++i) probe.pressKey("Tab");
    std::string comment;
    const bool inComment = zrtest::within(seconds(30), [&] {
        comment = focusedFieldPick(driver);
        return number(comment, "\"h\":") > number(nameField, "\"h\":");
    });
    if (!inComment) return testing::AssertionFailure() << "not in the Comment: " << driver.send("QUERY_FOCUSED");
    commentX = number(comment, "\"x\":") + number(comment, "\"w\":") / 2;
    commentY = number(comment, "\"y\":") + number(comment, "\"h\":") / 2;
    return testing::AssertionSuccess();
}

void StandaloneCopy::clickComment() {
    const WindowProbe::Geometry at = probe.geometry(name);
    const int since = nextEventOf(driver);
    probe.click(at.x + commentX, at.y + commentY);
    // Keys typed before the click landed (a window manager's grab holds it
    // back) would have it undo what they did.
    EXPECT_TRUE(waitForEvents(driver, since, "", "MouseUp", "MouseDown")) << "the Comment took no click";
    takeKeys();
}

void StandaloneCopy::takeKeys() {
    // Without a window manager a click moves no focus that another program
    // set (a host, an editor inside it): given as a manager gives it.
    if (!probe.hasFocus(name)) probe.focusWindow(name);
}

void StandaloneCopy::type(const std::string& letters) {
    for (char c : letters) {
        const char key[2] = {c, 0};
        probe.pressKey(c == ' ' ? "space" : key);
    }
}

std::string StandaloneCopy::commentText() {
    return textOf(focusedFieldPick(driver));
}

testing::AssertionResult StandaloneCopy::commentHolds(const std::string& want) {
    std::string now;
    // A paste of hundreds of thousands of characters is laid out on a
    // loaded machine too.
    if (zrtest::within(seconds(60), [&] { return (now = commentText()) == want; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the Comment holds " << now.size() << " bytes, not " << want.size() << ": "
                                       << testing::PrintToString(now.substr(0, 40));
}

int StandaloneCopy::stop() {
    return session.app ? session.app->stop() : -1;
}

std::string StandaloneCopy::log() const {
    return session.app ? session.app->log() : std::string();
}

} // namespace orvane::e2e
