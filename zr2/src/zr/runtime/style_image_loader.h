#pragma once

#include "zr/file/zr_id.h"

namespace zr {

namespace css {
class StyleContext;
struct StyleEnvironment;
struct StyleTable;
} // namespace css

class BitmapData;
class BitmapFragmentManager;

// The bitmap fragments of a style context, made on first use with the
// context's lazy-load and pixel-source callbacks installed. UI thread.
BitmapFragmentManager& styleFragments(css::StyleContext& context);

// The fragments holding the images a table's styles name: the table's own,
// else those of its context or, for a table without one, of `fallback`
// (made on first use); null without table or context.
BitmapFragmentManager* tableFragments(const css::StyleTable* table, css::StyleContext* fallback);

// Decodes the pixels of an image registered in the context (oldest
// registration first) or, failing that, in one of its outer contexts.
bool decodeRegisteredImage(const css::StyleContext& context, ZRID id, BitmapData& out);

// Fills the image hooks of the style environment.
void installStyleImageHooks(css::StyleEnvironment& hooks);

} // namespace zr
