#pragma once

#include "zr/text/text_format.h"

#include <string>
#include <string_view>
#include <vector>

namespace zr::test {

using TextFormatParser = void (*)(std::string_view, qk::ImmutableString&, std::vector<TextFormatRun>&);

inline constexpr TextFormatParser kTextFormatParsers[] = {parseMinecraftFormatting, parseBBCodeFormatting,
                                                          parseDiscordFormatting, parseAnsiFormatting};

// What every parse must give whatever the input: runs in order inside the
// output, none empty, no gap, the last ending at the output's end, and the
// same result from a second parse into the used outputs. Empty when all hold.
inline std::string checkTextFormatParse(TextFormatParser parse, std::string_view input) {
    qk::ImmutableString out;
    std::vector<TextFormatRun> runs;
    parse(input, out, runs);
    const int32_t size = int32_t(out.size());
    if (out.size() > input.size()) return "the output is longer than the input";
    if (size == 0 && !runs.empty()) return "runs over an empty output";
    if (size > 0 && runs.empty()) return "no run over a non-empty output";
    int32_t expectedStart = 0;
    for (const TextFormatRun& run : runs) {
        if (run.start != expectedStart) return "a gap or overlap at " + std::to_string(run.start);
        if (run.end <= run.start) return "an empty run at " + std::to_string(run.start);
        if (run.end > size) return "a run past the output's end";
        expectedStart = run.end;
    }
    if (size > 0 && expectedStart != size) return "the last run ends before the output's end";
    const std::string first(out.view());
    const std::vector<TextFormatRun> firstRuns = runs;
    parse(input, out, runs);
    if (std::string_view(out.view()) != first || runs != firstRuns) return "a second parse differs";
    return {};
}

} // namespace zr::test
