// Random operation scripts on the text engine: typing, pasting, selecting,
// deleting, indenting, duplicating lines, undo and redo, each step checked
// against a plain string; undoing everything must restore the first text.
// The first byte picks the engine's modes, the rest is the script.

#include "../tests/zr/text/edit_script.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    zr::StyleEdit edit;
    const uint8_t modes = data[0];
    edit.setMultiline((modes & 1) == 0);
    edit.setStyling((modes & 2) != 0);
    edit.setWrapping((modes & 4) != 0);
    edit.crlfLineBreaks = (modes & 8) != 0;
    edit.setPassword((modes & 16) != 0);
    edit.setLayoutSize(200, 100);
    if ((modes & 32) != 0) edit.setText(qk::ImmutableString("first line\r\n\tsecond\n<u>third</u>\rend"));
    zr::test::EditScript script(edit);
    const std::string failure = script.run({data + 1, size - 1});
    if (!failure.empty()) {
        fprintf(stderr, "%s\n", failure.c_str());
        __builtin_trap();
    }
    return 0;
}
