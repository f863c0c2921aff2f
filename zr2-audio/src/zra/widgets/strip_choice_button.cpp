/*
 * Maps a stepped parameter to an index into a list of names and back. Index 0 stands for the
 * parameter's minimum, so poll subtracts the minimum and menuPick adds it. Before setup the null
 * instance makes both return early.
 */
#include "zra/widgets/strip_choice_button.h"

#include "zr/file/zr_id.h"
#include "zra/core/plugin_instance.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kvui {

void StripChoiceButton::setup(zra::PluginInstance* inst, uint32_t param, const char* text, const char* const* list,
                              int32_t n, const char* tooltip) {
    instance = inst;
    parameter = param;
    // The label and the name list are kept as pointers, so both must outlive the button.
    label = text != nullptr ? text : "";
    names = list;
    count = list != nullptr ? std::max(n, 0) : 0;
    setIsFocusable(false);
    addCSSClass(zr::makeZRID("strip-text"));
    setTooltipText(qk::ImmutableString(tooltip != nullptr ? tooltip : ""));
    poll();
}

void StripChoiceButton::poll() {
    if (instance == nullptr || count <= 0 || parameter >= instance->numParams()) return;
    const float minimum = instance->params.def(parameter).minValue;
    const double offset = std::lround(double(instance->params.plainValue(parameter)) - double(minimum));
    // With minimum 1 and three names, a plain value of 3 gives index 2; a value of 7 gives 6,
    // clamped to 2 to stay inside the list.
    const int value = int(std::clamp(offset, 0.0, double(count - 1)));
    if (value == choice) return;
    choice = value;
    std::string text(label);
    text += names[choice] != nullptr ? names[choice] : "";
    setText(qk::ImmutableString(std::string_view(text)));
}

qk::ImmutableString StripChoiceButton::menuText(int i) const {
    if (names == nullptr || i < 0 || i >= count || names[i] == nullptr) return {};
    return qk::ImmutableString(names[i]);
}

void StripChoiceButton::menuPick(int i) {
    if (instance == nullptr || parameter >= instance->numParams()) return;
    const float minimum = instance->params.def(parameter).minValue;
    instance->beginGestureFromUi(parameter);
    instance->setParamFromUi(parameter, minimum + float(i));
    instance->endGestureFromUi(parameter);
    poll();
}

} // namespace kvui
