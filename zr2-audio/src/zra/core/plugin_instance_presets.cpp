/*
 * Applies factory presets, stores the editor's opaque state bytes and fits the editor window into
 * its limits. A preset load has two layers: the inner one writes parameters and extra state, the
 * outer one also counts the load, notifies the processor and wakes the UI. The state bytes are
 * shared under one mutex and handed out as copies.
 */
#include "zra/core/plugin_instance.h"
#include "zra/core/processor.h"

#include <algorithm>

namespace zra {

// Case is ignored and the terminator must follow directly: "INIT" matches, "Init 2" does not. A
// shorter name fails at its own terminator, so nothing past it is read.
bool isInitName(const char* name) {
    if (name == nullptr) return false;
    const char* init = "init";
    for (int k = 0; k < 4; ++k) {
        char c = name[k];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != init[k]) return false;
    }
    return name[4] == 0;
}

bool PluginInstance::applyPresetValues(unsigned short row, bool fromUi) {
    if (descriptor == nullptr || row >= descriptor->numPresets || descriptor->presets == nullptr)
        return false;
    const FactoryPreset& preset = descriptor->presets[row];
    // A preset without values skips the loop but can still carry extra state. Unsaved and locked
    // parameters keep their current values.
    for (unsigned i = 0; preset.values && i < numParams(); ++i) {
        if (descriptor->params[i].flags & ParamDef::kNotSaved) continue;
        if (processor && processor->isParamLocked(i, params)) continue;
        if (fromUi) {
            setParamFromUi(i, preset.values[i]);
        } else {
            setParamFromHost(i, preset.values[i]);
        }
    }
    if (processor && preset.extra && preset.extraSize > 0)
        processor->loadExtraState(preset.extra, preset.extraSize, descriptor->stateVersion);
    presetRow = row;
    return true;
}

bool PluginInstance::applyPreset(unsigned short row, bool fromUi) {
    if (!applyPresetValues(row, fromUi)) return false;
    patchLoadCount += 1;
    if (processor) processor->patchLoaded();
    wakeUi();
    return true;
}

void PluginInstance::setEditorState(const unsigned char* data, unsigned long size) {
    std::lock_guard<std::mutex> lock(editorMutex);
    editorStateBytes.assign(data, data + (data ? size : 0));
}

void PluginInstance::editorState(std::vector<unsigned char>& out) const {
    std::lock_guard<std::mutex> lock(editorMutex);
    out = editorStateBytes;
}

unsigned long PluginInstance::editorStateSize() const {
    std::lock_guard<std::mutex> lock(editorMutex);
    return editorStateBytes.size();
}

// Unlike setEditorState, this raises the load counter once the bytes are in place, so whoever sees
// the new count finds the new state. Null data stores an empty state.
void PluginInstance::loadEditorState(const unsigned char* data, unsigned long size) {
    {
        std::lock_guard<std::mutex> lock(editorMutex);
        editorStateBytes.assign(data, data + (data ? size : 0));
    }
    editorStateLoads.fetch_add(1, std::memory_order_acq_rel);
    wakeUi();
}

namespace {

int scaled(int limit, float scale) {
    return int(limit * scale + 0.5f);
}

int roundHalfAway(double x) {
    return int(x < 0 ? x - 0.5 : x + 0.5);
}

} // namespace

void PluginInstance::applyEditorSizeConstraints(int& width, int& height, float scale) const {
    if (descriptor == nullptr) return;
    // The negated test also catches NaN.
    if (!(scale > 0.0f)) scale = 1.0f;
    const PluginDescriptor& d = *descriptor;
    const int minW = d.editorMinWidth ? scaled(d.editorMinWidth, scale) : 0;
    const int minH = d.editorMinHeight ? scaled(d.editorMinHeight, scale) : 0;
    const int maxW = d.editorMaxWidth ? scaled(d.editorMaxWidth, scale) : 0;
    const int maxH = d.editorMaxHeight ? scaled(d.editorMaxHeight, scale) : 0;
    const int fixedW = editorFixedWidth >= 1 ? scaled(editorFixedWidth, scale) : editorFixedWidth;
    const int fixedH = editorFixedHeight >= 1 ? scaled(editorFixedHeight, scale) : editorFixedHeight;
    if (!(editorAspect > 0.0f)) {
        if (minW && width < minW) width = minW;
        if (maxW && width > maxW) width = maxW;
        if (minH && height < minH) height = minH;
        if (maxH && height > maxH) height = maxH;
        return;
    }
    // width = fixedW + aspect x (height - fixedH)
    int lowW = minW;
    // With an aspect, height limits become width limits and the requested height is ignored. For
    // aspect 2, fixedW 0, fixedH 40 and minH 240 the lowest width is 2 x 200 = 400, and the last
    // line turns it back into 40 + 400 / 2 = 240.
    if (minH) lowW = std::max(lowW, fixedW + roundHalfAway(double(editorAspect) * (minH - fixedH)));
    int highW = maxW;
    if (maxH) {
        const int implied = fixedW + roundHalfAway(double(editorAspect) * (maxH - fixedH));
        highW = highW ? std::min(highW, implied) : implied;
    }
    // The maximum is applied last, so it wins if the two limits conflict.
    if (lowW && width < lowW) width = lowW;
    if (highW && width > highW) width = highW;
    height = fixedH + roundHalfAway(double(std::max(width - fixedW, 0)) / editorAspect);
}

} // namespace zra
