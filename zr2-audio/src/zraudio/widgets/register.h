#pragma once

namespace zr {

// Makes every audio widget class creatable by its class name from resource
// files: the instrument widgets, the analysis views and the note-editing
// views. Only the first call registers; later ones return at once. UI thread.
void registerAudioWidgets();

} // namespace zr
