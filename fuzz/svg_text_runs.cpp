// SVG text through the gradient and text-run scanner; every range it
// reports must lie inside its pool and every gradient index in the list.
#include "zr/controls/zr_svg_text_runs.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool inPool(const zr::SvgTextPool& pool, uint32_t offset, uint32_t length) {
    return uint64_t(offset) + length <= pool.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    // A copy of exactly size bytes, so reading past the end is caught.
    std::vector<char> text(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    std::vector<zr::SvgGradient> gradients;
    zr::parseSvgGradients(text.data(), int(text.size()), gradients);
    for (const zr::SvgGradient& g : gradients) {
        check(g.id[0] != 0 && g.id[zr::SvgGradient::kIdSize - 1] == 0);
        check(g.stopCount >= 0 && g.stopCount <= zr::SvgGradient::kMaxStops);
    }
    std::vector<zr::SvgTextRun> runs;
    zr::SvgTextPool pool;
    zr::extractSvgTextRuns(text.data(), int(text.size()), runs, pool, gradients);
    for (const zr::SvgTextRun& run : runs) {
        check(run.textLength > 0 && inPool(pool, run.textOffset, run.textLength));
        check(inPool(pool, run.familyOffset, run.familyLength));
        check(inPool(pool, run.classOffset, run.classLength));
        check(run.gradientIndex >= -1 && run.gradientIndex < int(gradients.size()));
        check(run.anchor <= 2 && run.hasFill == 1);
    }
    return 0;
}
