#pragma once

// What the host programs of the bundle tests share: the editor in a window
// of the host's own on DISPLAY, a look at what the server shows of it, and
// a note played through the processor.

#include "../vst3/test_host.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstddef>
#include <functional>

namespace zra::test {

inline constexpr unsigned long kHostBackground = 0x202020;

// Whether the editor has drawn over the middle of the host's window: its
// window (black until the editor's first frame) is there, or, for
// paintedOver, that frame has come.
bool drawnOver(Display* display, Window w, int width, int height);
bool paintedOver(Display* display, Window w, int width, int height);
size_t childCount(Display* display, Window w);
// Calls `step` until `done`, for at most 20 s; false on time-out.
bool spinUntil(const std::function<bool()>& done, const std::function<void()>& step);
// A few blocks holding a note, then its release; false when a call failed.
bool playNote(HostedPlugin& plugin);

} // namespace zra::test
