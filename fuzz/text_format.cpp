// Every inline markup parser over the same outside text: runs must cover
// the display text in order without gaps or empty runs, stay inside it, and
// a second parse must give the same result.

#include "../tests/zr/text/text_format_check.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    for (zr::test::TextFormatParser parse : zr::test::kTextFormatParsers) {
        const std::string failure = zr::test::checkTextFormatParse(parse, input);
        if (!failure.empty()) {
            fprintf(stderr, "%s\n", failure.c_str());
            __builtin_trap();
        }
    }
    return 0;
}
