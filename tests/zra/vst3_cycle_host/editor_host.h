#pragma once

// What the host programs of the bundle tests share: the editor in a window
// of the host's own on DISPLAY, a look at what the server shows of it, and
// a note played through the processor.

#include "../vst3/test_host.h"

#include <X11/Xlib.h>

#include <cstddef>
#include <functional>

namespace zra::test {

inline constexpr unsigned long kHostBackground = 0x202020;

// Whether the editor has drawn its panel over the middle of the host's
// window. Its own window shows one colour (black) until the framework's
// first frame has painted; the panel has hundreds.
bool panelDrawn(Display* display, Window w, int width, int height);
size_t childCount(Display* display, Window w);
// Calls `step` until `done`, for at most 20 s; false on time-out.
bool spinUntil(const std::function<bool()>& done, const std::function<void()>& step);
// A few blocks holding a note, then its release; false when a call failed.
bool playNote(HostedPlugin& plugin);

} // namespace zra::test
