#pragma once

#include "zr/graphics/image/animated_image.h"
#include "zr/graphics/image/image.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/resource/property/enum_info.h"
#include "zr/widget/zr_widget.h"

#include <memory>
#include <string_view>

namespace zr {

// How a picture is placed in the padding rectangle.
enum class ImageFit : uint32_t { None = 0, Stretch = 1, Fit = 2, Fill = 3 };

template <> struct EnumInfoDef<ImageFit> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "none"}, {0, 1, "stretch"}, {0, 2, "fit"}, {0, 3, "fill"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

// Where a picture of a size lands in a padding rectangle: the rectangle
// that is filled and the placement of the whole picture under it.
struct ImagePlacement {
    qk::RectT<int> filled;
    qk::RectT<int> pattern;
};
ImagePlacement placeImage(ImageFit fit, const qk::RectT<int>& padding, qk::Vec2T<int> imageSize);

// Shows one picture (a cached bitmap or an animated GIF) fitted into its
// padding rectangle. With accept-drop on it takes a dropped image file.
// UI thread only.
class ZRImageWidget : public ZRWidget {
    ZR_TYPED_OBJECT(ZRImageWidget, ZRWidget)

public:
    ZRImageWidget();
    ~ZRImageWidget() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRImageWidget"; }

    // A ".gif" path plays when it decodes as an animation; everything else
    // (and a GIF that does not) goes through the image manager.
    void setImageFilePath(const qk::ImmutableString& path);
    qk::ImmutableString getImageFilePath() const;
    void setImage(const Image& image);
    const Image& getImage() const { return image; }
    void setImageFromMemory(std::string_view name, const unsigned char* bytes, int length);
    bool isAnimated() const { return animated != nullptr; }
    const AnimatedImage* getAnimatedImage() const { return animated.get(); }

    void setFit(ImageFit f);
    ImageFit getFit() const { return fit; }
    void setBlendMode(BlendMode mode);
    BlendMode getBlendMode() const { return blendMode; }
    void setAutoAcceptDrop(bool on) { autoAcceptDrop = on; }
    bool getAutoAcceptDrop() const { return autoAcceptDrop; }

    // Whether a dropped file of that name is a picture this widget shows.
    static bool isAcceptedImageName(std::string_view name);
    // The image's pixels, the animation's frame size when one plays.
    qk::Vec2T<int> imageSize() const;

    bool onEvent(const WidgetEvent& event) override;
    void onUIScaleChanged(float scale) override;
    void onInflate(const InflateInfo& info) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    bool handleDropEvent(const WidgetEvent& event);
    void dropAnimation();
    unsigned short dpi() const;

    Image image;
    std::unique_ptr<AnimatedImage> animated;
    ImageFit fit = ImageFit::Fill;
    BlendMode blendMode = BlendMode::None;
    bool autoAcceptDrop = false;
};

} // namespace zr
