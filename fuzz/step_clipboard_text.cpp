// Feeds arbitrary text to the step-cell clipboard reader: a refused text must
// leave clipboard and origin as they were, an accepted one must write back to
// a text that reads to the same cells and origin.

#include "zraudio/seq/step_edit_model.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    zr::seq::StepEditModel model;
    zr::seq::EditStep sentinel;
    sentinel.velocity = 7;
    sentinel.id = 42;
    model.clipboard = {sentinel};
    model.clipOriginStep = 3;
    model.clipOriginRow = 9;

    char const* text = reinterpret_cast<char const*>(data);
    if (!model.clipboardFromText(text, size)) {
        check(model.clipboard.size() == 1 && model.clipboard[0] == sentinel);
        check(model.clipOriginStep == 3 && model.clipOriginRow == 9);
        return 0;
    }
    std::string written = model.clipboardText();
    zr::seq::StepEditModel again;
    check(again.clipboardFromText(written.data(), written.size()));
    check(again.clipboard == model.clipboard);
    check(again.clipOriginStep == model.clipOriginStep && again.clipOriginRow == model.clipOriginRow);
    return 0;
}
