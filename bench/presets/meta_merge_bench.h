#pragma once

#include <string>

namespace zra {
class PluginInstance;
}

// The editor's tag toggle after another process rewrote the metadata file,
// so that the toggle's write merges that file with this program's edits:
// one preset carrying `tags` tags (the other program gave them, then
// changed the file again), a thousand presets that program renamed and
// tagged, and the first scan of a file whose table holds `tags` names.
// Runs in `root`, which the caller removes.
void runMetaMergeBench(zra::PluginInstance& instance, const std::string& root, int tags);
