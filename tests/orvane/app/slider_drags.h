#pragma once

#include "driver_files.h"
#include "window_probe.h"
#include "xwayland_desktop.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::e2e {

// Drags of the editor's sliders as a hand makes them, read back through its
// automation driver: a slider's middle found on the screen from the
// driver's PICK and where the editor is, the pointer moved by XTest on the
// editor's own server (the probe's) or through the seat of a Wayland
// desktop around it.
class SliderDrags {
public:
    using Path = std::vector<std::pair<int, int>>;
    using Motion = WindowProbe::Motion;
    // Where the editor's top left is on the screen.
    using Origin = std::function<std::pair<int, int>()>;

    SliderDrags(DriverFiles& driver, WindowProbe& probe, Origin origin)
        : files(driver), server(probe), origin(std::move(origin)) {}

    // From now on the hand moves the pointer through the desktop's seat
    // (`seat` a probe on its outer server), or by XTest on the editor's own
    // server (null).
    void moveThrough(detached::test::XwaylandDesktop* desktop, WindowProbe* seat);

    std::string pickSlider(const std::string& id) { return files.send("PICK by=id val=" + id); }
    double valueOf(const std::string& id);
    // The slider's middle on the screen.
    void sliderCentre(const std::string& id, int& x, int& y);
    // How the driver's events name the slider's widget.
    std::string hashOf(const std::string& id);
    int nextEvent();
    // Waits (bounded) until the driver's events since `since` hold `count`
    // of that type for the slider after the first one of `after` (any place
    // when empty).
    bool waitForEvent(int since, const std::string& hash, const std::string& type, const std::string& after = "",
                      int count = 1);
    // Presses the slider at its middle and waits until the press has locked
    // the pointer, which the lock tells by a move where the drag stands.
    // `locked` false: as a hand that moves at once, without waiting.
    void pressSlider(const std::string& id, int& x, int& y, bool locked);
    // Lets go: the slider's value once the editor has taken the release.
    double releaseSlider(const std::string& id, int since);
    // Waits until the editor has taken the `releases`-th release since
    // `since`, which comes after every motion: the slider's value then.
    double released(const std::string& id, int since, int releases);
    // Presses the slider, follows the path and lets go: the slider's value.
    double drag(const std::string& id, const Path& path, Motion motion, bool locked = true);
    // Back to the slider's default value by a double click, by XTest on
    // the editor's own server.
    void resetSlider(const std::string& id);
    // Where the pointer is shown, from the editor's top left: where the
    // server has it, or through the seat where it is once the seat has
    // moved it a pixel to the right (where the compositor's own pointer
    // is, which Xwayland then follows).
    std::pair<int, int> shownPointer();

private:
    WindowProbe& hand() { return seat ? *seat : server; }

    DriverFiles& files;
    WindowProbe& server;
    Origin origin;
    detached::test::XwaylandDesktop* desktop = nullptr;
    WindowProbe* seat = nullptr;
};

// A PICK answer's "value", NaN when it has none.
double valueIn(const std::string& pick);

} // namespace orvane::e2e
