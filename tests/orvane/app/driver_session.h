#pragma once

#include "app_session.h"
#include "driver_files.h"
#include "window_probe.h"

#include <gtest/gtest.h>
#include <string>

namespace orvane::e2e {

// The automation driver of an orvane-app started in `session` after this
// object: its command and answer files live in the session's home.
class DriverSession : public DriverFiles {
public:
    explicit DriverSession(AppSession& session);
    ~DriverSession();
    DriverSession(const DriverSession&) = delete;
    DriverSession& operator=(const DriverSession&) = delete;
};

// The whole number after `key` in an answer, or -1.
int number(const std::string& text, const std::string& key);
// The text after "\"text\":\"" in a PICK answer, up to its closing quote.
std::string textOf(const std::string& pick);
// The focused widget's text in a QUERY_FOCUSED answer, "(none)" without one.
std::string focusedTextOf(const std::string& answer);
// A PICK answer's "enabled" field.
bool enabledIn(const std::string& pick);
// The focused field as the driver's JSON shows it: unlike the one-line
// summary, which the driver cuts at 512 bytes, it holds the whole text.
// Empty when no field has the focus.
std::string focusedFieldPick(DriverFiles& driver);
// The widget's rectangle centre from a PICK answer, as "x y".
std::string centreOf(const std::string& pick);
// That centre on the screen, for XTest, given the window's capture.
void screenCentre(const std::string& pick, const WindowProbe::Shot& window, int& x, int& y);
// XTest: a click on the centre of the widget a PICK answer names, in the
// window titled `title`; a failure when the answer names none.
testing::AssertionResult clickOnPicked(WindowProbe& probe, const std::string& title, const std::string& pick);

// The sequence number past the driver's last recorded event: events of
// what a test does next come after it.
int nextEventOf(DriverFiles& driver);
// Waits (bounded) until the driver's events since `since` hold `count` of
// `type` for the widget `hash` names ("\"widget_id_hash\":N,"; any widget
// when empty) after the first one of `after` (any place when empty). The
// events last read go to `seen` when given.
bool waitForEvents(DriverFiles& driver, int since, const std::string& hash, const std::string& type,
                   const std::string& after = "", int count = 1, std::string* seen = nullptr);

// The editor first lays itself out for its preferred size and scales down
// once the window's real size arrives; rectangles picked before that point
// at places the widgets have left. Waits until the root fills the window.
bool waitForSettledLayout(DriverFiles& driver, WindowProbe& probe, const std::string& title);

// Waits until the preset browser is shown and stands still in its place:
// two captures agree from below its search field (where the caret blinks)
// to its bottom edge.
bool waitForStillBrowser(DriverSession& driver, WindowProbe& probe, const std::string& title);

} // namespace orvane::e2e
