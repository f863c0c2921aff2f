/*
 * Keeps one process-wide table, replaced by copy and read by reference.
 */
#include "vg/glyph_baker.h"

namespace vg {

namespace {
GlyphBaker installed;
}

void setGlyphBaker(const GlyphBaker& baker) {
    installed = baker;
}

const GlyphBaker& glyphBaker() {
    return installed;
}

} // namespace vg
