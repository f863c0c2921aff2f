#pragma once

#include "qk/math/color.h"
#include "zr/containers/zr_scroll_container.h"
#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

class DrawList;

enum class TextureBackground : uint8_t { LightChecker = 0, DarkChecker = 1, Black = 2, White = 3, Custom = 4 };

// Fills the part of `area` inside `clip` with a background kind; the
// checkerboards in squares of `tile` pixels counted from area's corner.
void paintTextureBackground(DrawList* list, const qk::RectT<int>& area, const qk::RectT<int>& clip,
                            TextureBackground kind, qk::Color custom, int tile);

// Shows a part of a texture at a zoom over a background, centred in its
// padding box; its size is the zoomed part.
class TextureViewer : public ZRWidget {
    ZR_TYPED_OBJECT(TextureViewer, ZRWidget)

public:
    static constexpr uint16_t kNone = 0xFFFF;

    std::string_view cssTypeName() const override { return "TextureViewer"; }

    void setTexture(uint16_t handle);
    void setTexture(uint16_t handle, const qk::RectT<int>& part);
    uint16_t getTexture() const { return texture; }
    const qk::RectT<int>& getPart() const { return part; }
    void setZoom(double value);
    double getZoom() const { return zoom; }
    qk::Vec2T<int> getDisplaySize() const { return displaySize; }
    void setBackground(TextureBackground kind, qk::Color colour);
    TextureBackground getBackground() const { return background; }
    qk::Color getCustomColour() const { return customColour; }
    void updateSize();

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;

private:
    void take(uint16_t handle, const qk::RectT<int>& newPart);

    qk::RectT<int> part;
    double zoom = 1.0;
    qk::Vec2T<int> displaySize{0, 0};
    uint16_t texture = kNone;
    qk::Color customColour{255, 0, 255};
    TextureBackground background = TextureBackground::LightChecker;
};

// The scroll container of the textures page: zooms its texture viewer
// between 0.1 and 100 times, the same on both axes.
class TextureScrollContainer : public ZRScrollContainer {
    ZR_TYPED_OBJECT(TextureScrollContainer, ZRScrollContainer)

public:
    TextureScrollContainer();

    std::string_view cssTypeName() const override { return "TextureScrollContainer"; }

    // Owned by the container as its content.
    TextureViewer* getViewer() const { return viewer; }
    ZoomInfo getZoomInfo() const override;
    void onZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int> anchor, bool animate, bool& adjusted) override;

private:
    TextureViewer* viewer;
};

} // namespace zr
