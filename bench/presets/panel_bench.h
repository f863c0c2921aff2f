#pragma once

#include <functional>
#include <vector>

namespace zra {
class PresetLibrary;
class PresetManager;
}

// The panel's look in both benches: 13 px text, 18 px rows.
inline constexpr const char* kPanelBenchSheet = "PresetManager { font-size: 13px } ZRListRow { height: 18px }";

// The preset browser panel over a rescanned library: its reload and one
// search keystroke each, both with the UI frame that shows the result.
void runPanelBench(zra::PresetLibrary& library);

// Types "warm bri" into the panel's search field one letter at a time,
// `rounds` times (cleared between rounds), and gives the seconds of each
// keystroke with the frame that shows it, in typing order.
std::vector<double> timeKeystrokes(zra::PresetManager& manager, const std::function<void()>& frame, int rounds);
// Prints the first round per letter, the median and the worst keystroke.
void reportKeystrokes(const char* what, std::vector<double> strokes, size_t presets);
// Prints how many rows the first letter leaves and how many of them have
// row widgets.
void reportListState(zra::PresetManager& manager, const std::function<void()>& frame);

// The same keystrokes with each frame rasterised through the GL renderer on
// Mesa's llvmpipe (surfaceless EGL) and read back; false without a device.
bool runPanelRasterBench(zra::PresetLibrary& library);
