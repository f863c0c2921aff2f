#pragma once

#include "app_session.h"
#include "driver_files.h"
#include "window_probe.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace orvane::e2e {

// orvane-app beside another program of ours on one X server, both showing
// the same titles (a second copy, or the plug-in's editor in a host): its
// session, its automation driver, and a probe that passes over the windows
// shown before it started. It copies and pastes in its save dialog's
// multi-line Comment, with keys and clicks through XTest.
class StandaloneCopy {
public:
    // On the shared X server unless `display` names another.
    explicit StandaloneCopy(const char* tag, const char* display = nullptr);

    // Starts the program and waits until its window is laid out.
    testing::AssertionResult start();
    // The main window, 0 before the start.
    unsigned long window() { return probe.window(name); }
    // Moves the main window to (x, y) on the screen, as another client may.
    testing::AssertionResult moveTo(int x, int y);
    // SAVE, then Tab to the dialog's Comment, which takes the keys.
    testing::AssertionResult openComment();
    // A click on the Comment, waited for until the program has taken it;
    // its window then takes the keys.
    void clickComment();
    // XTest: the keys pressed together, modifiers first ("Control_L", "v").
    void chord(std::initializer_list<const char*> keys) { probe.pressChord(keys); }
    void type(const std::string& letters);
    // The Comment's whole text; empty without a focused field.
    std::string commentText();
    // Waits (bounded: only a fault reaches it) until the Comment holds `want`.
    testing::AssertionResult commentHolds(const std::string& want);
    // The program's exit status once ended, as AppProcess::stop.
    int stop();
    std::string log() const;

    AppSession session;
    DriverFiles driver;
    WindowProbe probe;
    const std::string name;

private:
    void takeKeys();

    std::string displayName;
    int commentX = 0, commentY = 0;  // on the screen
};

} // namespace orvane::e2e
