#pragma once

namespace zra {
class PresetLibrary;
}

// The preset browser panel over a rescanned library: its reload and one
// search keystroke each, both with the UI frame that shows the result.
void runPanelBench(zra::PresetLibrary& library);
