/*
 * Walks a widget tree depth first, giving the same source to each visualizer and counting them;
 * the children of a visualizer are searched too, and a null root counts 0.
 */
#include "zraudio/widgets/wire_visualizers.h"

#include "zr/widget/zr_widget.h"
#include "zraudio/widgets/audio_visualizer.h"

namespace zr {

int wireVisualizers(ZRWidget* root, VisualizerAudioSource* source) {
    if (root == nullptr) return 0;
    int count = 0;
    if (IAudioVisualizer* visualizer = interfaceCast<IAudioVisualizer>(root)) {
        visualizer->setAudioSource(source);
        count = 1;
    }
    for (ZRWidget* child = root->getFirstChild(); child != nullptr; child = child->getNextSibling())
        count += wireVisualizers(child, source);
    return count;
}

} // namespace zr
