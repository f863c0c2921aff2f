#pragma once

#include "zr/styling/css/style_context.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zr::css {

class StyleContext;
struct StyleImageRasterJob;

// What one image load came to.
enum class ImageLoadResult : uint8_t {
    Loaded,
    // Missing or not an image: not tried again.
    Failed,
    // Decodable, but its pixels have nowhere to go yet (no atlas or
    // renderer): the next request tries again.
    NotYet,
};

// What the style code needs of the process around it, installed by the
// process environment at start-up (the runtime links this library, not the
// other way round). Unset hooks mean: no such context, no such file.
struct StyleEnvironment {
    // The process environment's default style context.
    StyleContext* (*defaultContext)() = nullptr;
    // The style context of the current UI context.
    StyleContext* (*currentContext)() = nullptr;
    // Reads a whole file through the virtual file system. text either points
    // at bytes the file system keeps in memory or at buffer, filled here.
    bool (*readFile)(std::string_view path, std::string& buffer, std::string_view& text) = nullptr;
    // Loads one registered image of a context through its bitmap fragments.
    ImageLoadResult (*loadImage)(StyleContext& context, uint32_t id, std::string_view path,
                                 uint16_t resolution, int loadFlags, int rasterSide) = nullptr;
    // The context's bitmap fragments, made on first use; new style tables
    // keep the pointer for the images their styles name.
    void* (*imageFragments)(StyleContext& context) = nullptr;
    // Whether a context's bitmap fragments hold the image already.
    bool (*hasImage)(const StyleContext& context, uint32_t id) = nullptr;
    // Queues the rasterising of a scalable image on a worker; the result
    // comes back on the UI thread through StyleContext::applyImageRaster.
    // False when the image is stored already or the pool refuses the job:
    // the image is then loaded at once.
    bool (*startRaster)(StyleContext& context, const StyleImageRasterJob& job) = nullptr;
    // Loads the listed registrations (indices into the context's images)
    // that are neither loaded nor pending, decoding files in parallel.
    void (*loadBatch)(StyleContext& context, const uint32_t* indices, uint32_t count) = nullptr;
    // On a reload: true when the loaded image's fragment still matches the
    // registration's current load parameters; otherwise its fragment is
    // freed and false returned.
    bool (*keepLoadedImage)(StyleContext& context, const StyleContext::ImageRegistration& image) = nullptr;
    // Frees the context's image fragments (only the private ones when
    // privateOnly is set).
    void (*clearImages)(StyleContext& context, bool privateOnly) = nullptr;
    // One more frame soon, for images that arrived.
    void (*requestFrame)() = nullptr;
    // Writes one line to the framework log at warning level.
    void (*logWarning)(std::string_view text) = nullptr;
};

void setStyleEnvironment(const StyleEnvironment& environment);
const StyleEnvironment& styleEnvironment();

} // namespace zr::css
