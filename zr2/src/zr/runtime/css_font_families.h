#pragma once

namespace zr {

// Style sheets resolve font family names through the font manager from
// now on (until clearCssFontFamilies).
void installCssFontFamilies();
void clearCssFontFamilies();

} // namespace zr
