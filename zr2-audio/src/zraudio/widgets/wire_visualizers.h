#pragma once

namespace zr {

class VisualizerAudioSource;
class ZRWidget;

// Hands source (null to disconnect) to every widget at or below root that
// shows audio, parents before children; answers how many were reached.
int wireVisualizers(ZRWidget* root, VisualizerAudioSource* source);

} // namespace zr
