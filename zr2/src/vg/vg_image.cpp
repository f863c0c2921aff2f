#include "vg/vg_context.h"

namespace vg {

namespace {

Image* findImage(Context* context, uint16_t image) {
    if (image >= context->images.size() || !context->images[image].used) return nullptr;
    return &context->images[image];
}

} // namespace

uint16_t createImage(Context* context, uint16_t width, uint16_t height, uint32_t flags, uint32_t format,
                     const unsigned char* pixels) {
    uint16_t handle = 0;
    while (handle < context->images.size() && context->images[handle].used)
        ++handle;
    if (handle >= context->maxImages) return kInvalidImage;
    if (handle == context->images.size()) context->images.emplace_back();
    Image& image = context->images[handle];
    image = Image{width, height, flags, format, nullptr, true};
    if (context->backend.createTexture != nullptr) {
        image.texture = context->backend.createTexture(context->backend.user, image, pixels);
        if (image.texture == nullptr) {
            image.used = false;
            return kInvalidImage;
        }
    }
    return handle;
}

void updateImage(Context* context, uint16_t image, int x, int y, int width, int height,
                 const unsigned char* pixels, int stride) {
    Image* found = findImage(context, image);
    if (found == nullptr || context->backend.updateTexture == nullptr) return;
    context->backend.updateTexture(context->backend.user, *found, x, y, width, height, stride, pixels);
}

bool destroyImage(Context* context, uint16_t image) {
    Image* found = findImage(context, image);
    if (found == nullptr) return false;
    if (found->texture != nullptr && context->backend.destroyTexture != nullptr) {
        context->backend.destroyTexture(context->backend.user, found->texture);
    }
    *found = Image{};
    return true;
}

bool isImageValid(Context* context, uint16_t image) {
    return findImage(context, image) != nullptr;
}

bool getImageSize(Context* context, uint16_t image, uint16_t* width, uint16_t* height) {
    const Image* found = findImage(context, image);
    if (found == nullptr) return false;
    *width = found->width;
    *height = found->height;
    return true;
}

} // namespace vg
